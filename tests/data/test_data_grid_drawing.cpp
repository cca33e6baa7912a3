// The data window's grid draws its frame and cells and measures its headers a
// shorter way than Qt's item views; what the user sees must not change: the
// grid and every cell drawn as the style draws them, pixel for pixel, and the
// headers as wide and high as Qt's own would be.
#include "data/DataGrid.h"
#include "data/DataGridDelegate.h"
#include "data/DataGridHeaders.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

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
    QStandardItemModel model(1, 8);
    const QString texts[] = {
        QStringLiteral("name-12"),
        QStringLiteral("12345.6789012345"), // right-aligned below
        QStringLiteral("a value far longer than the cell is wide, cut off at the end"),
        QString(),
        QStringLiteral("Grüße 😀 ½ ‰"),
        QStringLiteral("(Memo)"),
        QStringLiteral("1"),
        QStringLiteral("שלום"), // right-to-left script in a left-to-right cell
    };
    for (int column = 0; column < 8; ++column)
        model.setData(model.index(0, column), texts[column]);
    model.setData(model.index(0, 1), int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    model.setData(model.index(0, 6), int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    Grid grid;
    grid.setModel(&model);
    const MarkupSettings plain{false, {}, {}};
    const MarkupSettings coloured{true, Colors::FromQColor(QColor(255, 255, 200)),
                                  Colors::FromQColor(QColor(200, 255, 255))};
    for (const MarkupSettings &markup : {plain, coloured}) {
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
            for (int column = 0; column < 8; ++column)
                for (int width : {40, 100, 400}) {
                    const QModelIndex index = model.index(0, column);
                    const QStyleOptionViewItem option = grid.cellOption(index, width);
                    EXPECT_EQ(difference(drawn(ours, option, index), drawn(style, option, index)), "")
                        << "text '" << texts[column].toStdString() << "', width " << width
                        << (selected ? ", selected" : "") << (markup.use ? ", coloured rows" : "");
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
        bool enabled;
    };
    const Case cases[] = {
        {"a few rows", 3, 4, true},
        {"rows beyond the bottom: a vertical scroll bar", 200, 4, true},
        {"both scroll bars and the corner between them", 200, 40, true},
        {"disabled", 3, 4, false},
        {"empty", 0, 0, true},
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
            grid->setEnabled(c.enabled);
            grid->show();
        }
        QApplication::processEvents();
        // Twice: the first frame is drawn as the style says and remembered.
        for (int time = 0; time < 2; ++time)
            EXPECT_EQ(difference(ours.grab().toImage(), qts.grab().toImage()), "") << c.what;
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
