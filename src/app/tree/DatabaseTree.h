#pragma once

#include "shell/MainFeature.h"

#include <QString>
#include <memory>

class DefinitionPage;
class QTreeWidgetItem;
class MainFrame;
class TreeListing;
class TreeNavigation;

// The database tree DB_Tree and what a click on it loads: the status panels
// L_Datenbank, L_Tabelle and L_Spalte (the current objects of every command),
// the window title, the two page controls with the table overview, the
// structure and the indexes; the refresh, expand and collapse commands; the
// copy commands of the status panels; the title and tree on connection changes.
//
// A database's tables, views, routines, triggers and events are listed when
// its node is first expanded (or shown by a rebuild), so connecting costs the
// same few statements however many databases the server holds.
class QTimer;

class DatabaseTree : public MainFeature
{
public:
    explicit DatabaseTree(MainFrame &main);
    ~DatabaseTree() override;

    // Rebuilds the tree from the server. Keeps which databases were expanded
    // (by caption, with case) and the selected node, without handling the
    // restored selection as a click; the first build after an empty tree
    // selects the first node and handles it as a click. A listing error is
    // reported and ends the rebuild with the nodes added so far.
    void BaueListe();
    void ErmittleDB();
    void MakeTitle();
    void MakeTableEdit();

    // Handlers of the design.
    void DB_TreeClick();
    void DB_TreeDblClick();
    void TabSheet1Show();
    void TabSheet3Show();
    void M_AktualisierenClick();
    void M_AusklappenClick();
    void M_EinklappenClick();

    // Loads the structure of the current table into Q_1 ("DESC") and, with
    // indexes, its indexes into Q_Indizes ("SHOW INDEX FROM").
    void LoadStructure(bool indexes);
    // The selected node, null when none.
    QTreeWidgetItem *SelectedNode() const;
    // Lists the objects of a database node once (later calls do nothing). A
    // database whose objects cannot be listed shows the server's reason as
    // its hint; a lost connection is passed on.
    void ListObjects(QTreeWidgetItem *database);
    DefinitionPage &Definition() const { return *m_definition; }
    TreeNavigation &Navigation() const { return *m_navigation; }
    // The filter box's search across the databases not listed yet: their
    // tables whose names hold the filter text are put under them (one
    // statement, whatever the number of databases), so the filter finds
    // them; an empty filter takes them away again. Runs by itself a moment
    // after the user stops typing.
    void FindInUnlistedDatabases();

    // Copy commands (plain text to the clipboard).
    void CopyDatabaseName();
    void CopyTableName();
    void CopyColumn();
    void CopyTreeSelection(); // table when there is one, else database, else nothing

private:
    void connectionChanged(bool connected);
    void openIndexes();
    // Shows the structure and index pages (tables) or only the CREATE page.
    void showTablePages(bool tables);
    // Loads the CREATE page for the selected node when the page is shown and
    // does not show that node already.
    void loadDefinition();

    MainFrame &m_main;
    std::unique_ptr<TreeListing> m_listing;
    std::unique_ptr<DefinitionPage> m_definition;
    TreeNavigation *m_navigation = nullptr; // owned by the tree
    QString m_definitionShown;              // the node the CREATE page shows
    QTimer *m_findTimer = nullptr;          // owned by the tree
    bool m_filterExpanding = false;         // the filter expands a database: no listing
};
