#pragma once

#include "access/TMySQLDataset.h"

#include <QString>
#include <Qt>
#include <vector>

class MainFrame;
class QTreeWidgetItem;

// What a node of the database tree stands for. Databases and tables keep the
// image numbers 0 and 1 of the tree's pictures; the rest are read-only nodes
// that show their definition.
enum class NodeKind { Database = 0, Table = 1, View, Procedure, Function, Trigger, Event };

namespace TreeNodes {
constexpr int KindRole = Qt::UserRole;
// Set on a database node once its objects have been listed.
constexpr int ListedRole = Qt::UserRole + 1;
// Set on an object node that a search of the filter box put under a database
// not listed yet; the database's listing replaces it.
constexpr int FoundRole = Qt::UserRole + 2;

NodeKind Kind(const QTreeWidgetItem *node);
// Tables and views: the nodes that become the current table.
inline bool IsTable(NodeKind kind)
{
    return kind == NodeKind::Table || kind == NodeKind::View;
}
} // namespace TreeNodes

// The tree's listings and the definitions it shows, sent through a record set
// of its own so that they appear in the SQL monitor like every other
// statement of the main window. GUI thread only; failures are EDatabaseError.
class TreeListing
{
public:
    struct Object
    {
        QString name;
        NodeKind kind;
    };

    explicit TreeListing(MainFrame &main);

    // "show databases", or only the profile's database when it has one.
    QStringList Databases();
    // The tables and views of a database in the server's order, then its
    // procedures, functions, triggers and events (where the server has them).
    std::vector<Object> Objects(const QString &database);
    // The tables and views of every database (only the profile's database
    // when it has one) whose names contain text, without regard to case, in
    // one statement; at most limit of them. Empty on servers without
    // information_schema.
    struct Found
    {
        QString database;
        Object object;
    };
    std::vector<Found> FindTables(const QString &text, int limit);
    // The CREATE statement of an object; empty when the server does not show
    // it to this account.
    QString Definition(const QString &database, const QString &name, NodeKind kind);

private:
    void open(const QString &database, const QString &sql);

    MainFrame &m_main;
    TMySQLDataset m_q;
};
