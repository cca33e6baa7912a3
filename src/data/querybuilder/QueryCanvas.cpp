/*
 * Draws the query builder's diagram in a graphics scene. TableBox items show a table with
 * checkable column rows and a close cross, and LinkLine items join two boxes' columns and label
 * the join kind; TableList hands table names to drag in. QueryCanvas owns the scene and turns item
 * events into its own signals. It keeps line ends on their boxes as boxes move. Link and table
 * changes are not applied by the canvas itself; they come back through AddBox, RemoveBox and
 * ShowLinks. Removed items are kept until the next removal, because the request can come from the
 * removed item's own handler.
 */
#include "data/querybuilder/QueryCanvas.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionGraphicsItem>

namespace {

constexpr qreal Padding = 6;
constexpr qreal CheckSize = 11;

// Left and Right get their own names. Inner, and any value outside the enum, falls through to
// INNER.
QString kindLabel(JoinKind kind)
{
    switch (kind) {
    case JoinKind::Left:
        return QStringLiteral("LEFT");
    case JoinKind::Right:
        return QStringLiteral("RIGHT");
    case JoinKind::Inner:
        break;
    }
    return QStringLiteral("INNER");
}

} // namespace

// --- TableBox

TableBox::TableBox(const QString &table, const QStringList &columns) : m_table(table), m_columns(columns)
{
    // ItemSendsGeometryChanges is what lets itemChange receive ItemPositionHasChanged, which emits
    // moved.
    setFlags(ItemIsMovable | ItemSendsGeometryChanges | ItemIsSelectable);
    const QFontMetricsF fm(QApplication::font());
    m_rowHeight = fm.height() + 4;
    m_titleHeight = fm.height() + 8;
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The title needs its text plus two paddings, the cross and 8 spare. Each column needs three
    // paddings plus its check box. The result is at least 140; with Padding 6 and CheckSize 11, a
    // column text 100 wide needs 129, so 140 is used.
    qreal width = QFontMetricsF(bold).horizontalAdvance(table) + 2 * Padding + CheckSize + 8;
    for (const QString &c : columns)
        width = std::max(width, fm.horizontalAdvance(c) + 3 * Padding + CheckSize);
    m_width = std::max<qreal>(width, 140);
}

QRectF TableBox::boundingRect() const
{
    // The height is the title plus one row per column plus 2 for the frame. With title 24, row 20
    // and 3 columns, that is 86.
    return QRectF(0, 0, m_width, m_titleHeight + m_rowHeight * m_columns.size() + 2);
}

QRectF TableBox::rowRect(int row) const
{
    return QRectF(0, m_titleHeight + row * m_rowHeight, m_width, m_rowHeight);
}

QRectF TableBox::closeRect() const
{
    return QRectF(m_width - Padding - CheckSize, (m_titleHeight - CheckSize) / 2, CheckSize, CheckSize);
}

int TableBox::rowAt(const QPointF &pos) const
{
    // The title, points left or right of the box and points below the last row all give -1.
    if (pos.y() < m_titleHeight || pos.x() < 0 || pos.x() > m_width)
        return -1;
    // y is at least the title height here, so the cast floors. With title 24 and row 20, y = 50
    // gives 26 / 20 = 1.3, which is row 1.
    const int row = int((pos.y() - m_titleHeight) / m_rowHeight);
    return row < m_columns.size() ? row : -1;
}

QString TableBox::ColumnAt(const QPointF &pos) const
{
    const int row = rowAt(pos);
    return row < 0 ? QString() : m_columns[row];
}

void TableBox::SetChecked(const QString &column, bool checked)
{
    if (checked)
        m_checked.insert(column);
    else
        m_checked.remove(column);
    update();
}

QPointF TableBox::ColumnScenePos(const QString &column) const
{
    return mapToScene(rowRect(int(m_columns.indexOf(column))).center());
}

QPointF TableBox::CloseScenePos() const
{
    return mapToScene(closeRect().center());
}

QPointF TableBox::Anchor(const QString &column, bool rightSide) const
{
    // An unknown column gives index -1, which is clamped to the first row, so the line still ends
    // on the box.
    const QRectF r = rowRect(int(std::max<qsizetype>(m_columns.indexOf(column), 0)));
    return mapToScene(QPointF(rightSide ? r.right() : r.left(), r.center().y()));
}

void TableBox::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QPalette pal = QApplication::palette();
    const QRectF all = boundingRect();
    p->setPen(pal.color(QPalette::Dark));
    p->setBrush(pal.color(QPalette::Base));
    // The rect is shrunk by one pixel so the 1-pixel frame stays inside boundingRect.
    p->drawRect(all.adjusted(0, 0, -1, -1));
    const QRectF title(0, 0, m_width, m_titleHeight);
    p->fillRect(title.adjusted(1, 1, -1, 0),
                isSelected() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid));
    QFont bold = p->font();
    bold.setBold(true);
    p->setFont(bold);
    p->setPen(pal.color(isSelected() ? QPalette::HighlightedText : QPalette::WindowText));
    // The text stops two paddings plus the cross's width before the right edge, so it never runs
    // under the cross.
    p->drawText(title.adjusted(Padding, 0, -2 * Padding - CheckSize, 0), Qt::AlignVCenter | Qt::AlignLeft,
                m_table);
    const QRectF cross = closeRect();
    p->drawLine(cross.topLeft(), cross.bottomRight());
    p->drawLine(cross.topRight(), cross.bottomLeft());
    bold.setBold(false);
    p->setFont(bold);
    for (int i = 0; i < m_columns.size(); ++i) {
        const QRectF row = rowRect(i);
        const QRectF box(Padding, row.center().y() - CheckSize / 2, CheckSize, CheckSize);
        p->setPen(pal.color(QPalette::Text));
        p->setBrush(Qt::NoBrush);
        p->drawRect(box);
        // The tick is two strokes 2 wide. The thin pen is set back afterwards so the column name
        // is drawn with it.
        if (m_checked.contains(m_columns[i])) {
            QPen pen(pal.color(QPalette::Text), 2);
            p->setPen(pen);
            p->drawLine(QPointF(box.left() + 2, box.center().y()),
                        QPointF(box.center().x() - 1, box.bottom() - 2));
            p->drawLine(QPointF(box.center().x() - 1, box.bottom() - 2),
                        QPointF(box.right() - 2, box.top() + 2));
            p->setPen(pal.color(QPalette::Text));
        }
        p->drawText(row.adjusted(2 * Padding + CheckSize, 0, -Padding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    m_columns[i]);
    }
}

void TableBox::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A stale row from an earlier press must not steer the move and release of a press by another
    // button.
    m_pressRow = -1;
    if (event->button() != Qt::LeftButton) {
        QGraphicsObject::mousePressEvent(event);
        return;
    }
    // A left press lands on one of three targets: the cross, a column row or the title. The target
    // chosen here decides what the move and release handlers do.
    m_pressClose = closeRect().contains(event->pos());
    if (m_pressClose) {
        event->accept();
        return;
    }
    m_pressRow = rowAt(event->pos());
    if (m_pressRow < 0) {
        QGraphicsObject::mousePressEvent(event); // the title: moving
        return;
    }
    // The press point, in scene coordinates, is where a drag line starts and what the drag
    // distance is measured from.
    m_pressPos = event->scenePos();
    event->accept();
}

void TableBox::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // A press on the cross neither moves the box nor starts a drag.
    if (m_pressClose)
        return;
    if (m_pressRow < 0) {
        QGraphicsObject::mouseMoveEvent(event);
        return;
    }
    if (m_columns[m_pressRow] == QLatin1String("*"))
        return; // all columns cannot be joined on
    if (!m_dragLine) {
        // The dashed line appears only after a Manhattan move of the platform's start-drag
        // distance. A smaller jitter still counts as a click that toggles the row. Z value 10
        // draws the line above the boxes.
        if ((event->scenePos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragLine = new QGraphicsLineItem;
        m_dragLine->setPen(QPen(QApplication::palette().color(QPalette::Highlight), 2, Qt::DashLine));
        m_dragLine->setZValue(10);
        scene()->addItem(m_dragLine);
    }
    m_dragLine->setLine(QLineF(m_pressPos, event->scenePos()));
}

void TableBox::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_pressClose) {
        m_pressClose = false;
        // Sliding off the cross before release cancels the close.
        if (closeRect().contains(event->pos()))
            emit closeRequested(m_table); // last: the box leaves the scene
        return;
    }
    if (m_pressRow < 0) {
        QGraphicsObject::mouseReleaseEvent(event);
        return;
    }
    const int row = m_pressRow;
    m_pressRow = -1;
    // A drag wins over toggling. The release point goes out in scene coordinates, and the canvas
    // works out the box and column under it.
    if (m_dragLine) {
        delete m_dragLine;
        m_dragLine = nullptr;
        emit linkDropped(m_table, m_columns[row], event->scenePos());
        return;
    }
    // Without a drag, the release must be on the pressed row. The box flips its own check mark
    // before it emits the new state.
    if (rowAt(event->pos()) == row) {
        const QString column = m_columns[row];
        SetChecked(column, !IsChecked(column));
        emit columnToggled(m_table, column, IsChecked(column));
    }
}

QVariant TableBox::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // The canvas re-places its link lines on each of these notices.
    if (change == ItemPositionHasChanged)
        emit moved(m_table, pos());
    return QGraphicsObject::itemChange(change, value);
}

// --- LinkLine

LinkLine::LinkLine(const QueryLink &link, std::function<void(JoinKind)> choose, std::function<void()> remove)
    : m_link(link), m_choose(std::move(choose)), m_remove(std::move(remove))
{
    setPen(QPen(QApplication::palette().color(QPalette::Text), 1.5));
    // Z value -1 puts lines below the boxes, whose Z value is left at the default 0.
    setZValue(-1);
    setToolTip(link.leftTable + '.' + link.leftColumn + " = " + link.rightTable + '.' + link.rightColumn);
}

void LinkLine::Place(const TableBox &left, const TableBox &right)
{
    // Each end leaves the side of its box that faces the other box. If the left table's centre is
    // at or left of the right table's, the line runs from its right edge to the other box's left
    // edge.
    const bool leftFirst = left.sceneBoundingRect().center().x() <= right.sceneBoundingRect().center().x();
    setLine(QLineF(left.Anchor(m_link.leftColumn, leftFirst), right.Anchor(m_link.rightColumn, !leftFirst)));
}

QRectF LinkLine::boundingRect() const
{
    // The rect is widened by 60×24 around the centre so the kind label drawn there is repainted.
    return QGraphicsLineItem::boundingRect().united(
        QRectF(line().center() - QPointF(30, 12), QSizeF(60, 24)));
}

QPainterPath LinkLine::shape() const
{
    QPainterPath path;
    const QLineF l = line();
    QPainterPathStroker stroker;
    stroker.setWidth(8);
    path.moveTo(l.p1());
    path.lineTo(l.p2());
    QPainterPath shape = stroker.createStroke(path);
    // The shape is an 8-wide stroke plus a 44×18 rect around the label, so both the line and its
    // label take clicks.
    shape.addRect(QRectF(l.center() - QPointF(22, 9), QSizeF(44, 18)));
    return shape;
}

void LinkLine::paint(QPainter *p, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    QGraphicsLineItem::paint(p, option, widget);
    const QString label = kindLabel(m_link.kind);
    const QFontMetricsF fm(p->font());
    QRectF r(QPointF(), QSizeF(fm.horizontalAdvance(label) + 8, fm.height() + 2));
    r.moveCenter(line().center());
    const QPalette pal = QApplication::palette();
    p->setPen(pal.color(QPalette::Text));
    p->setBrush(pal.color(QPalette::ToolTipBase));
    p->drawRect(r);
    p->drawText(r, Qt::AlignCenter, label);
}

void LinkLine::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    // A double click moves the kind to the next enum value by number, wrapping after the third.
    // The line itself stays as it is until the canvas calls ShowLinks again.
    m_choose(JoinKind((int(m_link.kind) + 1) % 3));
}

void LinkLine::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    // The menu texts come from the canvas that owns the viewport the event arrived in. Texts 0 to
    // 2 name the kinds by enum value and text 3 names removal; with fewer than four texts no menu
    // is shown.
    auto *canvas = event->widget() ? qobject_cast<QueryCanvas *>(event->widget()->parentWidget()) : nullptr;
    const QStringList texts = canvas ? canvas->LinkMenuTexts() : QStringList();
    if (texts.size() < 4)
        return;
    QMenu menu;
    QAction *kinds[3];
    for (int i = 0; i < 3; ++i) {
        kinds[i] = menu.addAction(texts[i]);
        kinds[i]->setCheckable(true);
        kinds[i]->setChecked(int(m_link.kind) == i);
    }
    menu.addSeparator();
    QAction *remove = menu.addAction(texts[3]);
    // The callbacks replace this item, so nothing of it is used after them.
    const auto choose = m_choose;
    const auto removeLink = m_remove;
    QAction *chosen = menu.exec(event->screenPos());
    if (chosen == remove)
        removeLink();
    for (int i = 0; i < 3; ++i)
        if (chosen == kinds[i])
            choose(JoinKind(i));
}

// --- TableList

TableList::TableList(QWidget *parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QMimeData *TableList::mimeData(const QList<QListWidgetItem *> &items) const
{
    auto *data = new QMimeData;
    // Only the first item's text is sent, as UTF-8 under TableList's own MIME type; the canvas
    // accepts drops only in that format.
    if (!items.isEmpty())
        data->setData(QString::fromLatin1(MimeType), items.front()->text().toUtf8());
    return data;
}

// --- QueryCanvas

QueryCanvas::QueryCanvas(QWidget *parent) : QGraphicsView(parent), m_scene(new QGraphicsScene(this))
{
    setScene(m_scene);
    setAcceptDrops(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing);
    // The scene starts as a 400×300 rect pinned to the top left corner.
    setSceneRect(0, 0, 400, 300);
}

TableBox *QueryCanvas::AddBox(const QString &table, const QStringList &columns, const QPointF &position)
{
    auto *box = new TableBox(table, columns);
    box->setPos(position);
    m_scene->addItem(box);
    m_boxes.push_back(box);
    connect(box, &TableBox::columnToggled, this, &QueryCanvas::columnToggled);
    connect(box, &TableBox::closeRequested, this, &QueryCanvas::tableRemoveRequested);
    connect(box, &TableBox::linkDropped, this, &QueryCanvas::linkDropped);
    connect(box, &TableBox::moved, this, [this](const QString &t, const QPointF &p) {
        placeLines();
        emit tableMoved(t, p);
    });
    // The scene grows to cover every item, to at least 400×300, with a 40 margin right and below.
    // RemoveBox leaves it as it is.
    setSceneRect(m_scene->itemsBoundingRect().united(QRectF(0, 0, 400, 300)).adjusted(0, 0, 40, 40));
    return box;
}

void QueryCanvas::RemoveBox(const QString &table)
{
    // The box may be asking for its removal from its own event handler, so
    // it leaves the scene now and is deleted at the next removal.
    m_retiredBoxes.clear();
    if (TableBox *box = Box(table)) {
        std::erase(m_boxes, box);
        m_scene->removeItem(box);
        // Cutting the box's signals to the canvas also drops the moved lambda, so a retired box no
        // longer places lines.
        box->disconnect(this);
        m_retiredBoxes.emplace_back(box);
    }
}

TableBox *QueryCanvas::Box(const QString &table) const
{
    for (TableBox *b : m_boxes)
        if (b->Table() == table)
            return b;
    return nullptr;
}

void QueryCanvas::Clear()
{
    // Lines go first. Each RemoveBox deletes the box retired before it, so after the loop only the
    // last box is still held.
    ShowLinks({});
    while (!m_boxes.empty())
        RemoveBox(m_boxes.back()->Table());
}

void QueryCanvas::ShowLinks(const std::vector<QueryLink> &links)
{
    // A line may be asking for this change from its own event handler, so
    // the lines leave the scene now and are deleted at the next change.
    m_retired.clear();
    for (LinkLine *l : m_lines) {
        m_scene->removeItem(l);
        m_retired.emplace_back(l);
    }
    m_lines.clear();
    // Each line's callbacks capture the line's index in links. The signals therefore name a link
    // by its position in the vector shown last.
    for (size_t i = 0; i < links.size(); ++i) {
        const int index = int(i);
        auto *line = new LinkLine(
            links[i], [this, index](JoinKind k) { emit linkKindChosen(index, k); },
            [this, index] { emit linkRemoveChosen(index); });
        m_scene->addItem(line);
        m_lines.push_back(line);
    }
    placeLines();
}

void QueryCanvas::placeLines()
{
    for (LinkLine *l : m_lines) {
        const TableBox *a = Box(l->Link().leftTable), *b = Box(l->Link().rightTable);
        // A line whose table has no box is not moved.
        if (a && b)
            l->Place(*a, *b);
    }
}

QPointF QueryCanvas::FreePosition() const
{
    qreal right = 0;
    for (const TableBox *b : m_boxes)
        right = std::max(right, b->sceneBoundingRect().right());
    // The first box goes at (20, 20). Each later box goes 60 right of the rightmost edge, at y 50
    // or 20 by the parity of the box count; with two boxes ending at 300 that is (360, 20).
    return QPointF(m_boxes.empty() ? 20 : right + 60, m_boxes.size() % 2 ? 50 : 20);
}

void QueryCanvas::linkDropped(const QString &table, const QString &column, const QPointF &scenePos)
{
    for (TableBox *b : m_boxes) {
        // The source table's own box is skipped. The first other box under the point decides, and
        // the search stops there even when the point is on its title or on "*".
        if (b->Table() == table || !b->sceneBoundingRect().contains(scenePos))
            continue;
        const QString target = b->ColumnAt(b->mapFromScene(scenePos));
        if (!target.isEmpty() && target != QLatin1String("*"))
            emit linkRequested({table, column, b->Table(), target, JoinKind::Inner});
        return;
    }
}

void QueryCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(TableList::MimeType)))
        event->acceptProposedAction();
    else
        QGraphicsView::dragEnterEvent(event);
}

void QueryCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    // Moves must be accepted as well, or the view refuses the drop.
    if (event->mimeData()->hasFormat(QString::fromLatin1(TableList::MimeType)))
        event->acceptProposedAction();
    else
        QGraphicsView::dragMoveEvent(event);
}

void QueryCanvas::dropEvent(QDropEvent *event)
{
    const QByteArray name = event->mimeData()->data(QString::fromLatin1(TableList::MimeType));
    // An empty result means the drag did not carry the table format, so the base view handles it.
    if (name.isEmpty()) {
        QGraphicsView::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // The drop point is mapped from view to scene coordinates.
    emit tableDropped(QString::fromUtf8(name), mapToScene(event->position().toPoint()));
}
