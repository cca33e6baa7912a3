#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QTableView;

// Sizes a grid's columns to their content: each column as wide as its title
// and the widest text of the rows shown (the rows that fit the grid's
// height, read so far), up to a maximum of about fifty characters. A width
// the user sets by dragging a title's edge is kept for that table (by key and
// column title) for the rest of the program run and used whenever the table
// is shown again.
class ColumnWidths : public QObject
{
public:
    // Attached to view (which owns this object); the view's model may change.
    explicit ColumnWidths(QTableView *view);

    // The table the grid shows now: user widths are kept under this key.
    void SetKey(const QString &key) { m_key = key; }
    const QString &Key() const { return m_key; }
    // Sizes every column now: the user's width where there is one, else the
    // content's.
    void Fit();
    // The widest a column grows by its content, in pixels.
    int MaximumWidth() const;

private:
    int contentWidth(int column, int rows) const;
    void userResized(int column, int newSize);

    QTableView *m_view;
    QString m_key;
    QHash<QString, QHash<QString, int>> m_userWidths; // key -> column title -> width
    bool m_fitting = false;
};
