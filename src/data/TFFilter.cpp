/*
 * A dialog with one SQL editor whose text becomes the data window's WHERE clause. The constructor
 * sets up SQL colouring in a fixed-width font, UTF-8 and CR LF line ends, and FilterText hands the
 * text back with its line ends made uniform.
 */
#include "data/TFFilter.h"

#include "shell/Guarded.h"
#include "ui_TFFilter.h"

#include <QFontDatabase>
#include <Qsci/qscilexersql.h>

TFFilter::TFFilter(AppContext &, QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFFilter>())
{
    ui->setupUi(this);
    auto *lexer = new QsciLexerSQL(ui->M_SQL);
    lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->M_SQL->setLexer(lexer);
    ui->M_SQL->setUtf8(true);
    ui->M_SQL->setEolMode(QsciScintilla::EolWindows);
    ui->M_SQL->setText(QStringLiteral("WHERE"));
    connect(ui->B_OK, &QPushButton::clicked, this, guarded([this] { accept(); }));
    connect(ui->B_Abbrechen, &QPushButton::clicked, this, guarded([this] { reject(); }));
}

TFFilter::~TFFilter() = default;

QString TFFilter::FilterText() const
{
    QString text = ui->M_SQL->text();
    // Each kind of line end (CR LF, lone CR, lone LF) is first made LF, so the join gives CR LF
    // throughout: "a\rb\nc" becomes "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n')).join(QLatin1String("\r\n"));
}

void TFFilter::SetFilterText(const QString &text)
{
    ui->M_SQL->setText(text);
}
