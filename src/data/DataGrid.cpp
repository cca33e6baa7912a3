#include "data/DataGrid.h"

#include "dataset/DataSetModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionFrame>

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

DataGrid::DataGrid(QWidget *parent) : QTableView(parent) {}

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

void DataGrid::fillViewport()
{
    QAbstractItemModel *source = model();
    if (!source || m_filling)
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
