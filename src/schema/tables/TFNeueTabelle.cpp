/*
 * Provides the create-table dialog's grid of seven column cells and their editors. A row delegate
 * gives pick lists for the type, NULL, extra and key cells and remembers the editor that is open.
 * The append, insert and read paths ask the delegate to save that editor first, so no typed text
 * is lost. New rows get an item in every cell, and their NULL cell reads "NULL". Rows() turns the
 * grid into ColumnRow values. OK only calls OnOK, which the create command sets for the length of
 * one modal show.
 */
#include "schema/tables/TFNeueTabelle.h"

#include "core/AppContext.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "shell/Guarded.h"
#include "ui_TFNeueTabelle.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

// The grid's column order; SetRow and Rows use these numbers, so PRI is column 6.
enum Column { Field, Type, Size, Default, Null, Extra, PRI };

const QStringList &typeList()
{
    // Offered in the type cell's combo box; because the combo is editable, a type not on this list
    // can still be typed.
    static const QStringList types = {"tinyint",    "smallint", "mediumint", "int",  "bigint",
                                      "float",      "double",   "decimal",   "date", "datetime",
                                      "timestamp",  "time",     "year",      "char", "varchar",
                                      "tinyblob",   "tinytext", "text",      "blob", "mediumblob",
                                      "mediumtext", "longblob", "longtext",  "enum", "set"};
    return types;
}

} // namespace

// The cells' editors: pick lists that also take typed text, plain text for
// the others; a text put into PRI keeps its first character ("P").
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Type, NULL, extra and key cells get an editable combo box; the field, size and default cells
    // get the standard editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QStringList picks;
        switch (index.column()) {
        case Type:
            picks = typeList();
            break;
        case Null:
            picks = {"NULL", "NOT NULL"};
            break;
        case Extra:
            // The empty first entry lets a pick list cell be cleared again.
            picks = {"", "auto_increment"};
            break;
        case PRI:
            picks = {"", "Primary Key"};
            break;
        default:
            break;
        }
        QWidget *editor = nullptr;
        if (!picks.isEmpty()) {
            auto *combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->addItems(picks);
            editor = combo;
        } else {
            // The size takes what the type takes: a length, "10,3", a value
            // list; and an emptied cell is stored empty.
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        }
        // Remembered so CommitOpen can save it; the QPointer turns null by itself once the view
        // destroys the editor.
        m_open = editor;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // An editable combo shows the cell's text even when it is not one of the picks.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString text;
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            text = combo->currentText();
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            text = line->text();
        // "Primary Key" is stored as "P" and an empty pick stays empty; CreateLines treats only
        // "P" (any case) as a key.
        if (index.column() == PRI)
            text = text.left(1);
        model->setData(index, text, Qt::EditRole);
    }

    // Saves what an open editor holds.
    void CommitOpen()
    {
        // Emitting commitData makes the view call setModelData, so the text being edited reaches
        // its item before rows are read or moved.
        if (m_open)
            emit const_cast<RowDelegate *>(this)->commitData(m_open);
    }

private:
    // Mutable because createEditor, which sets it, is const.
    mutable QPointer<QWidget> m_open;
};

TFNeueTabelle::TFNeueTabelle(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), ui(std::make_unique<Ui::TFNeueTabelle>())
{
    ui->setupUi(this);
    ui->DB_Tables->horizontalHeader()->hide(); // the headings are Panel1's labels
    ui->DB_Tables->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Any click or key opens a cell's editor, so the grid behaves like a form.
    ui->DB_Tables->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_delegate = new RowDelegate(ui->DB_Tables);
    ui->DB_Tables->setItemDelegate(m_delegate);
    connect(ui->B_OK, &QPushButton::clicked, this, guarded([this] { B_OKClick(); }));
    connect(ui->B_Abort, &QPushButton::clicked, this, guarded([this] { reject(); }));
    connect(ui->B_Loeschen, &QPushButton::clicked, this, guarded([this] { B_LoeschenClick(); }));
    connect(ui->B_Anhaengen, &QPushButton::clicked, this, guarded([this] { B_AnhaengenClick(); }));
    connect(ui->B_Einfuegen, &QPushButton::clicked, this, guarded([this] { B_EinfuegenClick(); }));
}

TFNeueTabelle::~TFNeueTabelle() = default;

QLineEdit *TFNeueTabelle::E_Name() const
{
    return ui->E_Name;
}
QComboBox *TFNeueTabelle::CB_Type() const
{
    return ui->CB_Type;
}
QTableWidget *TFNeueTabelle::DB_Tables() const
{
    return ui->DB_Tables;
}

// "Default" at index 0 means no table type was chosen; the create step only changes the type for a
// higher index. Clearing the rows drops those left from the previous show.
void TFNeueTabelle::FormShow(const QStringList &types)
{
    ui->CB_Type->clear();
    ui->CB_Type->addItem(QStringLiteral("Default"));
    ui->CB_Type->addItems(types);
    ui->CB_Type->setCurrentIndex(0);
    ui->DB_Tables->setRowCount(0);
}

// Every cell gets an item, so SetRow can use item() without checks. The NULL cell starts as
// "NULL", which is the ColumnRow default that Untouched expects.
void TFNeueTabelle::insertRow(int at)
{
    QTableWidget *grid = ui->DB_Tables;
    grid->insertRow(at);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setItem(at, c, new QTableWidgetItem(c == Null ? QStringLiteral("NULL") : QString()));
    // Making the new row current means a following insert goes above it.
    grid->setCurrentCell(at, 0);
}

// Expects a row made by insertRow, so all seven items exist; the key keeps only its first
// character, as the editor does.
void TFNeueTabelle::SetRow(int row, const ColumnRow &v)
{
    const QString values[] = {v.Field, v.Type, v.size, v.Default, v.Null, v.Extra, v.PRI.left(1)};
    for (int c = 0; c < 7; ++c)
        ui->DB_Tables->item(row, c)->setText(values[c]);
}

QList<ColumnRow> TFNeueTabelle::Rows()
{
    // Saves the open editor first; without this, the last typed cell would be read with its old
    // text.
    m_delegate->CommitOpen();
    QList<ColumnRow> rows;
    QTableWidget *grid = ui->DB_Tables;
    for (int r = 0; r < grid->rowCount(); ++r) {
        // An empty item counts as an empty text.
        auto cell = [grid, r](int c) { return grid->item(r, c) ? grid->item(r, c)->text() : QString(); };
        ColumnRow row;
        row.Field = cell(Field);
        row.Type = cell(Type);
        row.size = cell(Size);
        row.Default = cell(Default);
        row.Null = cell(Null);
        row.Extra = cell(Extra);
        row.PRI = cell(PRI);
        rows << row;
    }
    return rows;
}

void TFNeueTabelle::B_OKClick()
{
    if (OnOK)
        OnOK();
}

void TFNeueTabelle::B_LoeschenClick()
{
    QTableWidget *grid = ui->DB_Tables;
    const int row = grid->currentRow();
    // currentRow() is -1 when no cell is current, so there is nothing to delete.
    if (grid->rowCount() == 0 || row < 0)
        return;
    const QString field = grid->item(row, Field) ? grid->item(row, Field)->text() : QString();
    // The row is removed only after the user confirms the question, which names the field.
    if (prompts().askYesNo(LayerTexts::Format(m_ctx.GetText(9121), {field})))
        grid->removeRow(row);
}

void TFNeueTabelle::B_AnhaengenClick()
{
    // Saves the edit before the row count changes, so its text stays in its own row.
    m_delegate->CommitOpen();
    insertRow(ui->DB_Tables->rowCount());
}

void TFNeueTabelle::B_EinfuegenClick()
{
    m_delegate->CommitOpen();
    // Inserts above the current row: with row 2 current the new row becomes 2 and the old one
    // moves to 3. With no current row (-1) it goes to the top.
    insertRow(qMax(0, ui->DB_Tables->currentRow()));
}
