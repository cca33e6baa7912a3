/*
 * Runs the dialog in which a column is defined for the add and edit commands. The constructor
 * fills the type list and wires the default field and the buttons. The commands then set and read
 * the widgets through the accessors, fill the position list with FillPositions and, after an OK
 * result, read the chosen place with PositionClause. B_OKClick keeps the dialog open on a refused
 * name or a NULL default that the NULL choice forbids.
 */
#include "schema/columns/TFSpalte.h"

#include "core/AppContext.h"
#include "core/Prompts.h"
#include "schema/NameCheck.h"
#include "shell/Guarded.h"
#include "ui_TFSpalte.h"

TFSpalte::TFSpalte(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), ui(std::make_unique<Ui::TFSpalte>())
{
    ui->setupUi(this);
    ui->E_Type->addItems({"tinyint",    "smallint", "mediumint", "int",  "bigint",
                          "float",      "double",   "decimal",   "date", "datetime",
                          "timestamp",  "time",     "year",      "char", "varchar",
                          "tinyblob",   "tinytext", "text",      "blob", "mediumblob",
                          "mediumtext", "longblob", "longtext",  "enum", "set"});
    // A default typed is a value: it is no longer the NULL default.
    connect(ui->E_Default, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Only a non-empty text unticks the NULL default; clearing the field does not tick it
        // again.
        if (!text.isEmpty())
            ui->CB_DefaultNULL->setChecked(false);
    });
    connect(ui->B_OK, &QPushButton::clicked, this, guarded([this] { B_OKClick(); }));
    connect(ui->B_Abort, &QPushButton::clicked, this, guarded([this] { reject(); }));
}

TFSpalte::~TFSpalte() = default;

QLineEdit *TFSpalte::E_Field() const
{
    return ui->E_Field;
}
QComboBox *TFSpalte::CB_Position() const
{
    return ui->CB_Position;
}
QLabel *TFSpalte::L_Position() const
{
    return ui->L_Position;
}
QComboBox *TFSpalte::E_Type() const
{
    return ui->E_Type;
}
QLineEdit *TFSpalte::E_Size() const
{
    return ui->E_Size;
}
QLineEdit *TFSpalte::E_Default() const
{
    return ui->E_Default;
}
QCheckBox *TFSpalte::CB_DefaultNULL() const
{
    return ui->CB_DefaultNULL;
}
QComboBox *TFSpalte::E_NULL() const
{
    return ui->E_NULL;
}
QCheckBox *TFSpalte::CB_auto() const
{
    return ui->CB_auto;
}

void TFSpalte::FillPositions(const QStringList &columns, int currentRow)
{
    QComboBox *list = ui->CB_Position;
    list->clear();
    list->addItem(m_ctx.GetText(9066));
    list->addItem(m_ctx.GetText(9067));
    for (const QString &c : columns)
        list->addItem(m_ctx.GetText(9068) + QLatin1Char(' ') + c, c);
    // Entry 0 is the end, entry 1 is first, and entry k+2 is after columns[k]. So with three
    // columns, currentRow 1 selects the entry after the second column, and a row past the list
    // falls back to the end.
    const int wanted = currentRow + 2;
    list->setCurrentIndex(wanted < list->count() ? wanted : 0);
}

QString TFSpalte::PositionClause(bool &first, QString &after) const
{
    const int entry = ui->CB_Position->currentIndex();
    // Entry 0, the end, gives first false and an empty column; the returned text is the same as
    // after.
    first = entry == 1;
    after = entry >= 2 ? ui->CB_Position->currentData().toString() : QString();
    return after;
}

void TFSpalte::B_OKClick()
{
    // The name is checked while editing too, where it cannot be changed: a
    // name made by other means with a forbidden character is refused.
    if (!IsAValidName(m_ctx.settings, ui->E_Field->text())) {
        prompts().showInfo(m_ctx.GetText(9069));
        return;
    }
    // A NULL default together with entry 1 of the NULL choice is refused with a message, and the
    // dialog stays open.
    if (ui->CB_DefaultNULL->isChecked() && ui->E_NULL->currentIndex() == 1) {
        prompts().showInfo(m_ctx.GetText(9122));
        return;
    }
    accept();
}

void TFSpalte::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each time the dialog is shown, focus starts on Abort rather than on one of the fields.
    ui->B_Abort->setFocus();
}
