#pragma once

#include <QObject>
#include <functional>

class QLineEdit;
class QTreeWidget;

// Lets the tree follow the keyboard as it follows clicks, and narrows it by
// the filter box above it.
//
// A node reached by the keyboard (arrow keys, Home/End, Page keys, typing
// the start of a name) is handled as a click once the key is released; while
// a key repeats, nothing is loaded, so holding the arrow key through
// thousands of tables only moves the selection. Nodes selected by the
// program (the rebuild restoring its selection) are never handled.
class TreeNavigation : public QObject
{
public:
    // click: what a click on the selected node does; it reports its own
    // failures.
    TreeNavigation(QTreeWidget *tree, QLineEdit *filter, std::function<void()> click);

    // Hides the nodes whose names do not contain the filter text (without
    // regard to case): a database stays when its name or one of its listed
    // objects' names matches, an object when its own or its database's name
    // does. Databases with a matching object are expanded. Run again after
    // the tree changed.
    void ApplyFilter();
    QString FilterText() const;
    // Told true before the filter expands databases and false after, so
    // that the expansion lists nothing.
    std::function<void(bool expanding)> BeforeExpanding;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void flush();

    QTreeWidget *m_tree;
    QLineEdit *m_filter;
    std::function<void()> m_click;
    bool m_keyDown = false;
    bool m_pending = false; // the keyboard moved to a node not handled yet
};
