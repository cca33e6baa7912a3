// The data window's grid draws its frame and cells and measures its headers a
// shorter way than Qt's item views; what the user sees must not change: the
// grid and every cell drawn as the style draws them, pixel for pixel, and the
// headers as wide and high as Qt's own would be. It also reads the rows of
// an incremental result itself, before its first paint and never during one.
#include "data/DataGrid.h"
#include "data/DataGridDelegate.h"
#include "data/DataGridHeaders.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A grid set up as the data window's: one line per row, no wrapping.
class Grid : public QTableView
{
public:
    Grid()
    {
        setWordWrap(false);
        resize(600, 300);
    }
    QStyleOptionViewItem cellOption(const QModelIndex &index, int width)
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(0, 0, width, verticalHeader()->defaultSectionSize());
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        return option;
    }
};

QImage drawn(const QAbstractItemDelegate &delegate, const QStyleOptionViewItem &option,
             const QModelIndex &index)
{
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

// Where two drawings differ: the differing pixels' count and bounds.
std::string difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    QRect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                bounds |= QRect(x, y, 1, 1);
            }
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels differ in " + std::to_string(bounds.x()) + "," +
           std::to_string(bounds.y()) + " " + std::to_string(bounds.width()) + "x" +
           std::to_string(bounds.height());
}

TEST(DataGridDrawing, CellsLookAsTheStyleDrawsThem)
{
    constexpr int Texts = 10;
    QStandardItemModel model(1, Texts);
    const QString texts[] = {
        QStringLiteral("name-12"),
        QStringLiteral("12345.6789012345"),
        QStringLiteral("a value far longer than the cell is wide, cut off at the end"),
        QString(),
        QStringLiteral("Grüße 😀 ½ ‰"),
        QStringLiteral("(Memo)"),
        QStringLiteral("1"),
        QStringLiteral("שלום"), // right-to-left script in a left-to-right cell
        QStringLiteral("  spaces around  "),
        QStringLiteral("WWWWWWW"), // the widest letters
    };
    for (int column = 0; column < Texts; ++column)
        model.setData(model.index(0, column), texts[column]);
    Grid grid;
    grid.setModel(&model);
    const MarkupSettings plain{false, {}, {}};
    const MarkupSettings coloured{true, Colors::FromQColor(QColor(255, 255, 200)),
                                  Colors::FromQColor(QColor(200, 255, 255))};
    for (const Qt::Alignment aligned : {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter})
        for (const MarkupSettings &markup : {plain, coloured}) {
            for (int column = 0; column < Texts; ++column)
                model.setData(model.index(0, column), int(aligned | Qt::AlignVCenter), Qt::TextAlignmentRole);
            DataGridDelegate ours([markup] { return markup; });
            // The style's way: the same delegate with the short way ruled out
            // (a focus frame makes it take the style's way, so both draw
            // without one; the focused cell itself always goes the style's way).
            struct StyleWay : DataGridDelegate
            {
                using DataGridDelegate::DataGridDelegate;
                void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
                {
                    QStyledItemDelegate::paint(p, o, i);
                }
            } style([markup] { return markup; });
            for (bool selected : {false, true}) {
                grid.selectionModel()->clearSelection();
                if (selected)
                    grid.selectionModel()->select(model.index(0, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
                for (int column = 0; column < Texts; ++column)
                    for (int width : {40, 100, 400}) {
                        const QModelIndex index = model.index(0, column);
                        const QStyleOptionViewItem option = grid.cellOption(index, width);
                        EXPECT_EQ(difference(drawn(ours, option, index), drawn(style, option, index)), "")
                            << "text '" << texts[column].toStdString() << "', width " << width << ", aligned "
                            << int(aligned) << (selected ? ", selected" : "")
                            << (markup.use ? ", coloured rows" : "");
                    }
            }
        }
}

TEST(DataGridDrawing, TheGridLooksAsQtsTableView)
{
    struct Case
    {
        const char *what;
        int rows, columns;
        std::function<void(QTableView &)> setUp = [](QTableView &) {};
    };
    // A style that wants the left and top lines drawn where headers are hidden.
    struct LeftTopLines : QProxyStyle
    {
        int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                      QStyleHintReturn *returned) const override
        {
            return hint == SH_Table_AlwaysDrawLeftTopGridLines
                       ? 1
                       : QProxyStyle::styleHint(hint, option, widget, returned);
        }
    };
    LeftTopLines leftTop; // outlives the grids below
    const Case cases[] = {
        {"a few rows", 3, 4},
        {"rows beyond the bottom: a vertical scroll bar", 200, 4},
        {"both scroll bars and the corner between them", 200, 40},
        {"disabled", 3, 4, [](QTableView &grid) { grid.setEnabled(false); }},
        {"empty", 0, 0},
        {"right to left", 200, 40, [](QTableView &grid) { grid.setLayoutDirection(Qt::RightToLeft); }},
        {"no headers", 200, 40,
         [](QTableView &grid) {
             grid.horizontalHeader()->hide();
             grid.verticalHeader()->hide();
         }},
        {"no headers, in a style that draws the left and top lines then", 200, 40,
         [&leftTop](QTableView &grid) {
             grid.setStyle(&leftTop);
             grid.horizontalHeader()->hide();
             grid.verticalHeader()->hide();
         }},
        {"hidden rows and columns, scrolled", 200, 40,
         [](QTableView &grid) {
             grid.setRowHidden(5, true);
             grid.setColumnHidden(2, true);
             grid.setAlternatingRowColors(true);
             grid.verticalScrollBar()->setValue(3);
             grid.horizontalScrollBar()->setValue(2);
         }},
    };
    for (const Case &c : cases) {
        QStandardItemModel model(c.rows, c.columns);
        for (int row = 0; row < c.rows; ++row)
            for (int column = 0; column < c.columns; ++column)
                model.setData(model.index(row, column), QStringLiteral("r%1c%2").arg(row).arg(column));
        DataGrid ours;
        QTableView qts;
        for (QTableView *grid : {static_cast<QTableView *>(&ours), &qts}) {
            grid->setModel(&model);
            grid->resize(420, 260);
            grid->show();
            c.setUp(*grid);
        }
        QApplication::processEvents();
        // Twice: the first frame is drawn as the style says and remembered.
        for (int time = 0; time < 2; ++time)
            EXPECT_EQ(difference(ours.grab().toImage(), qts.grab().toImage()), "") << c.what;
        // A part of the grid alone, as when a row is painted again.
        const QRect part(30, 45, 150, 50);
        EXPECT_EQ(difference(ours.grab(part).toImage(), qts.grab(part).toImage()), "")
            << c.what << ", a part";
    }
}

TEST(DataGridDrawing, HeadersMeasureAsQtsOwn)
{
    for (int rows : {0, 1, 9, 10, 99, 100, 101, 1234, 100000}) {
        QStandardItemModel model(rows, 3);
        model.setHorizontalHeaderLabels(
            {QStringLiteral("id"), QStringLiteral("a rather long column title"), QStringLiteral("Größe")});
        QHeaderView qtRows(Qt::Vertical), qtColumns(Qt::Horizontal);
        RowNumberHeader ourRows;
        ColumnTitleHeader ourColumns;
        for (QHeaderView *header : {&qtRows, &qtColumns, static_cast<QHeaderView *>(&ourRows),
                                    static_cast<QHeaderView *>(&ourColumns)})
            header->setModel(&model);
        // The grid takes a negative width as none.
        EXPECT_EQ(std::max(ourRows.sizeHint().width(), 0), std::max(qtRows.sizeHint().width(), 0))
            << rows << " rows";
        EXPECT_EQ(ourColumns.sizeHint(), qtColumns.sizeHint()) << rows << " rows";
        for (bool sortShown : {true, false}) {
            qtColumns.setSortIndicatorShown(sortShown);
            ourColumns.setSortIndicatorShown(sortShown);
            qtColumns.setSortIndicator(1, Qt::AscendingOrder);
            ourColumns.setSortIndicator(1, Qt::AscendingOrder);
            EXPECT_EQ(ourColumns.sizeHint(), qtColumns.sizeHint()) << "sort arrow " << sortShown;
        }
    }
}

TEST(DataGridDrawing, HeadersMeasureAgainWhenRowsArriveOrTheFontChanges)
{
    QStandardItemModel model(9, 1);
    model.setHorizontalHeaderLabels({QStringLiteral("id")});
    RowNumberHeader rows;
    ColumnTitleHeader columns;
    rows.setModel(&model);
    columns.setModel(&model);
    const int oneDigit = rows.sizeHint().width();
    model.appendRow(new QStandardItem(QStringLiteral("x"))); // row 10
    EXPECT_GT(rows.sizeHint().width(), oneDigit);

    model.setHorizontalHeaderLabels({QStringLiteral("a longer title")});
    const QSize title = columns.sizeHint();
    QFont bigger = columns.font();
    bigger.setPointSizeF(bigger.pointSizeF() * 2);
    const int rowsBefore = rows.sizeHint().width();
    columns.setFont(bigger);
    rows.setFont(bigger);
    EXPECT_GT(columns.sizeHint().height(), title.height());
    EXPECT_GT(rows.sizeHint().width(), rowsBefore);

    // A closed record set leaves no columns: both keep their size, so the grid
    // is not laid out anew for it. An empty result still has no row numbers.
    const QSize rowsOpen = rows.sizeHint(), columnsOpen = columns.sizeHint();
    model.removeRows(0, model.rowCount());
    QHeaderView qtRows(Qt::Vertical);
    qtRows.setModel(&model);
    EXPECT_EQ(std::max(rows.sizeHint().width(), 0), std::max(qtRows.sizeHint().width(), 0)) << "no rows";
    model.setColumnCount(0);
    EXPECT_EQ(rows.sizeHint(), rowsOpen) << "closed";
    EXPECT_EQ(columns.sizeHint(), columnsOpen) << "closed";
}

} // namespace

// A result that offers rows as a view asks for them, and notes whether it was
// asked in the middle of a paint.
class OnDemandRows : public QAbstractTableModel
{
public:
    bool painting = false, askedWhilePainting = false;
    int rows = 2;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex & = {}) const override { return 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && rows < 1000; }
    void fetchMore(const QModelIndex &) override
    {
        askedWhilePainting |= painting;
        beginInsertRows({}, rows, rows + 4);
        rows += 5;
        endInsertRows();
    }
    void restart()
    {
        beginResetModel();
        rows = 2;
        endResetModel();
    }
};

TEST(DataGridRows, TheGridIsFullBeforeItsFirstPaintAndReadsNoRowsWhilePainting)
{
    OnDemandRows model;
    struct Grid : DataGrid
    {
        OnDemandRows *rows = nullptr;
        bool event(QEvent *event) override
        {
            const bool paint = event->type() == QEvent::Paint;
            rows->painting |= paint;
            const bool done = DataGrid::event(event);
            rows->painting &= !paint;
            return done;
        }
    } grid;
    grid.rows = &model;
    const auto full = [&] { return grid.rowAt(grid.viewport()->height() - 1) >= 0; };
    grid.setModel(&model);
    grid.resize(400, 300);
    grid.show(); // laid out at its size: no event has been handled yet
    EXPECT_TRUE(full());
    EXPECT_LT(model.rows, 100);

    // Started again and painted before anything else: the layout is done for
    // the paint, and the rows are read right after it.
    model.restart();
    grid.grab();
    EXPECT_FALSE(model.askedWhilePainting);
    QApplication::processEvents();
    EXPECT_TRUE(full());
    EXPECT_LT(model.rows, 100);
    EXPECT_FALSE(model.askedWhilePainting);
}
