// Browsing the tree as a daily user does: the statements it costs, views,
// routines, triggers and events, the keyboard, the filter box, the CREATE
// page, the grids' widths, the grouped index list and failed loads.
#include "mainwindow/MainWindowFixture.h"

#include "app/tree/DefinitionPage.h"
#include "app/tree/StructureGrids.h"
#include "app/tree/TreeListing.h"
#include "dataset/DataSetModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// The statements the main connection has sent, by the server's own count.
int questions(TMySQLServer &server)
{
    // Reads the session's Questions counter; the row comes back as name|value, so section 1 is the
    // count, and a missing row yields 0.
    return allRows(server, "SHOW SESSION STATUS LIKE 'Questions'").value(0).section('|', 1).toInt();
}

// Gives each child as name:kind, kind being the number TreeNodes::Kind returns, so one comparison
// checks both order and node kind.
QStringList children(QTreeWidgetItem *db)
{
    QStringList names;
    for (int i = 0; db && i < db->childCount(); ++i)
        names << db->child(i)->text(0) + ":" + QString::number(int(TreeNodes::Kind(db->child(i))));
    return names;
}

// Sends a single key event straight to the widget with the repeat flag as given, so auto-repeated
// presses and releases can be produced.
void sendKey(QWidget *w, QEvent::Type type, int key, bool repeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST_F(MainWindowTest, ConnectingToAServerWithFiveHundredDatabasesSendsAHandfulOfStatements)
{
    QStringList create;
    // arg(i, 3, 10, '0') pads to three digits, so 7 gives qzmw_many_007.
    for (int i = 0; i < 500; ++i) {
        extraDatabases << QStringLiteral("qzmw_many_%1").arg(i, 3, 10, QLatin1Char('0'));
        create << "CREATE DATABASE " + extraDatabases.last();
    }
    execOrFail(other, create);

    Connect();
    // The 500 new databases plus kDbA and kDbB give at least 502 nodes.
    EXPECT_GE(Tree()->topLevelItemCount(), 502);
    // What the monitor shows is what the tree sent: the database listing.
    EXPECT_EQ(MonitorLines(), QStringList{"> show databases"});
    // The server's count also catches statements the monitor does not show; a limit of 8 rules out
    // one statement per database, which would be over 500.
    const int atConnect = questions(main->MainServer());
    EXPECT_LE(atConnect, 8) << "statements at connect";

    // A click on a table costs its structure and indexes, nothing per database.
    Node(kDbA, "t1"); // listed, as an expansion does
    // The counter is read after kDbA is listed, so only the click's statements fall in the
    // difference, at most 4.
    const int before = questions(main->MainServer());
    Click(kDbA, "t1");
    EXPECT_LE(questions(main->MainServer()) - before, 4);
    EXPECT_EQ(MonitorLines().mid(0, 2), (QStringList{"> SHOW INDEX FROM t1", "> DESC t1"}));
}

TEST_F(MainWindowTest, ADatabaseListsItsObjectsOnItsFirstExpansionWithViewsRoutinesTriggersAndEvents)
{
    execOrFail(other,
               {"CREATE VIEW " + kDbA + ".v1 AS SELECT id FROM " + kDbA + ".t1",
                "CREATE PROCEDURE " + kDbA + ".p1() SELECT 1",
                "CREATE FUNCTION " + kDbA + ".f1() RETURNS INT RETURN 1",
                "CREATE TRIGGER " + kDbA + ".tr1 BEFORE INSERT ON " + kDbA + ".t2 FOR EACH ROW SET @x = 1",
                "CREATE EVENT " + kDbA + ".e1 ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1"});
    Connect();
    QTreeWidgetItem *db = Node(kDbA);
    EXPECT_EQ(db->childCount(), 0); // not listed before it is expanded
    const int lines = MonitorLines().size();
    db->setExpanded(true);
    // The expected kinds are 1 table, 2 view, 3 procedure, 4 function, 5 trigger and 6 event, with
    // the tables first.
    EXPECT_EQ(children(db),
              (QStringList{"my table:1", "t1:1", "t2:1", "v1:2", "p1:3", "f1:4", "tr1:5", "e1:6"}));
    // Two statements list objects of every kind, and collapsing and expanding again sends nothing
    // more.
    EXPECT_EQ(MonitorLines().size(), lines + 2);
    db->setExpanded(false);
    db->setExpanded(true);
    EXPECT_EQ(MonitorLines().size(), lines + 2); // listed once

    // Routines, triggers and events are no tables: a click shows their
    // definition only; views are tables to the commands.
    const struct
    {
        const char *node;
        QString table;
        const char *definition;
        bool tablePages;
    } cases[] = {
        {"v1", "v1", "VIEW `v1` AS select", true},
        {"p1", "", "PROCEDURE `p1`()", false},
        {"f1", "", "FUNCTION `f1`() RETURNS int", false},
        {"tr1", "", "tr1 BEFORE INSERT ON", false},
        {"e1", "", "EVENT `e1` ON SCHEDULE EVERY 1 DAY", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.node);
        Click(kDbA, c.node);
        // TabSheetCreate is shown after each click so the definition of that node is read.
        Form().DB_Rows->setCurrentWidget(Child<QWidget>(*main, "TabSheetCreate"));
        EXPECT_EQ(main->CurrentDatabase(), kDbA);
        EXPECT_EQ(main->CurrentTable(), c.table);
        EXPECT_FALSE(Form().DB_Rows->isHidden());
        EXPECT_EQ(Form().DB_Rows->isTabVisible(Form().DB_Rows->indexOf(Form().TabSheet3)), c.tablePages);
        EXPECT_TRUE(TreeFeature().Definition().Text().contains(c.definition))
            << TreeFeature().Definition().Text().toStdString();
    }
}

TEST_F(MainWindowTest, TheCreatePageShowsTheServersTextOnlyWhileItIsShownAndCopiesIt)
{
    Connect();
    Click(kDbA, "t1");
    // Nothing is read for the CREATE page until it is shown.
    EXPECT_FALSE(MonitorLines().join('\n').contains("show create"));
    Form().DB_Rows->setCurrentWidget(Child<QWidget>(*main, "TabSheetCreate"));
    // The expected text comes from the other connection; section 1 of the row is the CREATE
    // statement after the table name.
    const QString expected = allRows(other, "SHOW CREATE TABLE " + kDbA + ".t1").value(0).section('|', 1);
    EXPECT_EQ(TreeFeature().Definition().Text(), expected);
    EXPECT_EQ(MonitorLines().value(0), "> show create table " + kDbA + ".t1");

    // B_CopyCreate puts the shown text on the clipboard unchanged.
    Child<QPushButton>(*main, "B_CopyCreate")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    // While the page is shown, the next table's text follows the click.
    Click(kDbA, "my table");
    EXPECT_TRUE(TreeFeature().Definition().Text().startsWith("CREATE TABLE `my table`"));
}

TEST_F(MainWindowTest, TheTreeFollowsTheKeyboardAndLoadsOnlyWhenTheKeyIsReleased)
{
    Connect();
    QTreeWidgetItem *db = Node(kDbA);
    db->setExpanded(true);
    // The database node is selected; Key_Down moves to its first child, my table, and loads it,
    // DESC being the second newest line.
    Click(kDbA);
    QTest::keyClick(Tree(), Qt::Key_Down);
    EXPECT_EQ(main->CurrentTable(), "my table");
    EXPECT_EQ(MonitorLines().value(1), "> DESC `my table`");

    // A held key moves the selection without loading; the release loads.
    sendKey(Tree(), QEvent::KeyPress, Qt::Key_Down, false);
    // The first press moves to t1; the release flagged as repeated loads nothing, and the repeated
    // press moves on to t2, still without loading.
    sendKey(Tree(), QEvent::KeyRelease, Qt::Key_Down, true);
    sendKey(Tree(), QEvent::KeyPress, Qt::Key_Down, true);
    EXPECT_EQ(Selected(), kDbA + "/t2");
    EXPECT_EQ(main->CurrentTable(), "my table");
    // Only the release without the repeat flag loads: t2 with its one column, and DESC t1 was
    // never sent.
    sendKey(Tree(), QEvent::KeyRelease, Qt::Key_Down, false);
    EXPECT_EQ(main->CurrentTable(), "t2");
    EXPECT_EQ(main->Q_1().RecordCount(), 1);
    const QString log = MonitorLines().join('\n');
    EXPECT_FALSE(log.contains("DESC t1"));

    // Type-ahead and Home move like clicks too.
    QTest::keyClicks(Tree(), "t1");
    EXPECT_EQ(main->CurrentTable(), "t1");
    QTest::keyClick(Tree(), Qt::Key_Home);
    EXPECT_EQ(main->CurrentDatabase(), Tree()->topLevelItem(0)->text(0));
    EXPECT_EQ(main->CurrentTable(), QString());

    // Selecting by the program (a rebuild) is no click.
    const int lines = MonitorLines().size();
    // Setting the current item in code sends nothing, so the monitor's size is unchanged.
    Tree()->setCurrentItem(Node(kDbA, "t2"));
    EXPECT_EQ(MonitorLines().size(), lines);
}

TEST_F(MainWindowTest, TheFilterBoxNarrowsDatabasesAndTablesAsOneTypes)
{
    Connect();
    // Both databases are listed first so their table nodes exist and can be filtered.
    Node(kDbA, "t1"); // listed
    Node(kDbB, "b1");
    auto *filter = Child<QLineEdit>(*main, "E_TreeFilter");
    // Each case gives the text and whether kDbA, t1, t2, kDbB and b1 stay visible: "T1" finds t1
    // regardless of case and keeps its database, a database match keeps all its tables, and empty
    // text shows all.
    const struct
    {
        const char *text;
        bool a, t1, t2, b, b1;
    } cases[] = {
        {"T1", true, true, false, false, false},
        {"qzmw_b", false, false, false, true, true},
        {"nothing", false, false, false, false, false},
        {"", true, true, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        filter->setText(c.text);
        EXPECT_EQ(!Node(kDbA)->isHidden(), c.a);
        EXPECT_EQ(!Node(kDbA, "t1")->isHidden(), c.t1);
        EXPECT_EQ(!Node(kDbA, "t2")->isHidden(), c.t2);
        EXPECT_EQ(!Node(kDbB)->isHidden(), c.b);
        EXPECT_EQ(!Node(kDbB, "b1")->isHidden(), c.b1);
    }
    // A rebuild keeps the filter.
    filter->setText("t2");
    main->BaueListe();
    EXPECT_TRUE(Node(kDbB)->isHidden());
}

TEST_F(MainWindowTest, TheFilterBoxFindsTablesOfDatabasesNotListedYetInOneStatement)
{
    // qzmw_2024 is never expanded before the search, so its tables are found only by the filter.
    extraDatabases << "qzmw_2024";
    execOrFail(other,
               {"CREATE DATABASE qzmw_2024", "CREATE TABLE qzmw_2024.sales (id INT)",
                "CREATE TABLE qzmw_2024.Sales_Archive (id INT)", "CREATE TABLE qzmw_2024.other (id INT)",
                "CREATE TABLE " + kDbB + ".`sa%les` (id INT)"});
    Connect();
    auto *filter = Child<QLineEdit>(*main, "E_TreeFilter");
    // Counts monitor lines beginning with "> ", the statements sent.
    const auto statements = [this] { return int(MonitorLines().filter(QRegularExpression("^> ")).size()); };
    // Gives a database's visible children sorted without regard to case, or "(hidden)" if the node
    // is absent or hidden.
    const auto shown = [this](const QString &database) {
        QStringList names;
        QTreeWidgetItem *db = nullptr;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            if (Tree()->topLevelItem(i)->text(0) == database)
                db = Tree()->topLevelItem(i);
        if (!db || db->isHidden())
            return QStringList{"(hidden)"};
        for (int j = 0; j < db->childCount(); ++j)
            if (!db->child(j)->isHidden())
                names << db->child(j)->text(0);
        names.sort(Qt::CaseInsensitive);
        return names;
    };
    const struct
    {
        const char *text;
        QStringList in2024, inB;
    } cases[] = {
        {"SALES", {"sales", "Sales_Archive"}, {"(hidden)"}},
        {"a%l", {"(hidden)"}, {"sa%les"}}, // LIKE's signs are matched as typed
        {"nothing", {"(hidden)"}, {"(hidden)"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const int before = statements();
        filter->setText(c.text);
        // The search runs when the user pauses typing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return statements() > before; }, 3000));
        // The extra 50 ms lets a second statement appear if one were sent, so exactly one
        // statement per text is checked.
        QTest::qWait(50);
        EXPECT_EQ(statements(), before + 1) << MonitorLines().join('\n').toStdString();
        // That one statement reads information_schema.TABLES, covering every database at once.
        EXPECT_TRUE(MonitorLines().value(0).contains("information_schema.TABLES"));
        EXPECT_EQ(shown("qzmw_2024"), c.in2024);
        EXPECT_EQ(shown(kDbB), c.inB);
    }
    // No database was listed for it: expanding one by hand lists it whole,
    // and an empty filter takes the found tables away again.
    filter->setText("sales");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown("qzmw_2024").size() == 2; }, 3000));
    // No show full tables was sent, so no database was listed for the search.
    EXPECT_FALSE(MonitorLines().join('\n').contains("show full tables"));
    filter->clear();
    EXPECT_EQ(shown("qzmw_2024"), QStringList{});
    // Expanding by hand then lists all three tables of qzmw_2024.
    Node("qzmw_2024")->setExpanded(true);
    EXPECT_EQ(shown("qzmw_2024"), (QStringList{"other", "sales", "Sales_Archive"}));
}

TEST_F(MainWindowTest, AFailedLoadLeavesTheGridsAndPanelsEmpty)
{
    Connect();
    Click(kDbA, "t1");
    // The CREATE page is shown and filled for t1 first, so the last check proves it was emptied.
    Form().DB_Rows->setCurrentWidget(Child<QWidget>(*main, "TabSheetCreate"));
    ASSERT_FALSE(TreeFeature().Definition().Text().isEmpty());
    // t2 is listed before the drop so it can still be clicked.
    Node(kDbA, "t2");
    execOrFail(other, {"DROP TABLE " + kDbA + ".t2"});
    Click(kDbA, "t2");
    EXPECT_EQ(shell.prompts.messages().size(), 1);
    EXPECT_EQ(main->CurrentTable(), "t2");
    EXPECT_EQ(main->CurrentColumn(), QString());
    // After the failed load both grids have no rows, the column is empty and so is the definition,
    // while the table name stays.
    EXPECT_EQ(Form().RowGrid->model()->rowCount(), 0);
    EXPECT_EQ(Form().IndexGrid->model()->rowCount(), 0);
    EXPECT_EQ(TreeFeature().Definition().Text(), QString());
}

TEST_F(MainWindowTest, GridColumnsFitTheirHeadingsAndValuesAndStayResizable)
{
    // The long column name and VARCHAR(255) make both a wide heading and a wide value.
    execOrFail(other,
               {"ALTER TABLE " + kDbA + ".t1 ADD a_long_column_name_for_width VARCHAR(255) DEFAULT 'x'"});
    Connect();
    Click(kDbA, "t1");
    for (QTableView *grid : {Form().RowGrid, Form().IndexGrid}) {
        QHeaderView *header = grid->horizontalHeader();
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            // Hidden columns and the last visual column, which stretches, are skipped.
            if (grid->isColumnHidden(c) || header->visualIndex(c) == header->count() - 1)
                continue; // the last column stretches
            SCOPED_TRACE(grid->objectName().toStdString() + " column " + std::to_string(c));
            // Each other column must be at least as wide as its heading's hint and its content's
            // hint, each capped at 360: a hint of 500 needs only 360.
            EXPECT_GE(header->sectionSize(c), std::min(header->sectionSizeHint(c), 360));
            EXPECT_GE(header->sectionSize(c),
                      std::min(static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c), 360));
        }
        // The first column's resize mode stays Interactive, so it can still be dragged.
        EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
    }
}

TEST_F(MainWindowTest, TheIndexPageCanListOneRowPerIndexWithItsColumnsInOrder)
{
    // A second index on two columns, the second a five-character prefix of name.
    execOrFail(other, {"CREATE INDEX two ON " + kDbA + ".t1 (grp, name(5))"});
    Connect();
    Click(kDbA, "t1");
    auto *grouped = Child<QCheckBox>(*main, "CB_IndexGroup");
    auto *list = Child<QTreeWidget>(*main, "IndexGroupGrid");
    // Checking CB_IndexGroup swaps the index grid for IndexGroupGrid.
    grouped->setChecked(true);
    EXPECT_FALSE(list->isHidden());
    EXPECT_TRUE(Form().IndexGrid->isHidden());
    QStringList rows;
    // Each row joins columns 0, 1 and 3 of an entry; the index two lists both its columns in key
    // order, name with its prefix length.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1) + " " +
                    list->topLevelItem(i)->text(3);
    EXPECT_EQ(rows, (QStringList{"PRIMARY 0 id", "name 0 name", "grp_idx 1 grp", "two 1 grp, name(5)"}));

    // Choosing an index makes it the current index row for the key commands.
    list->setCurrentItem(list->topLevelItem(3));
    EXPECT_EQ(main->Q_Indizes().FieldByName("Key_name")->AsString(), "two");
    // The grouped choice is saved as INDEXGROUPED in the VIEW section.
    EXPECT_TRUE(shell.Context().settings.ReadBool("VIEW", "INDEXGROUPED", false));

    // The list follows the next table.
    Click(kDbA, "t2");
    // After clicking t2, which has no index, the list is empty.
    EXPECT_EQ(list->topLevelItemCount(), 0);
    grouped->setChecked(false);
    EXPECT_TRUE(list->isHidden());
}

// F5 reads again what the pages show: a column and an index another client
// added appear in the structure and index grids and on the CREATE page
// without clicking the table again.
TEST_F(MainWindowTest, RefreshReadsTheSelectedTablesPagesAgain)
{
    Connect();
    Click(kDbA, "t2");
    Form().DB_Rows->setCurrentWidget(Child<QWidget>(*main, "TabSheetCreate"));
    // Reads column 0 of each structure row, the column names.
    const auto shownColumns = [&] {
        QStringList names;
        const QAbstractItemModel *m = Form().RowGrid->model();
        for (int row = 0; row < m->rowCount(); ++row)
            names << m->index(row, 0).data().toString();
        return names;
    };
    const auto shownIndexRows = [&] { return Form().IndexGrid->model()->rowCount(); };
    // t2 starts with the one column x and no index.
    EXPECT_EQ(shownColumns(), QStringList{"x"});
    EXPECT_EQ(shownIndexRows(), 0);
    // The other connection adds a column and an index on it, which the main window cannot know of
    // until the refresh.
    execOrFail(other, {"ALTER TABLE " + kDbA + ".t2 ADD added INT, ADD KEY added_idx (added)"});
    Form().M_Aktualisieren->trigger();
    EXPECT_EQ(Selected(), kDbA + "/t2");
    EXPECT_EQ(shownColumns(), QStringList({"x", "added"}));
    // The refresh reads the pages again: the new column, one index row and the updated CREATE
    // text.
    EXPECT_EQ(shownIndexRows(), 1);
    EXPECT_EQ(TreeFeature().Definition().Text(),
              allRows(other, "SHOW CREATE TABLE " + kDbA + ".t2").value(0).section('|', 1));
}
