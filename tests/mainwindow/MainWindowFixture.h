/*
 * Builds a main window on the test server for each test. A second connection, the "other client",
 * drops and recreates the fixture databases, and the shipped language file is copied next to the
 * program. The window's named controls and actions are gathered into MainForm once the window
 * exists. Connect opens the main window's own connection and fills the tree, and Node and Click
 * work on that tree. TearDown closes the main connection and then drops the fixture and any extra
 * databases.
 */
#pragma once

// The main window connected to the test server, with a fixture of databases
// that a second connection (the "other client") creates and drops. The main
// window is made but not shown, so the start-up sequence (profile window)
// does not run; tests connect the way the connection commands do.
#include "mainwindow/ShellFixture.h"

#include "access/ServerFixture.h"
#include "app/monitor/SqlMonitor.h"
#include "app/tree/DatabaseTree.h"
#include "shell/CommandRegistry.h"
#include "shell/MainPopups.h"
#include "shell/MenuCommands.h"
#include "shell/TPanel.h"
#include "support/TestServer.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

// The main window's controls by name (the generated form header belongs to
// the application library).
// clang-format off
#define QZ_FORM_WIDGETS(X) \
    X(QTreeWidget, DB_Tree) \
    X(QTabWidget, DB_Rows) \
    X(QTabWidget, P_DBOpt) \
    X(QWidget, TabSheet1) \
    X(QWidget, TabSheet3) \
    X(QTableView, DB_Tables) \
    X(QTableView, RowGrid) \
    X(QTableView, IndexGrid) \
    X(QPlainTextEdit, M_Monitor) \
    X(TPanel, P_Query) \
    X(TPanel, P_Monitor) \
    X(QLabel, Label2) \
    X(QMenu, Server1) \
    X(QMenu, Verbinden1) \
    X(QMenu, Ansicht1) \
    X(QMenu, Administration1) \
    X(QMenu, Datenbank1) \
    X(QMenu, Tabelle1) \
    X(QMenu, Spalte1) \
    X(QMenu, Hilfe1) \
    X(QMenu, M_Typ) \
    X(QMenu, M_Schluessel) \
    X(QMenu, M_InAndereDB) \
    X(QMenu, M_SingleTyp) \
    X(QMenu, M_Auto) \
    X(QToolButton, TaskButton2) \
    X(QToolButton, TaskButton3) \
    X(QToolButton, TaskButton4) \
    X(QToolButton, TaskButton5) \
    X(QToolButton, TaskButton6) \
    X(QToolButton, TaskButton7) \
    X(QToolButton, TaskButton8) \
    X(QToolButton, TaskButton9) \
    X(QToolButton, TaskButton10)
// clang-format on
// clang-format off
#define QZ_FORM_ACTIONS(X) \
    X(M_Aktualisieren) \
    X(M_Ausklappen) \
    X(M_Einklappen) \
    X(M_Summary) \
    X(M_Query) \
    X(Inhalt1) \
    X(M_SysInfo) \
    X(M_Sysvar) \
    X(M_A5) \
    X(M_NeueDB) \
    X(M_SQL) \
    X(M_QueryBuilder) \
    X(M_Profile) \
    X(M_Rechte) \
    X(M_TabNeu) \
    X(M_TabLoeschen) \
    X(M_TabLeeren) \
    X(M_DruckStrukt) \
    X(M_TabUmbenennen) \
    X(M_TabKopieren) \
    X(M_StruktKopieren) \
    X(M_TabStruktExport) \
    X(M_Inhalt) \
    X(M_Import) \
    X(M_TabOpt) \
    X(M_Repair) \
    X(M_TabSpalteNeu) \
    X(M_SpalteLoeschen) \
    X(M_SpalteAendern) \
    X(M_SpalteRename)
// clang-format on

struct MainForm
{
// Each entry in the list becomes a pointer member that starts as null. The same lists drive Find,
// so one added entry gives both the member and its lookup.
#define QZ_WIDGET_MEMBER(T, n) T *n = nullptr;
#define QZ_ACTION_MEMBER(n) QAction *n = nullptr;
    QZ_FORM_WIDGETS(QZ_WIDGET_MEMBER)
    QZ_FORM_ACTIONS(QZ_ACTION_MEMBER)
#undef QZ_WIDGET_MEMBER
#undef QZ_ACTION_MEMBER

    void Find(const QObject &window)
    {
// The member name is stringized and used as the object name, so every listed name must match an
// object name in the window.
#define QZ_FIND_WIDGET(T, n) n = Child<T>(window, #n);
#define QZ_FIND_ACTION(n) n = Child<QAction>(window, #n);
        QZ_FORM_WIDGETS(QZ_FIND_WIDGET)
        QZ_FORM_ACTIONS(QZ_FIND_ACTION)
#undef QZ_FIND_WIDGET
#undef QZ_FIND_ACTION
    }
};

class MainWindowTest : public ::testing::Test
{
protected:
    // The fixture databases: a and b with a few tables.
    static inline const QString kDbA = QStringLiteral("qzmw_a");
    static inline const QString kDbB = QStringLiteral("qzmw_b");

    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        // The shipped texts, so messages can be compared with GetText.
        const QString shipped =
            QString::fromLocal8Bit(qgetenv("QUARZEL_SOURCE_DIR")) + QStringLiteral("/share/lan.ini");
        // QFile::copy does not overwrite an existing file, so any old copy is removed first.
        const QString here = shell.Context().paths.ProgramFile(QStringLiteral("lan.ini"));
        QFile::remove(here);
        ASSERT_TRUE(QFile::copy(shipped, here)) << shipped.toStdString();

        configureForTestServer(other);
        other.Open();
        // Dropping first clears databases left by an earlier run that stopped early, which would
        // otherwise make CREATE DATABASE fail.
        DropFixture();
        // t1 carries a primary key, a unique column and a second index. `my table` needs
        // backquotes for its name and for its column `order`.
        execOrFail(other, {"CREATE DATABASE " + kDbA, "CREATE DATABASE " + kDbB,
                           "CREATE TABLE " + kDbA +
                               ".t1 (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                               "name VARCHAR(20) UNIQUE, grp INT, note TEXT, KEY grp_idx (grp))",
                           "CREATE TABLE " + kDbA + ".t2 (x INT)",
                           "CREATE TABLE " + kDbA + ".`my table` (`order` INT PRIMARY KEY, v CHAR(3))",
                           "CREATE TABLE " + kDbB + ".b1 (y INT)"});
        // The window is started only after the fixture exists. Find runs after Start because it
        // searches the window's children.
        main = &shell.Start();
        form.Find(*main);
    }

    void TearDown() override
    {
        // main stays null when SetUp returned early, so both the pointer and the connection are
        // checked.
        if (main && main->MainServer().Connected())
            main->MainServer().Close();
        if (other.Connected())
            DropFixture();
    }

    void DropFixture()
    {
        execOrFail(other, {"DROP DATABASE IF EXISTS " + kDbA, "DROP DATABASE IF EXISTS " + kDbB});
        // These names are added by the tests for databases they create themselves; they are quoted
        // as they stand.
        for (const QString &db : extraDatabases)
            execOrFail(other, {"DROP DATABASE IF EXISTS `" + db + "`"});
    }

    // Connects the main window as the connection sequence does.
    void Connect(const QString &profileDatabase = {})
    {
        TMySQLServer &server = main->MainServer();
        configureForTestServer(server);
        // The profile database is set before Open, and the tree is built by BaueListe only after
        // the buttons are enabled.
        main->SetProfileDatabase(profileDatabase);
        server.Open();
        Form().DB_Rows->hide();
        Form().P_DBOpt->show();
        main->EnableButtons();
        main->BaueListe();
    }

    MainForm &Form() { return form; }
    QTreeWidget *Tree() { return Form().DB_Tree; }
    DatabaseTree &TreeFeature() { return *main->Feature<DatabaseTree>(); }
    MenuCommands &Menus() { return *main->Feature<MenuCommands>(); }
    SqlMonitor &Monitor() { return *main->Feature<SqlMonitor>(); }
    MainPopups &Popups() { return main->Popups(); }

    // Finds a database node by its text, or, when a table is given, the child with that text.
    // Returns nullptr when either is missing.
    QTreeWidgetItem *Node(const QString &database, const QString &table = {})
    {
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *db = Tree()->topLevelItem(i);
            if (db->text(0) != database)
                continue;
            if (table.isEmpty())
                return db;
            // Filling the children is needed here because an unexpanded node has no table children
            // to search.
            TreeFeature().ListObjects(db); // as the first expansion does
            for (int j = 0; j < db->childCount(); ++j)
                if (db->child(j)->text(0) == table)
                    return db->child(j);
        }
        return nullptr;
    }

    // A click on a node: it becomes the selected node, then the click handler runs.
    void Click(QTreeWidgetItem *node)
    {
        ASSERT_NE(node, nullptr);
        Tree()->setCurrentItem(node);
        // No real mouse event occurs, so the current item is set first and the click signal is
        // emitted directly, so the handler sees the node as current.
        emit Tree()->itemClicked(node, 0);
    }
    void Click(const QString &database, const QString &table = {}) { Click(Node(database, table)); }

    QStringList MonitorLines() { return Form().M_Monitor->toPlainText().split(QLatin1Char('\n')); }
    QString Selected()
    {
        const QList<QTreeWidgetItem *> s = Tree()->selectedItems();
        if (s.isEmpty())
            return QString();
        // Returns "database/table" for a child node, the database alone for a top-level node, and
        // an empty string when nothing is selected. Only the first selected item counts.
        return s.first()->parent() ? s.first()->parent()->text(0) + "/" + s.first()->text(0)
                                   : s.first()->text(0);
    }

    ShellTest shell;
    TFMain *main = nullptr;
    MainForm form;
    // A separate connection, so fixture changes and checks do not go through the main window's
    // server.
    TMySQLServer other; // the other client
    QStringList extraDatabases;
};
