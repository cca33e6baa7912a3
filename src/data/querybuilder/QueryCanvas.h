#pragma once

#include "data/querybuilder/QueryModel.h"

#include <QGraphicsLineItem>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QListWidget>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

// One placed table on the canvas: its name as a title bar (dragging it
// moves the box, the cross removes the table), then "*" and the columns,
// each with a check box. A click on a column row ticks or unticks it;
// dragging a column row onto a column of another box asks for a link.
class TableBox : public QGraphicsObject
{
    Q_OBJECT
public:
    TableBox(const QString &table, const QStringList &columns);

    const QString &Table() const { return m_table; }
    const QStringList &Columns() const { return m_columns; }
    bool IsChecked(const QString &column) const { return m_checked.contains(column); }
    void SetChecked(const QString &column, bool checked);
    // The middle of a column's row and of the title's cross, in scene coordinates.
    QPointF ColumnScenePos(const QString &column) const;
    QPointF CloseScenePos() const;
    // Where a link line meets the box: the row's left or right edge.
    QPointF Anchor(const QString &column, bool rightSide) const;
    // The column whose row holds the point (item coordinates), or empty.
    QString ColumnAt(const QPointF &pos) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void columnToggled(const QString &table, const QString &column, bool checked);
    void linkDropped(const QString &table, const QString &column, const QPointF &scenePos);
    void closeRequested(const QString &table);
    void moved(const QString &table, const QPointF &position);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QRectF rowRect(int row) const; // row 0 is "*"
    QRectF closeRect() const;
    int rowAt(const QPointF &pos) const;

    QString m_table;
    QStringList m_columns;
    QSet<QString> m_checked;
    qreal m_width = 0, m_titleHeight = 0, m_rowHeight = 0;
    int m_pressRow = -1;
    bool m_pressClose = false;
    QPointF m_pressPos;
    QGraphicsLineItem *m_dragLine = nullptr;
};

// The line of a link between two column rows, with its join kind written
// at the middle. A double click turns the kind (inner, left, right); the
// context menu chooses the kind or removes the link.
class LinkLine : public QGraphicsLineItem
{
public:
    LinkLine(const QueryLink &link, std::function<void(JoinKind)> choose, std::function<void()> remove);
    const QueryLink &Link() const { return m_link; }
    void Place(const TableBox &left, const TableBox &right);
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    QueryLink m_link;
    std::function<void(JoinKind)> m_choose;
    std::function<void()> m_remove;
};

// The list of the database's tables; a drag carries the table name to the canvas.
class TableList : public QListWidget
{
    Q_OBJECT
public:
    static constexpr const char *MimeType = "application/x-quarzel-table";
    explicit TableList(QWidget *parent = nullptr);

protected:
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
};

// The canvas of the builder: table boxes and link lines. It only shows and
// reports; the builder's model decides what is placed and linked.
class QueryCanvas : public QGraphicsView
{
    Q_OBJECT
public:
    explicit QueryCanvas(QWidget *parent = nullptr);

    TableBox *AddBox(const QString &table, const QStringList &columns, const QPointF &position);
    void RemoveBox(const QString &table);
    TableBox *Box(const QString &table) const;
    std::vector<TableBox *> Boxes() const { return m_boxes; }
    void Clear();
    // Draws the model's links (replacing those drawn).
    void ShowLinks(const std::vector<QueryLink> &links);
    std::vector<LinkLine *> Lines() const { return m_lines; }
    // A place for the next box that keeps it clear of the others.
    QPointF FreePosition() const;
    // Item position → viewport position, for pointing at items.
    QPoint ViewportPos(const QPointF &scenePos) const { return mapFromScene(scenePos); }
    // Menu texts: inner, left, right join and "remove link".
    void SetLinkMenuTexts(const QStringList &texts) { m_menuTexts = texts; }
    const QStringList &LinkMenuTexts() const { return m_menuTexts; }

signals:
    void tableDropped(const QString &table, const QPointF &scenePos);
    void columnToggled(const QString &table, const QString &column, bool checked);
    // Both ends are column rows of two different boxes; from is where the drag began.
    void linkRequested(const QueryLink &link);
    void linkKindChosen(int index, JoinKind kind);
    void linkRemoveChosen(int index);
    void tableRemoveRequested(const QString &table);
    void tableMoved(const QString &table, const QPointF &position);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void placeLines();
    void linkDropped(const QString &table, const QString &column, const QPointF &scenePos);

    QGraphicsScene *m_scene;
    std::vector<TableBox *> m_boxes;
    std::vector<LinkLine *> m_lines;
    std::vector<std::unique_ptr<LinkLine>> m_retired;
    std::vector<std::unique_ptr<TableBox>> m_retiredBoxes;
    QStringList m_menuTexts{QStringLiteral("INNER JOIN"), QStringLiteral("LEFT JOIN"),
                            QStringLiteral("RIGHT JOIN"), QStringLiteral("Remove link")};
};
