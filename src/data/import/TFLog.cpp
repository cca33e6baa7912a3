/*
 * Shows log lines in a dialog laid out by a generated form and lets the user save them as a text
 * file. SetLines replaces the list and Lines reads it back; the save button writes what Lines
 * returns.
 */
#include "data/import/TFLog.h"

#include "core/AtomicFile.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "shell/Guarded.h"
#include "ui_TFLog.h"

#include <QFileInfo>

TFLog::TFLog(AppContext &, QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFLog>())
{
    ui->setupUi(this);
    QFont courier = ui->LogList->font();
    // The TypeWriter hint asks for a fixed-pitch fallback, so aligned log text stays aligned.
    courier.setStyleHint(QFont::TypeWriter);
    ui->LogList->setFont(courier);
    connect(ui->B_Speichern, &QPushButton::clicked, this, guarded([this] { B_SpeichernClick(); }));
    connect(ui->B_OK, &QPushButton::clicked, this, guarded([this] { accept(); }));
}

TFLog::~TFLog() = default;

void TFLog::SetLines(const QStringList &lines)
{
    ui->LogList->clear();
    ui->LogList->addItems(lines);
}

QStringList TFLog::Lines() const
{
    QStringList lines;
    for (int i = 0; i < ui->LogList->count(); ++i)
        lines << ui->LogList->item(i)->text();
    return lines;
}

void TFLog::B_SpeichernClick()
{
    QString path = prompts().saveFileName(windowTitle(), QString(), QStringLiteral("Textfiles (*.txt)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // Only a name without a suffix gets ".txt": "log" becomes "log.txt", while "log.csv" is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    QByteArray text;
    // Each line is UTF-8 followed by "\n", including the last.
    for (const QString &line : Lines())
        text += line.toUtf8() + "\n";
    QString error;
    // On failure the path and the error text are shown; the dialog stays open.
    if (!AtomicFile::Write(path, text, AtomicFile::NewFileMode::Default, &error))
        prompts().showError(LayerTexts::Text(LayerTexts::Id::FileNotSaved, {path, error}));
}
