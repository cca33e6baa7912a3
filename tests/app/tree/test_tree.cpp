// The database tree: building and rebuilding it, what a click loads, the
// status panels and the title, the structure grids and the connection events.
#include "mainwindow/MainWindowFixture.h"

#include "app/tree/StructureGrids.h"
#include "dataset/DataSetModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableView>

namespace {

// Collects the texts of a database node's children in tree order; a null node gives an empty list,
// since the loop tests db before childCount.
QStringList tableNames(QTreeWidgetItem *db)
{
    QStringList names;
    for (int i = 0; db && i < db->childCount(); ++i)
        names << db->child(i)->text(0);
    return names;
}

} // namespace

TEST_F(MainWindowTest, TheFirstBuildListsEveryDatabaseInServerOrderAndSelectsTheFirst)
{
    Connect();
    QStringList databases;
    // The server's own listing is the reference, so the test holds whatever other databases exist;
    // the tree must show the same names in the same order, one top-level node each.
    main->MainServer().GetDatabaseNames(databases);
    ASSERT_EQ(Tree()->topLevelItemCount(), databases.size());
    for (int i = 0; i < databases.size(); ++i)
        EXPECT_EQ(Tree()->topLevelItem(i)->text(0), databases[i]);
    // A database's tables are listed when it is first expanded.
    EXPECT_EQ(tableNames(Node(kDbA)), QStringList());
    Node(kDbA)->setExpanded(true);
    Node(kDbB)->setExpanded(true);
    EXPECT_EQ(tableNames(Node(kDbA)), (QStringList{"my table", "t1", "t2"}));
    EXPECT_EQ(tableNames(Node(kDbB)), QStringList{"b1"});

    // The first database is selected and handled as a click.
    EXPECT_EQ(Selected(), databases.first());
    EXPECT_EQ(main->CurrentDatabase(), databases.first());
    EXPECT_EQ(main->CurrentTable(), QString());
    // A database click shows the P_DBOpt page and hides DB_Rows; a table click, in the next test,
    // does the reverse.
    EXPECT_FALSE(Form().P_DBOpt->isHidden());
    EXPECT_TRUE(Form().DB_Rows->isHidden());
    const QString host = testServer().host;
    EXPECT_EQ(main->windowTitle(), "Quarzel - " + host + " - " + databases.first()); // no empty parts
}

TEST_F(MainWindowTest, ClickingATableShowsItsStructureAndIndexesAndTheCurrentColumn)
{
    Connect();
    // Clicking t1 loads its structure into Q_1, four records, one per column, and makes the first
    // record's "name   type" text the current column.
    Click(kDbA, "t1");
    EXPECT_EQ(main->CurrentDatabase(), kDbA);
    EXPECT_EQ(main->CurrentTable(), "t1");
    EXPECT_FALSE(Form().DB_Rows->isHidden());
    EXPECT_TRUE(Form().P_DBOpt->isHidden());
    EXPECT_EQ(main->Q_1().RecordCount(), 4);
    EXPECT_EQ(main->CurrentColumn(), "id   int(11)");
    EXPECT_EQ(main->windowTitle(), "Quarzel - " + testServer().host + " - " + kDbA + " - t1 - id   int(11)");
    // This is a lower bound, not an exact count of the index records.
    EXPECT_GE(main->Q_Indizes().RecordCount(), 3);

    // Moving in the structure grid moves the current column.
    Form().RowGrid->setCurrentIndex(Form().RowGrid->model()->index(2, 0));
    EXPECT_EQ(main->CurrentColumn(), "grp   int(11)");

    // Clicking a database empties table and column and closes the structure.
    Click(kDbB);
    EXPECT_EQ(main->CurrentDatabase(), kDbB);
    EXPECT_EQ(main->CurrentTable(), QString());
    EXPECT_EQ(main->CurrentColumn(), QString());
    // An inactive Q_1 shows the structure query was closed, not just hidden.
    EXPECT_FALSE(main->Q_1().Active());
    EXPECT_TRUE(Form().DB_Rows->isHidden());
    EXPECT_FALSE(Form().P_DBOpt->isHidden());
}

TEST_F(MainWindowTest, TheStructureLoadLogsDescAndThenShowIndexOnTop)
{
    Connect();
    Click(kDbA, "t1");
    // MonitorLines lists the newest line first, so index 0 is the last statement sent: DESC goes
    // out first and SHOW INDEX after it.
    const QStringList lines = MonitorLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "> SHOW INDEX FROM t1");
    EXPECT_EQ(lines[1], "> DESC t1");
}

// Names that need quoting go through the quoting function; the usual
// unquoted text would fail on the server.
TEST_F(MainWindowTest, ATableNameWithABlankIsQuotedAndItsStructureLoads)
{
    Connect();
    Click(kDbA, "my table");
    // Any prompt means the table name failed on the server; the joined messages are printed if so.
    EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join("; ").toStdString();
    // The name with a blank is wrapped in backticks in both statements.
    EXPECT_EQ(MonitorLines().value(0), "> SHOW INDEX FROM `my table`");
    EXPECT_EQ(MonitorLines().value(1), "> DESC `my table`");
    // The table has two columns, and its first column is named order, a reserved word, which is
    // why its column text starts with it.
    EXPECT_EQ(main->Q_1().RecordCount(), 2);
    EXPECT_EQ(main->CurrentColumn(), "order   int(11)");
}

TEST_F(MainWindowTest, ARefreshKeepsTheExpandedDatabaseAndSelectedTable)
{
    Connect();
    Node(kDbA)->setExpanded(true);
    Click(kDbA, "t2");
    // The monitor's line count before the refresh marks where the refresh's own statements begin.
    const int linesBefore = Monitor().LineCount();
    const QString columnBefore = main->CurrentColumn();

    // Triggering M_Aktualisieren rebuilds the tree, and the expanded node and the selection must
    // come back by name.
    Form().M_Aktualisieren->trigger();

    EXPECT_TRUE(Node(kDbA)->isExpanded());
    EXPECT_FALSE(Node(kDbB)->isExpanded());
    EXPECT_EQ(Selected(), kDbA + "/t2");
    EXPECT_EQ(main->CurrentTable(), "t2");
    EXPECT_EQ(main->CurrentColumn(), columnBefore);
    // The databases and the expanded one are listed again (the selected
    // table's pages are read again too, see the refresh test of the pages).
    const QStringList sent = MonitorLines().mid(0, Monitor().LineCount() - linesBefore);
    EXPECT_TRUE(sent.contains("> show databases")) << sent.join('\n').toStdString();
    EXPECT_TRUE(sent.contains("> show full tables from " + kDbA)) << sent.join('\n').toStdString();
    EXPECT_TRUE(main->Q_1().Active());
}

TEST_F(MainWindowTest, ATableDroppedByAnotherClientDisappearsOnRefreshAndNothingIsSelected)
{
    Connect();
    Click(kDbA, "t2");
    // The drop goes through the other connection, so the main window sees it only at the rebuild.
    execOrFail(other, {"DROP TABLE " + kDbA + ".t2"});
    main->BaueListe();
    EXPECT_EQ(tableNames(Node(kDbA)), (QStringList{"my table", "t1"}));
    // The t2 node no longer exists, so restoring the selection finds nothing and selects no node.
    EXPECT_EQ(Selected(), QString());
    // The panels keep what they showed: restoring is no click.
    EXPECT_EQ(main->CurrentTable(), "t2");
}

TEST_F(MainWindowTest, LaterRebuildsNeverSelectANodeThatWasNotSelected)
{
    Connect();
    // Only the first build selects a node; clearing the selection first checks that a later
    // BaueListe leaves it empty.
    Tree()->clearSelection();
    main->BaueListe();
    EXPECT_EQ(Selected(), QString());
}

TEST_F(MainWindowTest, TheProfileDatabaseRestrictsTheTreeToThatDatabase)
{
    // Connect is given kDbB as the profile's database, and the tree then holds just that one node.
    Connect(kDbB);
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0), kDbB);
    EXPECT_EQ(tableNames(Node(kDbB)), QStringList{"b1"});
    EXPECT_EQ(main->CurrentDatabase(), kDbB);
}

TEST_F(MainWindowTest, TwoDatabasesDifferingOnlyInCaseAreExpandedIndependently)
{
    // Two database names differing only in case can both exist only while lower_case_table_names
    // is 0, so on other servers the test is skipped.
    if (queryValue(other, "SELECT @@lower_case_table_names") != "0")
        GTEST_SKIP() << "the server folds database names";
    extraDatabases = {"qzmw_Case", "qzmw_case"};
    execOrFail(other, {"CREATE DATABASE qzmw_Case", "CREATE DATABASE qzmw_case",
                       "CREATE TABLE qzmw_Case.u (a INT)", "CREATE TABLE qzmw_case.l (a INT)"});
    Connect();
    Node("qzmw_Case")->setExpanded(true);
    // After the refresh only the node expanded before is expanded again, which fails if expansion
    // were matched without regard to case.
    Form().M_Aktualisieren->trigger();
    EXPECT_TRUE(Node("qzmw_Case")->isExpanded());
    EXPECT_FALSE(Node("qzmw_case")->isExpanded());

    Node("qzmw_Case")->setExpanded(false);
    Node("qzmw_case")->setExpanded(true);
    // The second round swaps the roles and also selects l, so the path "qzmw_case/l" must be
    // restored with its exact case too.
    Click("qzmw_case", "l");
    Form().M_Aktualisieren->trigger();
    EXPECT_FALSE(Node("qzmw_Case")->isExpanded());
    EXPECT_TRUE(Node("qzmw_case")->isExpanded());
    EXPECT_EQ(Selected(), "qzmw_case/l");
}

TEST_F(MainWindowTest, ExpandAllAndCollapseAll)
{
    Connect();
    // M_Ausklappen expands every database node and M_Einklappen collapses them again.
    Form().M_Ausklappen->trigger();
    EXPECT_TRUE(Node(kDbA)->isExpanded());
    EXPECT_TRUE(Node(kDbB)->isExpanded());
    Form().M_Einklappen->trigger();
    EXPECT_FALSE(Node(kDbA)->isExpanded());
    EXPECT_FALSE(Node(kDbB)->isExpanded());
}

TEST_F(MainWindowTest, TheTableOverviewLoadsWhenItsPageIsShownAndOnClicksWhileItIsActive)
{
    Connect();
    Click(kDbA);
    // Showing TabSheet1 is what runs SHOW TABLE STATUS into Q_3; kDbA has three tables, so three
    // records.
    Form().P_DBOpt->setCurrentWidget(Form().TabSheet1);
    EXPECT_TRUE(main->Q_3().Active());
    EXPECT_EQ(main->Q_3().RecordCount(), 3);
    EXPECT_EQ(MonitorLines().value(0), "> SHOW TABLE STATUS");
    auto *tables = Form().DB_Tables;
    // The five columns of the overview, in order.
    QStringList shown;
    // Columns are walked by visual position, each mapped to its logical column, and hidden ones
    // are skipped, so the list is what the user sees from left to right.
    for (int v = 0; v < tables->model()->columnCount(); ++v) {
        const int logical = tables->horizontalHeader()->logicalIndex(v);
        if (!tables->isColumnHidden(logical))
            shown << tables->model()
                         ->headerData(logical, Qt::Horizontal, DataSetModel::FieldNameRole)
                         .toString();
    }
    EXPECT_EQ(shown, (QStringList{"Name", "Engine", "Rows", "Auto_increment", "Comment"}));

    // With the overview page still shown, a click on another database reloads Q_3 for it: kDbB has
    // one table.
    Click(kDbB);
    EXPECT_EQ(main->Q_3().RecordCount(), 1);
    EXPECT_EQ(main->Q_3().DatabaseName(), kDbB);
}

TEST_F(MainWindowTest, WithShowDbPanelOffAClickOnADatabaseLeavesTheDatabasePageAsItWas)
{
    // SHOWDBPANEL in the ALLGEMEIN section is written as false before connecting.
    ASSERT_TRUE(shell.Context().settings.WriteBool(QStringLiteral("ALLGEMEIN"), QStringLiteral("SHOWDBPANEL"),
                                                   false));
    Connect();
    Click(kDbA, "t1");
    // The page is hidden by hand; a database click must leave it hidden, and once it is shown by
    // hand, a table click must leave it shown.
    Form().P_DBOpt->hide();
    Click(kDbA);
    EXPECT_TRUE(Form().P_DBOpt->isHidden());
    Form().P_DBOpt->show();
    Click(kDbA, "t1");
    EXPECT_FALSE(Form().P_DBOpt->isHidden());
}

TEST_F(MainWindowTest, KeyRowsTakeTheirFontsAndRowsTheMarkupColours)
{
    Connect();
    Click(kDbA, "t1");
    // The structure grid's delegate must be a TMarkupDelegate, whose Look gives the font and
    // background of a cell.
    auto *delegate = qobject_cast<TMarkupDelegate *>(Form().RowGrid->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QAbstractItemModel *rows = Form().RowGrid->model();
    MarkupSettings markup;
    markup.use = true;
    markup.color1 = 0x000000FF; // red (00BBGGRR)
    markup.color2 = 0x0000FF00; // green
    main->SetMarkup(markup);

    // id PRI, name UNI, grp MUL, note none.
    struct Expect
    {
        bool bold, underline, italic;
    };
    // Each entry gives bold, underline and italic for one key kind: PRI bold and underlined, UNI
    // italic, MUL bold, no key plain.
    const Expect expected[] = {
        {true, true, false}, {false, false, true}, {true, false, false}, {false, false, false}};
    for (int row = 0; row < 4; ++row) {
        const auto look = delegate->Look(rows->index(row, 1), false);
        EXPECT_EQ(look.bold, expected[row].bold) << row;
        EXPECT_EQ(look.underline, expected[row].underline) << row;
        EXPECT_EQ(look.italic, expected[row].italic) << row;
        ASSERT_TRUE(look.background.has_value());
        // Backgrounds alternate by row: even rows take color1 (red), odd rows color2 (green), e.g.
        // row 2 is red.
        EXPECT_EQ(*look.background, row % 2 ? QColor(Qt::green) : QColor(Qt::red)) << row;
    }
    EXPECT_FALSE(delegate->Look(rows->index(0, 0), true).background.has_value()); // selected or focused

    markup.use = false;
    main->SetMarkup(markup);
    // With markup off the background goes away but the key fonts stay, as row 0 (id) is still
    // bold.
    EXPECT_FALSE(delegate->Look(rows->index(1, 0), false).background.has_value());
    EXPECT_TRUE(delegate->Look(rows->index(0, 0), false).bold);

    auto *indexDelegate = qobject_cast<TMarkupDelegate *>(Form().IndexGrid->itemDelegate());
    QAbstractItemModel *indexes = Form().IndexGrid->model();
    // Finds the Key_name column by its field name rather than by position; -1 means it is missing
    // and the assert stops the test.
    const int keyName = [&] {
        for (int c = 0; c < indexes->columnCount(); ++c)
            if (indexes->headerData(c, Qt::Horizontal, DataSetModel::FieldNameRole) == "Key_name")
                return c;
        return -1;
    }();
    ASSERT_GE(keyName, 0);
    for (int row = 0; row < indexes->rowCount(); ++row) {
        // In the index grid exactly the PRIMARY records are bold and underlined.
        const bool primary = indexes->index(row, keyName).data().toString() == "PRIMARY";
        EXPECT_EQ(indexDelegate->Look(indexes->index(row, 0), false).bold, primary) << row;
        EXPECT_EQ(indexDelegate->Look(indexes->index(row, 0), false).underline, primary) << row;
    }
}

TEST_F(MainWindowTest, ShowingTheIndexPageReloadsTheIndexes)
{
    Connect();
    Click(kDbA, "t1");
    // The index is added by the other connection after the click, so only a reload can show it.
    execOrFail(other, {"CREATE INDEX note_idx ON " + kDbA + ".t1 (note(5))"});
    const qint64 before = main->Q_Indizes().RecordCount();
    // Showing TabSheet3 reloads the indexes: the new one-column index adds one record, and SHOW
    // INDEX is again the newest monitor line.
    Form().DB_Rows->setCurrentWidget(Form().TabSheet3);
    EXPECT_EQ(main->Q_Indizes().RecordCount(), before + 1);
    EXPECT_EQ(MonitorLines().value(0), "> SHOW INDEX FROM t1");
}

TEST_F(MainWindowTest, AStructureErrorIsReportedAndThePanelsKeepTheNames)
{
    Connect();
    // Asking for the t2 node lists kDbA first, so t2 is in the tree when the click happens.
    Node(kDbA, "t2"); // listed before the other client drops it
    execOrFail(other, {"DROP TABLE " + kDbA + ".t2"});
    Click(kDbA, "t2");
    // Exactly one prompt is raised, its text starting with the server's error number and " - ".
    ASSERT_EQ(shell.prompts.messages().size(), 1);
    EXPECT_TRUE(shell.prompts.messages().first().startsWith("1146 - "))
        << shell.prompts.messages().first().toStdString();
    EXPECT_EQ(main->CurrentTable(), "t2");
    // The name stays in the panels while the index query is left inactive.
    EXPECT_FALSE(main->Q_Indizes().Active());
}

TEST_F(MainWindowTest, CopyCommandsPutTheNamesOnTheClipboard)
{
    Connect();
    Click(kDbA, "t1");
    QClipboard *clipboard = QApplication::clipboard();
    // Copytoclipboard3, 4 and 5 copy the database, the table and the current column.
    Popups().Copytoclipboard3->trigger();
    EXPECT_EQ(clipboard->text(), kDbA);
    Popups().Copytoclipboard4->trigger();
    EXPECT_EQ(clipboard->text(), "t1");
    Popups().Copytoclipboard5->trigger();
    EXPECT_EQ(clipboard->text(), "id   int(11)");
    // Clearing first makes the next check see Copytoclipboard1's own copy, since it yields the
    // same column text as Copytoclipboard5.
    clipboard->clear();
    Popups().Copytoclipboard1->trigger(); // the structure popup's copy item
    EXPECT_EQ(clipboard->text(), "id   int(11)");
    // N5831 copies the selected node's name: the table while t1 is selected, the database after a
    // database click.
    Popups().N5831->trigger();
    EXPECT_EQ(clipboard->text(), "t1");
    Click(kDbB);
    Popups().N5831->trigger();
    EXPECT_EQ(clipboard->text(), kDbB);
}

TEST_F(MainWindowTest, DisconnectingEmptiesTheTreeHidesBothPagesAndDisablesTheMenus)
{
    Connect();
    Click(kDbA, "t1");
    // left(11) is the title's fixed prefix with " - " (10 characters) plus the host's first
    // character.
    EXPECT_EQ(main->windowTitle().left(11), "Quarzel - " + testServer().host.left(1));
    // Closing the main server connection alone empties the tree, resets the title and disables the
    // menus.
    main->MainServer().Close();
    EXPECT_EQ(main->windowTitle(), "Quarzel");
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(Form().P_DBOpt->isHidden());
    EXPECT_TRUE(Form().DB_Rows->isHidden());
    EXPECT_EQ(main->CurrentTable(), "t1"); // the panels keep their texts
    // Each menu listed here must be disabled, while Server1 and Hilfe1 stay enabled.
    for (QMenu *menu :
         {Form().Ansicht1, Form().Administration1, Form().Datenbank1, Form().Tabelle1, Form().Spalte1})
        EXPECT_FALSE(menu->menuAction()->isEnabled()) << menu->objectName().toStdString();
    EXPECT_TRUE(Form().Server1->menuAction()->isEnabled());
    EXPECT_TRUE(Form().Hilfe1->menuAction()->isEnabled());

    // Reopening the connection enables the menus again.
    main->MainServer().Open();
    EXPECT_EQ(main->windowTitle(), "Quarzel " + testServer().host);
    EXPECT_TRUE(Form().Tabelle1->menuAction()->isEnabled());
}
