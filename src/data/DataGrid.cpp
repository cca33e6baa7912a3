#include "data/DataGrid.h"

#include "dataset/DataSetModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionFrame>

#include <initializer_list>

namespace {

// The colour of the frame the style draws for option when that frame is a
// plain opaque line one pixel wide around an untouched inside, at two sizes.
std::optional<QRgb> plainFrameColour(QStyleOptionFrame option, const QWidget *widget)
{
    std::optional<QRgb> colour;
    for (const QSize size : {QSize(40, 30), QSize(23, 17)}) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        option.rect = image.rect();
        {
            QPainter painter(&image);
            widget->style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, widget);
        }
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (x == 0 || y == 0 || x == size.width() - 1 || y == size.height() - 1) {
                    if (qAlpha(pixel) != 255 || (colour && pixel != *colour))
                        return std::nullopt;
                    colour = pixel;
                } else if (pixel != 0) {
                    return std::nullopt;
                }
            }
    }
    return colour;
}

} // namespace

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setGridStyle(QTableView::gridStyle());
}

void DataGrid::setGridStyle(Qt::PenStyle style)
{
    m_gridStyle = style;
    QTableView::setGridStyle(style == Qt::SolidLine ? Qt::NoPen : style);
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (m_gridStyle == Qt::SolidLine && showGrid())
        paintGridLines(event->region());
}

// Where Qt's view draws its lines (cells one pixel short of their rows and
// columns, the line in the pixel left over), for each rectangle of the
// region painted.
void DataGrid::paintGridLines(const QRegion &region)
{
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *columns = horizontalHeader();
    if (rows->count() == 0 || columns->count() == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour =
        QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool leftTopToo = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    const bool rightToLeft = isRightToLeft();
    const int right = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    const int bottom = rows->length() - rows->offset() - 1;
    QPainter painter(viewport());
    for (QRect area : region) {
        area.setBottom(std::min(area.bottom(), bottom));
        if (rightToLeft)
            area.setLeft(std::max(area.left(), viewport()->width() - right));
        else
            area.setRight(std::min(area.right(), right));
        if (!area.isValid())
            continue;
        int first = columns->visualIndexAt(area.left());
        int last = columns->visualIndexAt(area.right());
        if (rightToLeft)
            std::swap(first, last);
        if (first == -1)
            first = 0;
        if (last == -1)
            last = columns->count() - 1;
        // Lines of rows above the area fall outside it, where the paint
        // event's clip leaves them out.
        int top = rows->visualIndexAt(area.top());
        int end = rows->visualIndexAt(area.bottom());
        if (end == -1)
            end = rows->count() - 1;
        if (top == -1 || top > end)
            continue;
        while (end > 0 && rows->isSectionHidden(rows->logicalIndex(end)))
            --end;
        for (int visual = top; visual <= end; ++visual) {
            const int row = rows->logicalIndex(visual);
            if (!rows->isSectionHidden(row))
                painter.fillRect(
                    QRect(area.left(), rowViewportPosition(row) + rowHeight(row) - 1, area.width(), 1),
                    colour);
        }
        for (int visual = first; visual <= last; ++visual) {
            const int column = columns->logicalIndex(visual);
            if (columns->isSectionHidden(column))
                continue;
            const int x = columnViewportPosition(column) + (rightToLeft ? 0 : columnWidth(column) - 1);
            painter.fillRect(QRect(x, area.top(), 1, area.height()), colour);
        }
        if (leftTopToo && columns->isHidden()) {
            const int row = rows->logicalIndex(top);
            if (!rows->isSectionHidden(row) && rowViewportPosition(row) == area.top())
                painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), colour);
        }
        if (leftTopToo && rows->isHidden()) {
            const int column = columns->logicalIndex(first);
            if (!columns->isSectionHidden(column)) {
                const int x = columnViewportPosition(column) + (rightToLeft ? columnWidth(first) - 1 : 0);
                if (x == (rightToLeft ? area.right() : area.left()))
                    painter.fillRect(QRect(x, area.top(), 1, area.height()), colour);
            }
        }
    }
}

bool DataGrid::event(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // As the item view does before its frame is painted: a pending layout
        // may show or hide the scroll bars.
        executeDelayedItemsLayout();
        if (paintPlainFrame())
            return true;
    }
    return QTableView::event(event);
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    fillViewport();
}

bool DataGrid::painting() const
{
    const QHeaderView *columns = horizontalHeader(), *rows = verticalHeader();
    const std::initializer_list<const QWidget *> parts = {this, viewport(),      columns, columns->viewport(),
                                                          rows, rows->viewport()};
    for (const QWidget *part : parts)
        if (part->testAttribute(Qt::WA_WState_InPaintEvent))
            return true;
    return false;
}

void DataGrid::fillViewport()
{
    // A hidden grid is filled when it is shown (and laid out at its size
    // then), not in the middle of the record set's opening.
    QAbstractItemModel *source = model();
    if (!source || m_filling || !isVisible())
        return;
    // Inserted rows lay the view out again, which comes back here.
    const QScopedValueRollback guard(m_filling, true);
    const QModelIndex root = rootIndex();
    const int step = std::max(1, verticalHeader()->defaultSectionSize());
    while (source->canFetchMore(root)) {
        const int rows = source->rowCount(root);
        const int bottom = rows == 0 ? 0 : rowViewportPosition(rows - 1) + rowHeight(rows - 1);
        const int lacking = viewport()->height() - bottom;
        if (rows > 0 && lacking <= 0)
            return;
        if (painting()) {
            // A failure to read would be reported in a modal prompt in the
            // middle of the paint: the rows are read right after it.
            if (!m_fillQueued) {
                m_fillQueued = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_fillQueued = false;
                        fillViewport();
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        if (auto *rowsOf = qobject_cast<DataSetModel *>(source))
            rowsOf->FetchRows(std::max(1, (lacking + step - 1) / step));
        else
            source->fetchMore(root);
        if (source->rowCount(root) == rows)
            return; // nothing came (an error was reported)
    }
}

bool DataGrid::paintPlainFrame()
{
    // With both scroll bars the scroll area also paints the corner between them.
    if (horizontalScrollBar()->isVisibleTo(this) && verticalScrollBar()->isVisibleTo(this))
        return false;
    QStyleOptionFrame option;
    initStyleOption(&option);
    FrameLook &look = m_frameLook;
    if (look.style != style() || look.palette != option.palette.cacheKey() ||
        look.state != int(option.state) || look.shape != int(option.frameShape) ||
        look.lineWidth != option.lineWidth || look.midLineWidth != option.midLineWidth) {
        look = {style(),
                option.palette.cacheKey(),
                int(option.state),
                int(option.frameShape),
                option.lineWidth,
                option.midLineWidth,
                plainFrameColour(option, this)};
    }
    if (!look.colour)
        return false;
    const QRect r = option.rect;
    if (r.width() < 2 || r.height() < 2)
        return false;
    const QColor colour = QColor::fromRgba(*look.colour);
    QPainter painter(this);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), colour);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), colour);
    return true;
}
