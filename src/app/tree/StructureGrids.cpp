#include "app/tree/StructureGrids.h"

#include "shell/Guarded.h"

#include "access/TMySQLDataset.h"
#include "dataset/DataSetModel.h"
#include "dataset/TDataSource.h"
#include "shell/CommandRegistry.h"
#include "shell/MainFrame.h"

#include <QHeaderView>
#include <QTableView>

namespace {

// The main window's controls this feature works with.
struct FrameControls
{
    explicit FrameControls(const MainFrame &frame)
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
    const char *altField = nullptr; // the name newer servers use
};

const std::vector<Column> kTablesColumns = {
    {"Name", 113}, {"Type", 62, "Engine"}, {"Rows", 56}, {"Auto_increment", 94}, {"Comment", 222}};
const std::vector<Column> kRowColumns = {{"Field", 163}, {"Type", 70},   {"Default", 121},
                                         {"Null", 30},   {"Extra", 114}, {"Key", 47}};
const std::vector<Column> kIndexColumns = {
    {"Table", 150},    {"Non_unique", 20},  {"Key_name", 100}, {"Seq_in_index", 20}, {"Column_name", 0},
    {"Collation", 20}, {"Cardinality", 50}, {"Sub_part", 0},   {"Packed", 0},        {"Comment", 75}};

QString fieldName(const QAbstractItemModel *model, int column)
{
    return model->headerData(column, Qt::Horizontal, DataSetModel::FieldNameRole).toString();
}

int columnOf(const QAbstractItemModel *model, const char *name)
{
    if (!name)
        return -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (fieldName(model, c).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Shows the listed columns in the listed order and widths, hides the rest.
void applyColumns(QTableView *view, const std::vector<Column> &columns)
{
    const QAbstractItemModel *model = view->model();
    QHeaderView *header = view->horizontalHeader();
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
        header->moveSection(header->visualIndex(c), visual++);
        header->resizeSection(c, col.width > 0 ? col.width : header->defaultSectionSize());
    }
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
    const int keyColumn = columnOf(model, m_keys == KeyFonts::Structure ? "Key" : "Key_name");
    if (keyColumn < 0)
        return look;
    const QString key = index.sibling(index.row(), keyColumn).data(DataSetModel::RawTextRole).toString();
    if (m_keys == KeyFonts::Structure) {
        look.bold = key == QLatin1String("PRI") || key == QLatin1String("MUL");
        look.underline = key == QLatin1String("PRI");
        look.italic = key == QLatin1String("UNI");
    } else {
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
    const FrameControls f(main);
    const auto useMarkup = [&main] { return main.Markup().use; };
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
    for (int i = 0; i < 3; ++i) {
        const Setup &s = setups[i];
        Grid &g = m_grids[i];
        g.view = s.view;
        g.source = std::make_unique<TDataSource>(s.dataSet);
        g.model = std::make_unique<DataSetModel>();
        g.model->SetReadOnly(true);
        g.model->SetDataSource(g.source.get());
        s.view->setModel(g.model.get());
        g.model->AttachSelectionModel(s.view->selectionModel());
        s.view->setItemDelegate(new TMarkupDelegate(useMarkup, rowColor, s.keys, s.view));
        s.view->horizontalHeader()->setSectionsMovable(false);
        const std::vector<Column> *columns = s.columns;
        QObject::connect(g.model.get(), &QAbstractItemModel::modelReset, s.view,
                         guarded([view = s.view, columns] { applyColumns(view, *columns); }));
        applyColumns(s.view, *columns);
    }

    // A double click on a structure row edits the column.
    QObject::connect(f.RowGrid, &QAbstractItemView::doubleClicked, &main.Window(),
                     guarded([&main, f] { main.Commands().Run(f.M_SpalteAendern); }));
}

StructureGrids::~StructureGrids()
{
    // The views outlive the models (they are the window's children).
    for (Grid &g : m_grids) {
        if (g.model)
            g.model->AttachSelectionModel(nullptr);
        if (g.view)
            g.view->setModel(nullptr);
    }
}
