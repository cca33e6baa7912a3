/*
 * Runs the main window's database tree: it lists the server's databases as top-level nodes and a
 * database's objects on its first expansion, searches databases not yet listed for the filter text
 * after a typing pause, and keeps the caption panels, window title and pages in step with the
 * selected node. TreeListing supplies the names, DefinitionPage shows CREATE texts and
 * TreeNavigation filters the nodes and reports its own expansions through BeforeExpanding. Its
 * operations are registered as main-frame services in the constructor. m_definitionShown holds the
 * key of the definition on show, so it is read only once per node and cleared wherever the shown
 * data may change. DB_TreeClick runs ErmittleDB before it reads the current database and table.
 */
#include "app/tree/DatabaseTree.h"

#include "app/tree/DefinitionPage.h"
#include "app/tree/TreeListing.h"
#include "app/tree/TreeNavigation.h"
#include "shell/Guarded.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "core/AppContext.h"
#include "core/Paths.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "shell/CommandRegistry.h"
#include "shell/MainFrame.h"
#include "shell/MainPictures.h"
#include "shell/MainPopups.h"
#include "shell/TFArbeite.h"
#include "shell/TPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

namespace {

// The main window's controls this feature works with.
struct TreeControls
{
    // Looks each control up by object name; the struct holds pointers owned by the main window and
    // is built anew where needed, or copied into lambdas.
    explicit TreeControls(const MainFrame &frame)
        : DB_Rows(frame.Control<QTabWidget>("DB_Rows")), DB_Tree(frame.Control<QTreeWidget>("DB_Tree")),
          L_Datenbank(frame.Control<TPanel>("L_Datenbank")), L_Spalte(frame.Control<TPanel>("L_Spalte")),
          L_Tabelle(frame.Control<TPanel>("L_Tabelle")),
          M_Aktualisieren(frame.Control<QAction>("M_Aktualisieren")),
          M_Ausklappen(frame.Control<QAction>("M_Ausklappen")),
          M_Einklappen(frame.Control<QAction>("M_Einklappen")), M_Inhalt(frame.Control<QAction>("M_Inhalt")),
          P_DBOpt(frame.Control<QTabWidget>("P_DBOpt")), P_TabStrukt(frame.Control<TPanel>("P_TabStrukt")),
          TabSheet1(frame.Control<QWidget>("TabSheet1")), TabSheet2(frame.Control<QWidget>("TabSheet2")),
          TabSheet3(frame.Control<QWidget>("TabSheet3")),
          TabSheetCreate(frame.Control<QWidget>("TabSheetCreate"))
    {}
    QTabWidget *DB_Rows;
    QTreeWidget *DB_Tree;
    TPanel *L_Datenbank;
    TPanel *L_Spalte;
    TPanel *L_Tabelle;
    QAction *M_Aktualisieren;
    QAction *M_Ausklappen;
    QAction *M_Einklappen;
    QAction *M_Inhalt;
    QTabWidget *P_DBOpt;
    TPanel *P_TabStrukt;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet3;
    QWidget *TabSheetCreate;
};

MainPictures::Picture pictureOf(NodeKind kind)
{
    // Procedure and Function share the routine picture; a value outside the enumerators falls
    // through to the table picture after the switch.
    switch (kind) {
    case NodeKind::Database:
        return MainPictures::Database;
    case NodeKind::Table:
        return MainPictures::Table;
    case NodeKind::View:
        return MainPictures::View;
    case NodeKind::Procedure:
    case NodeKind::Function:
        return MainPictures::Routine;
    case NodeKind::Trigger:
        return MainPictures::Trigger;
    case NodeKind::Event:
        return MainPictures::Event;
    }
    return MainPictures::Table;
}

QTreeWidgetItem *addNode(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &caption, NodeKind kind,
                         const ProgramPaths &paths)
{
    // A null parent makes a top-level (database) node.
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, caption);
    node->setIcon(0, MainPictures::Icon(paths, pictureOf(kind)));
    node->setData(0, TreeNodes::KindRole, int(kind));
    // ShowIndicator gives an unlisted database an expand arrow with no children yet; expanding it
    // then reaches ListObjects through the itemExpanded connection.
    if (!parent) // objects are listed on the first expansion
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return node;
}

// Text ids of the node kinds' hints (what the node stands for).
int kindText(NodeKind kind)
{
    // Database and Table give 0, which callers read as no hint and leave the node's tooltip unset.
    switch (kind) {
    case NodeKind::View:
        return 9476;
    case NodeKind::Procedure:
        return 9477;
    case NodeKind::Function:
        return 9478;
    case NodeKind::Trigger:
        return 9479;
    case NodeKind::Event:
        return 9480;
    default:
        return 0;
    }
}

void copyText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

// The right-hand area's hint belongs to its own caption ("not connected"):
// while a page control covers the area, its hint is not shown.
class AreaHint : public QObject
{
public:
    // Parented to the area, the filter is deleted with it.
    AreaHint(QWidget *area, QList<QWidget *> pages) : QObject(area), m_pages(std::move(pages)) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only tooltip events are examined; every other event passes on unchanged.
        if (event->type() != QEvent::ToolTip)
            return false;
        for (const QWidget *page : m_pages)
            if (!page->isHidden()) {
                // hideText also removes a hint already on screen before the filter returns true
                // and swallows the event.
                QToolTip::hideText();
                return true;
            }
        return false;
    }

private:
    QList<QWidget *> m_pages;
};

// A right click on the tree does not select the node under the mouse: the
// popup menu works on the selected node. (The popup is opened by the context
// menu event, which is not a mouse button event.)
class NoRightClickSelect : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // True consumes the event, so a right-button press, release or double click never
            // reaches the view's selection handling; other buttons pass.
            return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
        default:
            return false;
        }
    }
};

} // namespace

DatabaseTree::DatabaseTree(MainFrame &main)
    : m_main(main), m_listing(std::make_unique<TreeListing>(main)),
      m_definition(std::make_unique<DefinitionPage>(main, *m_listing))
{
    using Service = MainFrame::Service;
    // RefreshStructure reloads the indexes together with the columns; LoadStructure reloads the
    // columns only.
    main.Provide(Service::BaueListe, [this] { BaueListe(); });
    main.Provide(Service::ErmittleDB, [this] { ErmittleDB(); });
    main.Provide(Service::MakeTitle, [this] { MakeTitle(); });
    main.Provide(Service::MakeTableEdit, [this] { MakeTableEdit(); });
    main.Provide(Service::RefreshStructure, [this] { LoadStructure(true); });
    main.Provide(Service::LoadStructure, [this] { LoadStructure(false); });

    const TreeControls f(main);
    QTreeWidget *tree = f.DB_Tree;
    QPalette palette = tree->palette();
    // The tree's background takes the button colour of its palette.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    tree->setPalette(palette);
    tree->setMouseTracking(true); // hot tracking
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter is parented to the tree and so deleted with it.
    tree->viewport()->installEventFilter(new NoRightClickSelect(tree));

    QObject::connect(tree, &QTreeWidget::itemClicked, &main.Window(),
                     [this] { Guarded::Run([this] { DB_TreeClick(); }); });
    QObject::connect(tree, &QTreeWidget::itemExpanded, &main.Window(), [this](QTreeWidgetItem *node) {
        // Only database nodes list objects, and not while TreeNavigation expands nodes for the
        // filter (m_filterExpanding, set through BeforeExpanding), so filtering starts no listing
        // statements.
        if (!node->parent() && !m_filterExpanding)
            Guarded::Run([this, node] { ListObjects(node); });
    });
    auto *filter = main.Control<QLineEdit>("E_TreeFilter");
    // Moving through the tree with the filter box runs the same handler as a click.
    m_navigation = new TreeNavigation(tree, filter, [this] { Guarded::Run([this] { DB_TreeClick(); }); });
    m_navigation->BeforeExpanding = [this](bool expanding) { m_filterExpanding = expanding; };
    // The search waits until the user pauses typing: one statement per
    // filter, not one per key.
    m_findTimer = new QTimer(tree);
    m_findTimer->setSingleShot(true);
    // Each key restarts the 300 ms single-shot timer, so the search runs once, 300 ms after the
    // last key.
    m_findTimer->setInterval(300);
    QObject::connect(m_findTimer, &QTimer::timeout, tree,
                     [this] { Guarded::Run([this] { FindInUnlistedDatabases(); }); });
    QObject::connect(filter, &QLineEdit::textChanged, tree, [this](const QString &text) {
        // An emptied filter runs at once: the earlier search's results go without the typing
        // delay.
        if (text.trimmed().isEmpty()) {
            m_findTimer->stop();
            Guarded::Run([this] { FindInUnlistedDatabases(); });
        } else {
            m_findTimer->start();
        }
    });
    // The placeholder and tooltip are set again on each change of the interface language.
    main.AddLanguageListener([this, filter](const QString &) {
        filter->setPlaceholderText(m_main.GetText(9472));
        filter->setToolTip(m_main.GetText(9471));
    });

    // The tree's listings read only names; the structure grids show the
    // server's listings as they come. Neither needs the value lists of
    // their columns, which would cost a listing of the database's tables
    // after each statement.
    for (TMySQLDataset *q : {&main.Q_1(), &main.Q_3(), &main.Q_Indizes()})
        q->SetAllFieldValues(false);
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &main.Window(),
                     guarded([this] { DB_TreeDblClick(); }));
    // The index and definition pages are read only when their tab becomes current.
    QObject::connect(f.DB_Rows, &QTabWidget::currentChanged, &main.Window(), [this, f](int) {
        if (f.DB_Rows->currentWidget() == f.TabSheet3)
            Guarded::Run([this] { TabSheet3Show(); });
        else if (f.DB_Rows->currentWidget() == f.TabSheetCreate)
            Guarded::Run([this] { loadDefinition(); });
    });
    QObject::connect(f.P_DBOpt, &QTabWidget::currentChanged, &main.Window(), [this, f](int) {
        if (f.P_DBOpt->currentWidget() == f.TabSheet1)
            Guarded::Run([this] { TabSheet1Show(); });
    });

    // The current column follows the current structure row.
    main.Q_1().AfterScroll = [this](TDataSet *q1) {
        if (!q1->Active())
            return;
        const TField *name = q1->FindField(QStringLiteral("Field"));
        const TField *type = q1->FindField(QStringLiteral("Type"));
        m_main.Control<TPanel>("L_Spalte")
            ->SetCaption((name ? name->AsString() : QString()) + QStringLiteral("   ") +
                         (type ? type->AsString() : QString()));
        MakeTitle();
    };
    // A failing edit, post or delete hides the working window; the error then
    // takes its normal course.
    const TDataSetErrorEvent hideWorking = [this](TDataSet *, const EDatabaseError &, TDataAction &) {
        if (TFArbeite *working = m_main.Working())
            working->hide();
    };
    for (TMySQLDataset *q : {&main.Q_1(), &main.Q_2()}) {
        q->OnPostError = hideWorking;
        q->OnDeleteError = hideWorking;
    }
    // Q_2 also hides the working window when an edit fails; Q_1 handles only post and delete
    // errors here.
    main.Q_2().OnEditError = hideWorking;

    MainPopups &p = main.Popups();
    main.SetCommand(f.M_Aktualisieren, [this] { M_AktualisierenClick(); });
    main.SetCommand(f.M_Ausklappen, [this] { M_AusklappenClick(); });
    main.SetCommand(f.M_Einklappen, [this] { M_EinklappenClick(); });
    main.SetCommand(p.Copytoclipboard3, [this] { CopyDatabaseName(); });
    main.SetCommand(p.Copytoclipboard4, [this] { CopyTableName(); });
    main.SetCommand(p.Copytoclipboard5, [this] { CopyColumn(); });
    main.SetCommand(p.N5831, [this] { CopyTreeSelection(); });
    main.SetCommand(p.IndicesderTabelleanzeigen2, [f] {
        f.DB_Rows->show();
        // Making TabSheet3 current fires the currentChanged handler above, which reads the
        // indexes.
        f.DB_Rows->setCurrentWidget(f.TabSheet3);
    });

    const std::pair<TPanel *, QMenu *> panels[] = {
        {f.L_Datenbank, p.M_CopyDataBase}, {f.L_Tabelle, p.M_CopyTable}, {f.L_Spalte, p.M_CopyField}};
    for (const auto &[panel, menu] : panels) {
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        // Each caption panel opens its own copy menu at the clicked point, mapped to screen
        // coordinates.
        QObject::connect(panel, &QWidget::customContextMenuRequested, panel,
                         [panel, menu](const QPoint &at) { menu->exec(panel->mapToGlobal(at)); });
    }

    f.P_TabStrukt->installEventFilter(new AreaHint(f.P_TabStrukt, {f.P_DBOpt, f.DB_Rows}));
    main.AddConnectionListener([this](bool connected) { connectionChanged(connected); });
}

DatabaseTree::~DatabaseTree() = default;

QTreeWidgetItem *DatabaseTree::SelectedNode() const
{
    const QList<QTreeWidgetItem *> selected = m_main.Control<QTreeWidget>("DB_Tree")->selectedItems();
    // The tree allows single selection, so the first selected item is the only one.
    return selected.isEmpty() ? nullptr : selected.first();
}

// Rebuilds the tree from the server, then restores the expanded database nodes and the selected
// node by caption, since clear deletes every item; with no connection it only empties the tree.
void DatabaseTree::BaueListe()
{
    QTreeWidget *tree = m_main.Control<QTreeWidget>("DB_Tree");
    TMySQLServer &server = m_main.MainServer();
    if (!server.Connected()) {
        tree->clear();
        return;
    }

    const int nodesBefore = tree->topLevelItemCount();
    QStringList expanded; // captions of expanded database nodes
    for (int i = 0; i < nodesBefore; ++i)
        if (tree->topLevelItem(i)->isExpanded())
            expanded << tree->topLevelItem(i)->text(0);
    bool hadSelection = false, selectedDatabase = false;
    QString selectedCaption, selectedParent;
    NodeKind selectedKind = NodeKind::Database;
    // The selection is kept as caption, kind and parent caption, because the item itself is
    // deleted by clear below.
    if (QTreeWidgetItem *sel = SelectedNode()) {
        hadSelection = true;
        selectedCaption = sel->text(0);
        selectedKind = TreeNodes::Kind(sel);
        selectedDatabase = sel->parent() == nullptr;
        if (!selectedDatabase)
            selectedParent = sel->parent()->text(0);
    }

    tree->clear();
    try {
        for (const QString &database : m_listing->Databases())
            addNode(tree, nullptr, database, NodeKind::Database, m_main.Paths());
        // The objects of the databases that show them at once: the profile's
        // one, those that were expanded and the one of the selected object.
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *db = tree->topLevelItem(i);
            const QString &caption = db->text(0);
            if (!m_main.ProfileDatabase().isEmpty() || expanded.contains(caption, Qt::CaseSensitive) ||
                (hadSelection && !selectedDatabase && caption == selectedParent))
                ListObjects(db);
        }
    } catch (const EDatabaseError &e) {
        m_navigation->ApplyFilter();
        prompts().showError(e.message());
        return;
    }
    // With filter text, FindInUnlistedDatabases searches the rebuilt tree and applies the filter
    // itself.
    if (m_navigation->FilterText().isEmpty())
        m_navigation->ApplyFilter();
    else
        FindInUnlistedDatabases(); // the rebuilt tree is searched again

    // On the first build (no nodes before), the first database is selected and the pages follow it
    // as after a click.
    if (nodesBefore == 0 && tree->topLevelItemCount() > 0) {
        tree->setCurrentItem(tree->topLevelItem(0));
        Guarded::Run([this] { DB_TreeClick(); });
    }

    // Listed databases are expanded again; ListObjects then returns early on ListedRole, so no
    // statement runs twice.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (expanded.contains(tree->topLevelItem(i)->text(0), Qt::CaseSensitive))
            tree->topLevelItem(i)->setExpanded(true);

    if (!hadSelection)
        return;
    QTreeWidgetItem *restore = nullptr;
    // A database is matched by caption; an object needs the same parent caption, caption and kind,
    // so a procedure and a function with one name stay apart. No match clears the selection.
    for (int i = 0; i < tree->topLevelItemCount() && !restore; ++i) {
        QTreeWidgetItem *db = tree->topLevelItem(i);
        if (selectedDatabase) {
            if (db->text(0) == selectedCaption)
                restore = db;
            continue;
        }
        if (db->text(0) != selectedParent)
            continue;
        for (int j = 0; j < db->childCount() && !restore; ++j)
            if (db->child(j)->text(0) == selectedCaption && TreeNodes::Kind(db->child(j)) == selectedKind)
                restore = db->child(j);
    }
    if (restore)
        tree->setCurrentItem(restore);
    else
        tree->clearSelection();
}

// Shows objects matching the filter under databases whose objects are not listed yet: the earlier
// results are removed, then FindTables (at most 1000 hits) adds nodes marked with FoundRole. Hits
// in listed or unknown databases are dropped by the hash lookup returning null, since listed
// databases already hold all their objects.
void DatabaseTree::FindInUnlistedDatabases()
{
    QTreeWidget *tree = TreeControls(m_main).DB_Tree;
    const QString text = m_navigation->FilterText();
    // What an earlier search found goes first.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *db = tree->topLevelItem(i);
        if (db->data(0, TreeNodes::ListedRole).toBool())
            continue;
        const bool had = db->childCount() > 0;
        qDeleteAll(db->takeChildren());
        // With the filter emptied, a database that showed results is collapsed; its indicator
        // stays for the later listing.
        if (had && text.isEmpty())
            db->setExpanded(false);
    }
    // An empty filter, no connection or an empty tree ends after the removal, with the filter
    // still applied.
    if (text.isEmpty() || !m_main.MainServer().Connected() || tree->topLevelItemCount() == 0) {
        m_navigation->ApplyFilter();
        return;
    }
    QHash<QString, QTreeWidgetItem *> unlisted;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *db = tree->topLevelItem(i);
        if (!db->data(0, TreeNodes::ListedRole).toBool())
            unlisted.insert(db->text(0), db);
    }
    if (!unlisted.isEmpty())
        for (const TreeListing::Found &found : m_listing->FindTables(text, 1000))
            if (QTreeWidgetItem *db = unlisted.value(found.database)) {
                QTreeWidgetItem *node =
                    addNode(tree, db, found.object.name, found.object.kind, m_main.Paths());
                node->setData(0, TreeNodes::FoundRole, true);
                if (const int hint = kindText(found.object.kind))
                    node->setToolTip(0, m_main.GetText(hint));
            }
    m_navigation->ApplyFilter();
}

void DatabaseTree::ListObjects(QTreeWidgetItem *database)
{
    // Only top-level nodes are listed, once each: ListedRole is set before the query, so a failed
    // listing is not retried on later expansions until the tree is rebuilt.
    if (!database || database->parent() || database->data(0, TreeNodes::ListedRole).toBool())
        return;
    database->setData(0, TreeNodes::ListedRole, true);
    // The listing replaces what a search of the filter box put here.
    qDeleteAll(database->takeChildren());
    // Once listed, a database shows the expand arrow only when it has objects.
    database->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QTreeWidget *tree = database->treeWidget();
    std::vector<TreeListing::Object> objects;
    try {
        objects = m_listing->Objects(database->text(0));
    } catch (const EDatabaseError &e) {
        // With the connection gone, the error goes to the caller rather than marking this one
        // database.
        if (!m_main.MainServer().Connected())
            throw;
        // A database whose objects cannot be listed (no rights, a damaged
        // table) shows with the server's reason; the rest are listed.
        database->setToolTip(0, e.message());
        // The failing database is drawn with the disabled text colour and keeps no children.
        database->setForeground(0, tree->palette().brush(QPalette::Disabled, QPalette::Text));
        return;
    }
    for (const TreeListing::Object &object : objects) {
        QTreeWidgetItem *node = addNode(tree, database, object.name, object.kind, m_main.Paths());
        if (const int text = kindText(object.kind))
            node->setToolTip(0, m_main.GetText(text));
    }
    m_navigation->ApplyFilter();
}

// A node for which TreeNodes::IsTable holds sets both the table and database captions; any other
// node sets only the database (its own caption or its parent's), closes Q_1 and empties the table
// and column captions. With no selected node nothing changes.
void DatabaseTree::ErmittleDB()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node)
        return;
    if (node->parent() && TreeNodes::IsTable(TreeNodes::Kind(node))) {
        m_main.Control<TPanel>("L_Tabelle")->SetCaption(node->text(0));
        m_main.Control<TPanel>("L_Datenbank")->SetCaption(node->parent()->text(0));
    } else {
        // A routine, trigger or event is no table: the commands see its
        // database with no current table.
        m_main.Control<TPanel>("L_Datenbank")
            ->SetCaption(node->parent() ? node->parent()->text(0) : node->text(0));
        if (m_main.Q_1().Active())
            m_main.Q_1().Close();
        m_main.Control<TPanel>("L_Tabelle")->SetCaption(QString());
        m_main.Control<TPanel>("L_Spalte")->SetCaption(QString());
    }
    MakeTitle();
}

// Parts are joined with " - ": host h and database d with no table or column give the program
// name, then h, then d.
void DatabaseTree::MakeTitle()
{
    // Only the parts there are: no database or table leaves no empty "-  -".
    QStringList parts = {QStringLiteral("Quarzel")};
    for (const QString &part : {m_main.MainServer().Host(), m_main.CurrentDatabase(), m_main.CurrentTable(),
                                m_main.CurrentColumn()})
        if (!part.isEmpty())
            parts << part;
    m_main.Window().setWindowTitle(parts.join(QStringLiteral(" - ")));
}

// Sets the captions for the selected node and shows the pages that fit it: DB_Rows for a table or
// other object, P_DBOpt for a database with no table when the ShowDbPanel setting (default true)
// is on. A table child loads its structure with indexes; another object loads its definition.
void DatabaseTree::DB_TreeClick()
{
    const TreeControls f(m_main);
    if (f.DB_Tree->topLevelItemCount() == 0)
        return;
    ErmittleDB();
    QTreeWidgetItem *node = SelectedNode();
    const bool object = node && node->parent() && !TreeNodes::IsTable(TreeNodes::Kind(node));
    const QString database = m_main.CurrentDatabase(), table = m_main.CurrentTable();
    // Clearing the key makes the definition be read again for the newly clicked node.
    m_definitionShown.clear();
    showTablePages(!object);
    f.DB_Rows->setVisible(!table.isEmpty() || object);
    // With the setting off, P_DBOpt's visibility is left as it is.
    if (m_main.SettingsFile().ReadBool(Settings::General, Settings::ShowDbPanel, true))
        f.P_DBOpt->setVisible(!database.isEmpty() && table.isEmpty() && !object);
    // The table overview is read only while it can be seen.
    if (f.P_DBOpt->currentWidget() == f.TabSheet1 && !f.P_DBOpt->isHidden())
        MakeTableEdit();
    if (!table.isEmpty() && node && node->parent())
        LoadStructure(true);
    else if (object)
        loadDefinition();
}

void DatabaseTree::showTablePages(bool tables)
{
    const TreeControls f(m_main);
    // The definition page is made current before the structure and index pages are hidden, so the
    // current tab never is a hidden one.
    if (!tables)
        f.DB_Rows->setCurrentWidget(f.TabSheetCreate);
    for (QWidget *page : {f.TabSheet2, f.TabSheet3})
        f.DB_Rows->setTabVisible(f.DB_Rows->indexOf(page), tables);
}

// Loads the CREATE text only while its page is current and an object node is selected. The key is
// the kind's number, database and name: kind value 2 in database shop, table orders gives
// "2/shop/orders"; an equal key or an empty name skips the load.
void DatabaseTree::loadDefinition()
{
    const TreeControls f(m_main);
    QTreeWidgetItem *node = SelectedNode();
    if (f.DB_Rows->currentWidget() != f.TabSheetCreate || !node || !node->parent())
        return;
    const NodeKind kind = TreeNodes::Kind(node);
    // A table is shown by its current name (a rename keeps the node until
    // the rebuild).
    const QString database = m_main.CurrentDatabase();
    const QString name = TreeNodes::IsTable(kind) ? m_main.CurrentTable() : node->text(0);
    const QString shown = QString::number(int(kind)) + QLatin1Char('/') + database + QLatin1Char('/') + name;
    if (shown == m_definitionShown || name.isEmpty())
        return;
    m_definitionShown = shown;
    try {
        m_definition->Load(database, name, kind);
    } catch (...) {
        // Any failure clears the key, so the next call tries the load again, and the exception
        // goes on to the caller.
        m_definitionShown.clear();
        throw;
    }
}

// Closes every dataset of the previous table and empties the column caption and definition before
// the new table's DESC runs, so a failing Open leaves no stale data on show. The indexes are
// reread only when asked, and the definition only if its page is current.
void DatabaseTree::LoadStructure(bool indexes)
{
    TMySQLDataset &q1 = m_main.Q_1();
    const QString table = m_main.MainServer().QuoteIdentifier(m_main.CurrentTable());
    // Nothing of the previous table stays on show when a load fails.
    if (indexes && m_main.Q_Indizes().Active())
        m_main.Q_Indizes().Close();
    if (q1.Active())
        q1.Close();
    m_main.Control<TPanel>("L_Spalte")->SetCaption(QString());
    MakeTitle();
    m_definitionShown.clear();
    m_definition->Clear();
    q1.SetDatabaseName(m_main.CurrentDatabase());
    q1.SetSQL(QStringLiteral("DESC ") + table);
    q1.Open();
    if (indexes)
        openIndexes();
    loadDefinition();
}

// Unlike TabSheet3Show, sets the current database on Q_Indizes before the SHOW INDEX statement.
void DatabaseTree::openIndexes()
{
    TMySQLDataset &q = m_main.Q_Indizes();
    if (q.Active())
        q.Close();
    q.SetDatabaseName(m_main.CurrentDatabase());
    q.SetSQL(QStringLiteral("SHOW INDEX FROM ") + m_main.MainServer().QuoteIdentifier(m_main.CurrentTable()));
    q.Open();
}

void DatabaseTree::DB_TreeDblClick()
{
    const TreeControls f(m_main);
    if (f.DB_Tree->topLevelItemCount() == 0)
        return;
    m_main.Commands().Run(f.M_Inhalt); // the content command checks for a current table itself
}

void DatabaseTree::TabSheet1Show()
{
    if (!m_main.CurrentDatabase().isEmpty())
        MakeTableEdit();
}

// Opens in the database that the last tree click set (the Q_Indizes database
// is only ever set together with the current table).
void DatabaseTree::TabSheet3Show()
{
    // With no current table the index page keeps what it holds.
    if (m_main.CurrentTable().isEmpty())
        return;
    TMySQLDataset &q = m_main.Q_Indizes();
    if (q.Active())
        q.Close();
    q.SetSQL(QStringLiteral("SHOW INDEX FROM ") + m_main.MainServer().QuoteIdentifier(m_main.CurrentTable()));
    q.Open();
}

// The working window is shown for the duration of the scope while SHOW TABLE STATUS lists the
// current database's tables into Q_3.
void DatabaseTree::MakeTableEdit()
{
    WorkingWindowScope working(m_main.Working());
    TMySQLDataset &q3 = m_main.Q_3();
    q3.SetDatabaseName(m_main.CurrentDatabase());
    if (q3.Active())
        q3.Close();
    q3.SetSQL(QStringLiteral("SHOW TABLE STATUS"));
    q3.Open();
}

void DatabaseTree::M_AktualisierenClick()
{
    BaueListe();
    // What the pages show is read again too, as a click on the node does:
    // the structure, indexes and CREATE text of the selected table, the
    // table overview of the selected database.
    if (SelectedNode())
        DB_TreeClick();
    else
        ErmittleDB();
}

void DatabaseTree::M_AusklappenClick()
{
    m_main.Control<QTreeWidget>("DB_Tree")->expandAll();
}

void DatabaseTree::M_EinklappenClick()
{
    m_main.Control<QTreeWidget>("DB_Tree")->collapseAll();
}

// These copies take the caption as it is; an empty one puts empty text on the clipboard.
void DatabaseTree::CopyDatabaseName()
{
    copyText(m_main.CurrentDatabase());
}

void DatabaseTree::CopyTableName()
{
    copyText(m_main.CurrentTable());
}

void DatabaseTree::CopyColumn()
{
    copyText(m_main.CurrentColumn());
}

// The table name is preferred, then the database name; with neither the clipboard is left
// unchanged.
void DatabaseTree::CopyTreeSelection()
{
    if (!m_main.CurrentTable().isEmpty())
        copyText(m_main.CurrentTable());
    else if (!m_main.CurrentDatabase().isEmpty())
        copyText(m_main.CurrentDatabase());
}

// Connecting only sets the title to the program name and host, with a space and no " - "; the tree
// is built elsewhere. Disconnecting empties the tree and definition and hides both page areas.
void DatabaseTree::connectionChanged(bool connected)
{
    const TreeControls f(m_main);
    if (connected) {
        m_main.Window().setWindowTitle(QStringLiteral("Quarzel ") + m_main.MainServer().Host());
        return;
    }
    m_main.Window().setWindowTitle(QStringLiteral("Quarzel"));
    f.DB_Tree->clear();
    m_definitionShown.clear();
    m_definition->Clear();
    f.P_DBOpt->hide();
    f.DB_Rows->hide();
}
