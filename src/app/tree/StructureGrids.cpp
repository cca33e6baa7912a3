/*
 * Wires the three right-hand grids to their datasets and keeps their column layout and cell look.
 * The constructor gives each grid a TDataSource over its dataset, a read-only DataSetModel and a
 * TMarkupDelegate. It reapplies the design's column list after every model reset, so each new
 * result shows only the listed columns. Resets of the index model also refill the grouped index
 * tree. Each tree item points back to the first plain-grid row of its index, so commands that work
 * on the plain grid still apply. The destructor detaches the views from the models because the
 * views outlive this object.
 */
#include "app/tree/StructureGrids.h"

#include "shell/Guarded.h"

#include "access/TMySQLDataset.h"
#include "dataset/DataSetModel.h"
#include "dataset/TDataSource.h"
#include "shell/CommandRegistry.h"
#include "shell/MainFrame.h"

#include "core/AppContext.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>
#include <algorithm>

namespace {

// The main window's controls this feature works with.
struct StructureControls
{
    explicit StructureControls(const MainFrame &frame)
        : DB_Tables(frame.Control<QTableView>("DB_Tables")),
          IndexGrid(frame.Control<QTableView>("IndexGrid")),
          M_SpalteAendern(frame.Control<QAction>("M_SpalteAendern")),
          RowGrid(frame.Control<QTableView>("RowGrid"))
    {}
    QTableView *DB_Tables;
    QTableView *IndexGrid;
    QAction *M_SpalteAendern;
    QTableView *RowGrid;
};

// A grid column of the design: the field it shows and its width (0: the
// grid's default). Fields not listed are not shown.
struct Column
{
    const char *field;
    int width;
    // Tried only when the result has no column named field, e.g. "Type" first and "Engine" after
    // it.
    const char *altField = nullptr; // the name newer servers use
};

const std::vector<Column> kTablesColumns = {
    {"Name", 113}, {"Type", 62, "Engine"}, {"Rows", 56}, {"Auto_increment", 94}, {"Comment", 222}};
const std::vector<Column> kRowColumns = {{"Field", 163}, {"Type", 70},   {"Default", 121},
                                         {"Null", 30},   {"Extra", 114}, {"Key", 47}};
// A width of 0 takes the header's default section size in applyColumns.
const std::vector<Column> kIndexColumns = {
    {"Table", 150},    {"Non_unique", 20},  {"Key_name", 100}, {"Seq_in_index", 20}, {"Column_name", 0},
    {"Collation", 20}, {"Cardinality", 50}, {"Sub_part", 0},   {"Packed", 0},        {"Comment", 75}};

// Matches on the dataset's field name from FieldNameRole, not on the caption the header displays.
QString fieldName(const QAbstractItemModel *model, int column)
{
    return model->headerData(column, Qt::Horizontal, DataSetModel::FieldNameRole).toString();
}

// Case-insensitive; -1 for a null name (a column without altField) or when no field matches, which
// callers treat as an absent column.
int columnOf(const QAbstractItemModel *model, const char *name)
{
    if (!name)
        return -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (fieldName(model, c).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Widest a column grows by its contents; the user may drag it wider.
constexpr int kMaxContentWidth = 360;

// Shows the listed columns in the listed order, hides the rest. A column is
// as wide as its heading and values need (at least its design width, at
// most kMaxContentWidth unless the design width is more).
void applyColumns(QTableView *view, const std::vector<Column> &columns)
{
    const QAbstractItemModel *model = view->model();
    QHeaderView *header = view->horizontalHeader();
    // Everything is hidden first, so any column the design does not list, including one a server
    // adds, stays out of sight.
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnHidden(c, true);
    int visual = 0;
    for (const Column &col : columns) {
        int c = columnOf(model, col.field);
        if (c < 0)
            c = columnOf(model, col.altField);
        if (c < 0)
            continue;
        view->setColumnHidden(c, false);
        // Found columns take visual positions 0, 1, 2 in design order; a listed field the result
        // lacks takes no slot.
        header->moveSection(header->visualIndex(c), visual++);
        const int design = col.width > 0 ? col.width : header->defaultSectionSize();
        const int contents = std::max(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(c),
                                      header->sectionSizeHint(c));
        // Worked example: design 113 and contents 500 give clamp(500, 113, 360) = 360; contents 80
        // give 113; a design of 400 with contents 500 gives clamp(500, 400, 400) = 400.
        header->resizeSection(c, std::clamp(contents, design, std::max(design, kMaxContentWidth)));
    }
}

// Our own view setting: the index page lists one row per index.
constexpr QLatin1StringView kIndexGrouped{"INDEXGROUPED"};

QString rawText(const QAbstractItemModel *model, int row, int column)
{
    // An absent column (-1) yields an empty string, so the grouping still works when the result
    // lacks a field.
    return column < 0 ? QString() : model->index(row, column).data(DataSetModel::RawTextRole).toString();
}

} // namespace

// ---------------------------------------------------------------- delegate

TMarkupDelegate::TMarkupDelegate(std::function<bool()> useMarkup, std::function<QColor(bool)> rowColor,
                                 KeyFonts keys, QObject *parent)
    : QStyledItemDelegate(parent), m_useMarkup(std::move(useMarkup)), m_rowColor(std::move(rowColor)),
      m_keys(keys)
{}

TMarkupDelegate::CellLook TMarkupDelegate::Look(const QModelIndex &index, bool selectedOrFocused) const
{
    CellLook look;
    if (!selectedOrFocused && m_useMarkup())
        look.background = m_rowColor(index.row() % 2 == 1); // row = record number, from 0
    if (m_keys == KeyFonts::None)
        return look;
    const QAbstractItemModel *model = index.model();
    // The key column is looked up by name on every cell. Without it the cell gets only the row
    // background.
    const int keyColumn = columnOf(model, m_keys == KeyFonts::Structure ? "Key" : "Key_name");
    if (keyColumn < 0)
        return look;
    const QString key = index.sibling(index.row(), keyColumn).data(DataSetModel::RawTextRole).toString();
    if (m_keys == KeyFonts::Structure) {
        // MUL is bold only, PRI bold and underlined, UNI italic; any other value clears all three.
        look.bold = key == QLatin1String("PRI") || key == QLatin1String("MUL");
        look.underline = key == QLatin1String("PRI");
        look.italic = key == QLatin1String("UNI");
    } else {
        // Every row of the PRIMARY index, one per column, gets the font.
        look.bold = look.underline = key == QLatin1String("PRIMARY");
    }
    return look;
}

void TMarkupDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The server's listings report some text columns (a column's type and
    // default, comments) as TEXT: show their text, not the memo marker.
    if (index.data(DataSetModel::NullRole).toBool())
        option->text.clear();
    else
        option->text = index.data(DataSetModel::RawTextRole).toString();
    // Selected or focused cells keep the style's highlight background; the key fonts still apply
    // to them.
    const bool selectedOrFocused = option->state & (QStyle::State_Selected | QStyle::State_HasFocus);
    const CellLook look = Look(index, selectedOrFocused);
    if (look.background)
        option->backgroundBrush = *look.background;
    option->font.setBold(look.bold);
    option->font.setUnderline(look.underline);
    option->font.setItalic(look.italic);
}

// ---------------------------------------------------------------- grids

StructureGrids::StructureGrids(MainFrame &main) : m_main(main)
{
    const StructureControls f(main);
    const auto useMarkup = [&main] { return main.Markup().use; };
    // Even rows (from 0) get color1 and odd rows color2. The lambdas read Markup on each call, so
    // changed markup settings show on the next repaint without new delegates.
    const auto rowColor = [&main](bool odd) {
        return Colors::ToQColor(odd ? main.Markup().color2 : main.Markup().color1);
    };
    struct Setup
    {
        QTableView *view;
        TMySQLDataset *dataSet;
        const std::vector<Column> *columns;
        TMarkupDelegate::KeyFonts keys;
    };
    const Setup setups[] = {
        {f.DB_Tables, &main.Q_3(), &kTablesColumns, TMarkupDelegate::KeyFonts::None},
        {f.RowGrid, &main.Q_1(), &kRowColumns, TMarkupDelegate::KeyFonts::Structure},
        {f.IndexGrid, &main.Q_Indizes(), &kIndexColumns, TMarkupDelegate::KeyFonts::Indexes},
    };
    // The setups' order fixes m_grids: 0 tables, 1 structure, 2 indexes, which TablesModel,
    // RowModel, IndexModel and indexGrid rely on.
    for (int i = 0; i < 3; ++i) {
        const Setup &s = setups[i];
        Grid &g = m_grids[i];
        g.view = s.view;
        // The model keeps only a raw pointer to the source; both live in the same Grid and are
        // released together.
        g.source = std::make_unique<TDataSource>(s.dataSet);
        g.model = std::make_unique<DataSetModel>();
        g.model->SetReadOnly(true);
        g.model->SetDataSource(g.source.get());
        s.view->setModel(g.model.get());
        // Attached after setModel, because setModel gives the view a new selection model.
        g.model->AttachSelectionModel(s.view->selectionModel());
        s.view->setItemDelegate(new TMarkupDelegate(useMarkup, rowColor, s.keys, s.view));
        // Users cannot drag sections; applyColumns alone decides their order.
        s.view->horizontalHeader()->setSectionsMovable(false);
        const std::vector<Column> *columns = s.columns;
        // The view is the connection's context, so the slot stops running once the view is
        // destroyed.
        QObject::connect(g.model.get(), &QAbstractItemModel::modelReset, s.view,
                         guarded([view = s.view, columns] { applyColumns(view, *columns); }));
        applyColumns(s.view, *columns);
    }

    // The index page's switch: one row per index, its columns in order.
    auto *grouped = main.Control<QCheckBox>("CB_IndexGroup");
    auto *groupGrid = main.Control<QTreeWidget>("IndexGroupGrid");
    // The stored state is set before toggled is connected, so restoring it writes nothing back to
    // the settings file.
    grouped->setChecked(main.SettingsFile().ReadBool(Settings::View, kIndexGrouped, false));
    QObject::connect(grouped, &QCheckBox::toggled, &main.Window(), guarded([this](bool on) {
                         m_main.Context().CheckSettingsWrite(
                             m_main.SettingsFile().WriteBool(Settings::View, kIndexGrouped, on));
                         FillIndexGroups();
                     }));
    // This connection comes after the loop's applyColumns connection on the same signal, so the
    // plain grid is laid out before the groups are filled.
    QObject::connect(&IndexModel(), &QAbstractItemModel::modelReset, groupGrid,
                     guarded([this] { FillIndexGroups(); }));
    // Choosing an index row makes its first column row the current index row,
    // so the key commands work on it as on the plain grid.
    QObject::connect(groupGrid, &QTreeWidget::currentItemChanged, &main.Window(),
                     guarded([this](QTreeWidgetItem *item, QTreeWidgetItem *) {
                         if (!item)
                             return;
                         // The row stored in FillIndexGroups, i.e. the model row of the index's
                         // first column.
                         const int row = item->data(0, Qt::UserRole).toInt();
                         indexGrid()->setCurrentIndex(IndexModel().index(row, 0));
                     }));
    groupGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(groupGrid, &QWidget::customContextMenuRequested, groupGrid,
                     [this, groupGrid](QPoint at) {
                         // The point is mapped from the tree's viewport through global coordinates
                         // into the plain grid's viewport, so the index grid's own menu handler
                         // opens at the click position.
                         emit indexGrid()->customContextMenuRequested(
                             indexGrid()->viewport()->mapFromGlobal(groupGrid->viewport()->mapToGlobal(at)));
                     });
    // The first fill also hides whichever of the two views the switch does not select.
    FillIndexGroups();

    // A double click on a structure row edits the column.
    QObject::connect(f.RowGrid, &QAbstractItemView::doubleClicked, &main.Window(),
                     guarded([&main, f] { main.Commands().Run(f.M_SpalteAendern); }));
}

QTableView *StructureGrids::indexGrid() const
{
    return m_grids[2].view;
}

void StructureGrids::FillIndexGroups()
{
    // The switch is read here rather than passed in, so the toggled path and the model-reset path
    // behave alike.
    const bool on = m_main.Control<QCheckBox>("CB_IndexGroup")->isChecked();
    auto *groupGrid = m_main.Control<QTreeWidget>("IndexGroupGrid");
    groupGrid->setVisible(on);
    indexGrid()->setVisible(!on);
    // Cleared even when switched off, so no stale grouping survives until the switch is turned on
    // again.
    groupGrid->clear();
    if (!on)
        return;
    const QAbstractItemModel *model = &IndexModel();
    const int name = columnOf(model, "Key_name"), nonUnique = columnOf(model, "Non_unique"),
              type = columnOf(model, "Index_type"), column = columnOf(model, "Column_name"),
              subPart = columnOf(model, "Sub_part");
    QTreeWidgetItem *current = nullptr;
    // Relies on an index's rows arriving next to each other: a new item starts whenever Key_name
    // differs from the previous row's. Example: rows PRIMARY/id, ab/a, ab/b with Sub_part 10 give
    // two items, with parts "id" and "a, b(10)".
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString key = rawText(model, row, name);
        if (!current || current->text(0) != key) {
            current = new QTreeWidgetItem(groupGrid);
            current->setText(0, key);
            current->setText(1, rawText(model, row, nonUnique));
            current->setText(2, rawText(model, row, type));
            current->setData(0, Qt::UserRole, row);
            QFont font = current->font(0);
            font.setBold(key == QLatin1String("PRIMARY"));
            font.setUnderline(key == QLatin1String("PRIMARY"));
            for (int c = 0; c < 4; ++c)
                current->setFont(c, font);
        }
        QString part = rawText(model, row, column);
        // A prefix length from Sub_part is shown in parentheses after the column name.
        if (const QString length = rawText(model, row, subPart); !length.isEmpty())
            part += QLatin1Char('(') + length + QLatin1Char(')');
        current->setText(3,
                         current->text(3).isEmpty() ? part : current->text(3) + QStringLiteral(", ") + part);
    }
    for (int c = 0; c < 4; ++c)
        groupGrid->resizeColumnToContents(c);
}

StructureGrids::~StructureGrids()
{
    // The views outlive the models (they are the window's children).
    for (Grid &g : m_grids) {
        // The selection model is detached before the view drops the model, because the view's
        // selection model stays alive after this object is gone.
        if (g.model)
            g.model->AttachSelectionModel(nullptr);
        if (g.view)
            g.view->setModel(nullptr);
    }
}
