// The commands on a whole table: drop, empty, rename, copy (here and into
// another database), optimize, repair and the table type.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "data/TFDaten.h"
#include "schema/dialogs/SchemaDialogs.h"
#include "schema/operations/TableOperations.h"
#include "shell/TFArbeite.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Fixture for the table commands: it seeds kDbA's t1 with two rows and t2 with three, then
// connects the main window. Commands go through the window's menu items and scripted dialog
// answers, while the server-side checks read through the second connection other, so they judge
// the server's state and not the window's list.
class TableOperationsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A fatal failure in the base setup stops here, before the inserts and the connection are
        // tried.
        if (HasFatalFailure())
            return;
        // Later checks rely on these counts: t2's "3" shows that a cancelled or refused command
        // left it alone, and t1's two rows reappear in its copies.
        execOrFail(other,
                   {"INSERT INTO " + kDbA + ".t1 (name, grp, note) VALUES ('a', 1, 'x'), ('b', 2, NULL)",
                    "INSERT INTO " + kDbA + ".t2 VALUES (1), (2), (3)"});
        Connect();
    }

    TableOperations &Commands() { return *main->Feature<TableOperations>(); }
    // Run returns false when the item has no built command, so ASSERT_TRUE(Run(...)) also checks
    // that the command exists. Dialog answers are queued beforehand because the command opens its
    // dialogs while Run is still running.
    bool Run(const char *item) { return main->Commands().Run(main->MenuItem(QLatin1String(item))); }
    void Refresh() { main->BaueListe(); }

    // Queues the answer to the name dialog, a TFNeuesObjekt: the name is typed into E_Name, B_OK
    // or B_Abort is clicked, and the dialog's result is handed back as the modal result.
    void AnswerName(const QString &name, bool ok = true)
    {
        shell.prompts.answerModal([name, ok](QObject *form) {
            auto *d = static_cast<TFNeuesObjekt *>(form);
            d->E_Name()->setText(name);
            ::Click(*d, ok ? "B_OK" : "B_Abort");
            return d->result();
        });
    }
    // The plain delete or the empty confirmation.
    void AnswerOk(bool ok = true)
    {
        shell.prompts.answerModal([ok](QObject *form) {
            ::Click(*static_cast<QWidget *>(form), ok ? "B_OK" : "B_Abort");
            return static_cast<QDialog *>(form)->result();
        });
    }
    // Answers the typed-word drop dialog. If OK leaves it unaccepted, as it does for a word other
    // than the required one, B_Abort is clicked so the dialog still closes, and the returned
    // result shows it was not accepted.
    void AnswerTyped(const QString &text)
    {
        shell.prompts.answerModal([text](QObject *form) {
            auto *d = static_cast<TFSecureDelete *>(form);
            d->E_Secure()->setText(text);
            ::Click(*d, "B_OK");
            if (d->result() != QDialog::Accepted)
                ::Click(*d, "B_Abort");
            return d->result();
        });
    }
    // The list choice: the entry chosen (none selected for an empty one);
    // offered receives the list shown.
    void AnswerChoice(const QString &entry, QStringList *offered = nullptr)
    {
        shell.prompts.answerModal([entry, offered](QObject *form) {
            auto *d = static_cast<TFAuswahl *>(form);
            QListWidget *list = d->Auswahl();
            // Clearing the current item and the selection first means an empty entry leaves
            // nothing chosen, which the command takes as a cancel.
            list->setCurrentItem(nullptr);
            list->clearSelection();
            for (int i = 0; i < list->count(); ++i) {
                // offered collects every entry shown, chosen or not, so a test can check which
                // databases were offered.
                if (offered)
                    *offered << list->item(i)->text();
                if (!entry.isEmpty() && list->item(i)->text() == entry)
                    list->setCurrentItem(list->item(i));
            }
            ::Click(*d, "B_OK");
            return d->result();
        });
    }
    // With SecureTableDelete off, M_TabLoeschen asks with the plain OK dialog that AnswerOk
    // answers, not the typed-word one.
    void AllowPlainDelete()
    {
        ASSERT_TRUE(
            shell.Context().settings.WriteBool(Settings::General, Settings::SecureTableDelete, false));
    }

    QString Esc(const QString &v) { return other.EscapeString(v); }
    // BINARY makes the name comparison byte-exact, so a table whose name differs only in case does
    // not count as existing.
    bool TableExists(const QString &db, const QString &table)
    {
        return !allRows(other, "SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + Esc(db) +
                                   "' AND BINARY TABLE_NAME = '" + Esc(table) + "'")
                    .isEmpty();
    }
    // Both parts are quoted by the server connection, so names such as "qz`tick" or "a, b" stay
    // one identifier in the checks.
    QString Q(const QString &db, const QString &table)
    {
        return other.QuoteIdentifier(db) + "." + other.QuoteIdentifier(table);
    }
    QString Count(const QString &db, const QString &table)
    {
        return queryValue(other, "SELECT COUNT(*) FROM " + Q(db, table));
    }
    // section('|', 1) takes the field after the first bar of CHECKSUM TABLE's row, the checksum,
    // so two tables with different names but equal rows compare equal.
    QString Checksum(const QString &db, const QString &table)
    {
        return allRows(other, "CHECKSUM TABLE " + Q(db, table)).value(0).section('|', 1);
    }
    QString Engine(const QString &db, const QString &table)
    {
        return queryValue(other, "SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" +
                                     Esc(db) + "' AND TABLE_NAME = '" + Esc(table) + "'");
    }
    // The statements sent since the monitor held before lines.
    QStringList SentSince(const QStringList &before)
    {
        // The monitor lists its newest line first, as the first() checks show, so the new
        // statements are the leading now.size() - before.size() lines: 5 lines before and 8 now
        // give the top 3.
        QStringList now = MonitorLines();
        return now.mid(0, now.size() - before.size());
    }
    // Working may be null; the tests check that it is not left visible after a command, including
    // one that failed or was refused.
    bool WorkingShown() { return main->Working() && main->Working()->isVisible(); }
};

// The steps build on each other: t2 is emptied and renamed t9, t1 is copied here as t3 and into
// kDbB, and t9 then changes engine and is dropped. Ordinary names are sent unquoted, as the
// monitor lines show.
TEST_F(TableOperationsTest, OrdinaryNamesGiveTheDesignsStatements)
{
    Click(kDbA, "t2");
    AnswerOk();
    ASSERT_TRUE(Run("M_TabLeeren"));
    EXPECT_EQ(MonitorLines().first(), "> DELETE FROM t2");
    EXPECT_EQ(Count(kDbA, "t2"), "0");

    AnswerName("t9");
    ASSERT_TRUE(Run("M_TabUmbenennen"));
    // The tree gains a t9 node and the window's current table follows the rename.
    EXPECT_TRUE(MonitorLines().contains("> ALTER TABLE t2 RENAME t9;"));
    EXPECT_TRUE(TableExists(kDbA, "t9"));
    EXPECT_FALSE(TableExists(kDbA, "t2"));
    ASSERT_NE(Node(kDbA, "t9"), nullptr);
    EXPECT_EQ(main->CurrentTable(), "t9");

    Click(kDbA, "t1");
    AnswerName("t3");
    ASSERT_TRUE(Run("M_StruktKopieren"));
    EXPECT_TRUE(MonitorLines().contains("> INSERT INTO t3 SELECT * FROM t1"));
    // A copy here both reads the source's CREATE TABLE text, qualified with its database, and
    // fills t3 with INSERT ... SELECT.
    EXPECT_TRUE(MonitorLines().contains("> SHOW CREATE TABLE qzmw_a.t1"));

    Click(kDbA, "t1");
    AnswerChoice(kDbB);
    ASSERT_TRUE(Run("StrukturDatenkopieren1"));
    // Into another database, the source is qualified with kDbA while the target keeps the bare
    // name t1.
    EXPECT_TRUE(MonitorLines().contains("> INSERT INTO t1 SELECT * FROM qzmw_a.t1"));

    Click(kDbA, "t9");
    // The engine change asks a yes/no question first; Yes lets it go ahead.
    shell.prompts.answerMessage(Prompts::Button::Yes);
    ASSERT_TRUE(Run("M_SingleTypMyISAM"));
    EXPECT_TRUE(MonitorLines().contains("> ALTER TABLE t9 ENGINE=MyISAM"));
    EXPECT_EQ(Engine(kDbA, "t9"), "MyISAM");

    // Typing text 9091 into the secure field lets the drop through; the drop test with "NEIN"
    // shows the other side.
    AnswerTyped(main->GetText(9091));
    ASSERT_TRUE(Run("M_TabLoeschen"));
    EXPECT_TRUE(MonitorLines().contains("> DROP TABLE t9;"));
    EXPECT_FALSE(TableExists(kDbA, "t9"));
    EXPECT_EQ(Node(kDbA, "t9"), nullptr);
    // After the drop the node is gone, no table is current, the only message is text 9124 and the
    // working indicator is hidden again.
    EXPECT_EQ(main->CurrentTable(), QString());
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9124)});
    EXPECT_FALSE(WorkingShown());
}

// Each awkward name goes through copy here, copy into kDbB, empty, rename and drop. The names hold
// a backtick, a blank, a reserved word, non-ASCII letters, a comma, a single capital and a
// keyword, so any command that pastes a name unquoted fails here.
TEST_F(TableOperationsTest, AwkwardNamesAreQuotedInEveryCommand)
{
    // The drops below are answered with AnswerOk, which needs the plain dialog.
    AllowPlainDelete();
    // "a, b" must never drop a and b.
    execOrFail(other, {"CREATE TABLE " + kDbA + ".a (x INT)", "CREATE TABLE " + kDbA + ".b (x INT)"});
    const QStringList names = {"qz`tick", "qz blank", "order", QString::fromUtf8("qz_äöü"),
                               "a, b",    "T",        "CREATE"};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // Messages are cleared per name, so the empty-messages check at the end of the loop covers
        // only this name's commands.
        shell.prompts.clear();
        execOrFail(other, {"CREATE TABLE " + Q(kDbA, name) + " (id INT PRIMARY KEY, v VARCHAR(10))",
                           "INSERT INTO " + Q(kDbA, name) + " VALUES (1, 'one'), (2, 'two')"});
        // The window's list is rebuilt so the new table has a node to click.
        Refresh();
        const QString copy = name + " copy";
        Click(kDbA, name);
        AnswerName(copy);
        ASSERT_TRUE(Run("M_StruktKopieren"));
        EXPECT_EQ(Count(kDbA, copy), "2");
        // Equal checksums show that the rows came over unchanged, not merely their number.
        EXPECT_EQ(Checksum(kDbA, copy), Checksum(kDbA, name));

        Click(kDbA, name);
        AnswerChoice(kDbB);
        ASSERT_TRUE(Run("StrukturDatenkopieren1"));
        EXPECT_EQ(Checksum(kDbB, name), Checksum(kDbA, name));

        Click(kDbA, name);
        AnswerOk();
        ASSERT_TRUE(Run("M_TabLeeren"));
        EXPECT_EQ(Count(kDbA, name), "0");

        // The rename target adds a blank and a non-ASCII letter, so both sides of the rename are
        // awkward.
        const QString renamed = name + QString::fromUtf8(" ü2");
        AnswerName(renamed);
        ASSERT_TRUE(Run("M_TabUmbenennen"));
        EXPECT_TRUE(TableExists(kDbA, renamed));

        // Both tables made here in kDbA are dropped so the next name starts clean; the copy in
        // kDbB stays, and since every name differs, no later copy meets it.
        for (const QString &gone : {renamed, copy}) {
            Click(kDbA, gone);
            AnswerOk();
            ASSERT_TRUE(Run("M_TabLoeschen"));
            EXPECT_FALSE(TableExists(kDbA, gone));
        }
        EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join("; ").toStdString();
    }
    // Only the quoted name "a, b" was ever dropped, so tables a and b, created for this, must
    // still exist.
    EXPECT_TRUE(TableExists(kDbA, "a"));
    EXPECT_TRUE(TableExists(kDbA, "b"));
}

// Every command here meets a refusal or a cancel, and only reading statements may reach the
// server.
TEST_F(TableOperationsTest, DropTakesOnlyTheTypedWordAndCancelsSendNothing)
{
    Click(kDbA, "t2");
    // Lines already in the monitor, those of the click included, are kept out of the check.
    const QStringList before = MonitorLines();
    // A word other than the required one gets text 9092 and no drop.
    AnswerTyped("NEIN");
    ASSERT_TRUE(Run("M_TabLoeschen"));
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9092)});
    AnswerOk(false);
    ASSERT_TRUE(Run("M_TabLeeren"));
    AnswerName("t7", false);
    ASSERT_TRUE(Run("M_TabUmbenennen"));
    AnswerName("t7", false);
    ASSERT_TRUE(Run("M_TabKopieren"));
    shell.prompts.answerMessage(Prompts::Button::No);
    ASSERT_TRUE(Run("M_SingleTypMyISAM"));
    // OK in the list choice without a selection is a cancel.
    QStringList offered;
    // An empty entry selects nothing, so OK cancels; offered also shows that the choice leaves out
    // the table's own database.
    AnswerChoice(QString(), &offered);
    ASSERT_TRUE(Run("Strukturkopieren1"));
    // Cancelled commands may still read with SHOW statements, but send nothing else.
    for (const QString &line : SentSince(before))
        EXPECT_TRUE(line.startsWith("> SHOW ")) << line.toStdString();
    EXPECT_EQ(Count(kDbA, "t2"), "3");
    EXPECT_FALSE(TableExists(kDbA, "t7"));
    EXPECT_FALSE(TableExists(kDbB, "t2"));
    EXPECT_EQ(Engine(kDbA, "t2"), "InnoDB");
    EXPECT_FALSE(offered.contains(kDbA));
    EXPECT_TRUE(offered.contains(kDbB));

    // Without a current table: drop says so, the others do nothing.
    Click(kDbA);
    shell.prompts.clear();
    // Clicking the database alone left no current table. The handlers are called directly, and of
    // the three only the drop shows a message, text 9013.
    Commands().M_TabLoeschenClick();
    Commands().M_TabLeerenClick();
    Commands().M_TabKopierenClick();
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9013)});
}

// A view is made over t2; every command but rename and drop must refuse it by name without
// running.
TEST_F(TableOperationsTest, ViewsAreRefusedExceptDropAndRename)
{
    execOrFail(other, {"CREATE VIEW " + kDbA + ".v AS SELECT * FROM " + kDbA + ".t2"});
    Refresh();
    Click(kDbA, "v");
    // The refusal is text 9402 with its %s replaced by the view's name.
    const QString refusal = main->GetText(9402).replace("%s", "v");
    for (const char *item : {"M_TabLeeren", "M_TabKopieren", "M_StruktKopieren", "Strukturkopieren1",
                             "StrukturDatenkopieren1", "M_TabOpt", "M_Repair", "M_SingleTypMyISAM"}) {
        SCOPED_TRACE(item);
        shell.prompts.clear();
        const QStringList before = MonitorLines();
        ASSERT_TRUE(Run(item));
        EXPECT_EQ(shell.prompts.messages(), QStringList{refusal});
        // Only SHOW FULL TABLES, which lists tables with their type, may be sent; any other
        // statement would mean the command went on.
        for (const QString &line : SentSince(before))
            EXPECT_TRUE(line.startsWith("> SHOW FULL TABLES")) << line.toStdString();
        EXPECT_FALSE(WorkingShown());
    }
    // The view's base table t2 keeps its three rows.
    EXPECT_EQ(Count(kDbA, "t2"), "3");

    AnswerName("w");
    ASSERT_TRUE(Run("M_TabUmbenennen"));
    // A view is renamed with RENAME TABLE ... TO, where the ordinary table in the first test got
    // ALTER TABLE ... RENAME.
    EXPECT_TRUE(MonitorLines().contains("> RENAME TABLE v TO w;"));
    Click(kDbA, "w");
    AnswerTyped(main->GetText(9091));
    ASSERT_TRUE(Run("M_TabLoeschen"));
    // Dropping a view sends DROP VIEW, and its base table t2 survives.
    EXPECT_TRUE(MonitorLines().contains("> DROP VIEW w;"));
    EXPECT_FALSE(TableExists(kDbA, "w"));
    EXPECT_TRUE(TableExists(kDbA, "t2"));
}

// child has a foreign key, a virtual generated column and an invisible column, so the copy must
// list its stored columns and the key must get a name of its own.
TEST_F(TableOperationsTest, CopiesHereNameOnlyTheTableAndLetTheServerNameForeignKeys)
{
    execOrFail(
        other,
        {"CREATE TABLE " + kDbA +
             ".child (id INT PRIMARY KEY, t1_id INT, twice INT AS (id * 2) VIRTUAL, hidden INT INVISIBLE, "
             "CONSTRAINT fk_child FOREIGN KEY (t1_id) REFERENCES t1 (id)) ENGINE=InnoDB",
         "INSERT INTO " + kDbA + ".child (id, t1_id, hidden) VALUES (1, 1, 7), (2, 2, 8), (3, NULL, 9)"});
    Refresh();
    Click(kDbA, "child");
    AnswerName("child2");
    ASSERT_TRUE(Run("M_StruktKopieren"));
    // The copy went through without any message.
    EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join("; ").toStdString();
    // SELECT * would leave out the invisible column and cannot fill the generated one.
    EXPECT_TRUE(MonitorLines().contains(
        "> INSERT INTO child2 (id, t1_id, hidden) SELECT id, t1_id, hidden FROM child"));
    EXPECT_EQ(Count(kDbA, "child2"), "3");
    // GROUP_CONCAT joins hidden and twice per row in id order: id 1 gives 7 and 2, "72"; id 2
    // gives 8 and 4, "84"; id 3 gives 9 and 6, "96". So the invisible values were copied and the
    // generated column was recomputed.
    EXPECT_EQ(queryValue(other, "SELECT GROUP_CONCAT(hidden, twice ORDER BY id) FROM qzmw_a.child2"),
              "72,84,96");
    EXPECT_EQ(Checksum(kDbA, "child2"), Checksum(kDbA, "child"));
    // The copy has its own foreign key; InnoDB foreign key names are unique per database, so
    // keeping fk_child would clash, and the server names it instead.
    EXPECT_EQ(queryValue(other, "SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                                "CONSTRAINT_SCHEMA = 'qzmw_a' AND TABLE_NAME = 'child2'"),
              "1");
    // The original keeps its key and its name.
    EXPECT_TRUE(allRows(other, "SHOW CREATE TABLE qzmw_a.child").value(0).contains("CONSTRAINT `fk_child`"));

    // An existing name: the server refuses, nothing changes.
    const QString before = allRows(other, "SHOW CREATE TABLE qzmw_a.t2").value(0);
    // Copying t1 to t2, which exists, must end with the server's error as the only message and
    // t2's structure and rows as they were.
    Click(kDbA, "t1");
    AnswerName("t2");
    ASSERT_TRUE(Run("M_TabKopieren"));
    ASSERT_EQ(shell.prompts.messages().size(), 1);
    EXPECT_TRUE(shell.prompts.messages().first().startsWith("1050 - "))
        << shell.prompts.messages()[0].toStdString();
    EXPECT_EQ(allRows(other, "SHOW CREATE TABLE qzmw_a.t2").value(0), before);
    EXPECT_EQ(Count(kDbA, "t2"), "3");
    EXPECT_FALSE(WorkingShown());
    // The error leaves no working indicator and main->Q_2() inactive.
    EXPECT_FALSE(main->Q_2().Active());
}

// Structure alone and then structure with rows are each copied into another database under the
// table's own name.
TEST_F(TableOperationsTest, CopiesIntoAnotherDatabaseKeepTheNameAndTheRows)
{
    execOrFail(other, {"CREATE DATABASE QZMW_A"});
    extraDatabases << "QZMW_A";
    Refresh();
    Click(kDbA, "t1");
    QStringList offered;
    AnswerChoice(kDbB, &offered);
    // Strukturkopieren1 copies the structure only: the target is empty and its CREATE text equals
    // the source's.
    ASSERT_TRUE(Run("Strukturkopieren1"));
    EXPECT_FALSE(offered.contains(kDbA));
    EXPECT_TRUE(offered.contains("QZMW_A")); // differs only in case: another database
    EXPECT_EQ(Count(kDbB, "t1"), "0");
    EXPECT_EQ(allRows(other, "SHOW CREATE TABLE qzmw_b.t1"), allRows(other, "SHOW CREATE TABLE qzmw_a.t1"));
    ASSERT_NE(Node(kDbB, "t1"), nullptr);

    Click(kDbA, "t1");
    AnswerChoice("QZMW_A");
    // StrukturDatenkopieren1 brings the rows too, which the checksum compares.
    ASSERT_TRUE(Run("StrukturDatenkopieren1"));
    EXPECT_EQ(Count("QZMW_A", "t1"), "2");
    EXPECT_EQ(Checksum("QZMW_A", "t1"), Checksum(kDbA, "t1"));

    // The target has the table already: the server's error, no rows.
    Click(kDbA, "t1");
    // kDbB already holds t1 from the first step, so the server refuses and kDbB's t1 stays empty.
    AnswerChoice(kDbB);
    ASSERT_TRUE(Run("StrukturDatenkopieren1"));
    ASSERT_EQ(shell.prompts.messages().size(), 1);
    EXPECT_TRUE(shell.prompts.messages().first().startsWith("1050 - "))
        << shell.prompts.messages()[0].toStdString();
    EXPECT_EQ(Count(kDbB, "t1"), "0");
    EXPECT_FALSE(WorkingShown());
}

// "my table" holds a blank, so the statements sent must quote it; both commands show the server's
// result rows in a TFDaten window.
TEST_F(TableOperationsTest, OptimizeAndRepairShowTheServersRowsReadOnly)
{
    Click(kDbA, "my table");
    for (const char *item : {"M_TabOpt", "M_Repair"}) {
        SCOPED_TRACE(item);
        QStringList types;
        bool editable = true;
        // While the result window is open, this records whether the insert button is shown,
        // collects Msg_type from every row and checks that the working indicator is already
        // hidden; returning Rejected closes the window.
        shell.prompts.answerModal([&](QObject *form) {
            auto *d = static_cast<TFDaten *>(form);
            editable = !Child<QWidget>(*d, "B_Einfuegen")->isHidden();
            TMySQLDataset &q = main->Q_2();
            for (q.First(); !q.Eof(); q.Next())
                types << q.FindField("Msg_type")->AsString();
            EXPECT_FALSE(WorkingShown());
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(Run(item));
        EXPECT_FALSE(types.isEmpty());
        EXPECT_FALSE(editable);
        // main->Q_2() is no longer active once the window has closed.
        EXPECT_FALSE(main->Q_2().Active());
    }
    EXPECT_TRUE(MonitorLines().contains("> OPTIMIZE TABLE `my table`;"));
    // InnoDB cannot repair: the server says so in its rows.
    EXPECT_TRUE(MonitorLines().contains("> REPAIR TABLE `my table`;"));
}

// The type menu shows only engines the server offers, and a change sends the server's name for the
// engine, HEAP going out as MEMORY.
TEST_F(TableOperationsTest, TheTypeMenuOffersTheServersEnginesAndReportsASubstitution)
{
    Click(kDbA, "t2");
    Commands().UpdateTypeMenu();
    for (const auto &[item, visible] :
         std::vector<std::pair<const char *, bool>>{{"M_SingleTypISAM", false},
                                                    {"M_SingleTypMyISAM", true},
                                                    {"M_SingleTypHEAP", true},
                                                    {"M_SingleTypInnoDB", true},
                                                    {"M_SingleTypBDB", false}}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(main->MenuItem(QLatin1String(item))->isVisible(), visible);
    }
    shell.prompts.answerMessage(Prompts::Button::Yes);
    ASSERT_TRUE(Run("M_SingleTypHEAP"));
    EXPECT_TRUE(MonitorLines().contains("> ALTER TABLE t2 ENGINE=MEMORY"));
    EXPECT_EQ(Engine(kDbA, "t2"), "MEMORY");
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9124)});

    // Without NO_ENGINE_SUBSTITUTION a missing engine is only a warning.
    execOrFail(main->MainServer(), {"SET SESSION sql_mode = ''"});
    shell.prompts.clear();
    shell.prompts.answerMessage(Prompts::Button::Yes);
    // sql_mode was cleared on the main window's own connection, as the setting is per session. The
    // BDB item is hidden, so ChangeType is called directly.
    Commands().ChangeType("BDB");
    // The server substitutes its default engine with a warning, and the second message names the
    // engine that was asked for.
    ASSERT_EQ(shell.prompts.messages().size(), 2);
    EXPECT_TRUE(shell.prompts.messages()[1].contains("BDB")) << shell.prompts.messages()[1].toStdString();
    EXPECT_FALSE(WorkingShown());
}

} // namespace

// For both copy dialogs, the dialog must be wider than its title measured in the font of MDI
// subwindow title bars.
TEST_F(TableOperationsTest, TheCopyDialogsShowTheirWholeTitle)
{
    // The German titles are the longest; in a narrow dialog the window
    // manager would cut them off.
    for (const char *item : {"M_StruktKopieren", "M_TabKopieren"}) {
        SCOPED_TRACE(item);
        QString title;
        int width = 0;
        shell.prompts.answerModal([&](QObject *form) {
            auto *d = static_cast<QDialog *>(form);
            title = d->windowTitle();
            width = d->width();
            return int(QDialog::Rejected);
        });
        Click(kDbA, "t1");
        ASSERT_TRUE(Run(item));
        ASSERT_FALSE(title.isEmpty());
        EXPECT_GT(width, QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title))
            << title.toStdString();
    }
}

// The summary line tells the rows the statement just sent changed, not
// those of the statement before it.
TEST_F(TableOperationsTest, EmptyTableReportsTheRowsItRemoved)
{
    // Four rows on top of the fixture's three make seven, so a count taken from the wrong
    // statement would show.
    execOrFail(other, {"INSERT INTO " + kDbA + ".t2 VALUES (1), (2), (3), (4)"});
    const QString rows = Count(kDbA, "t2");
    ASSERT_GE(rows.toInt(), 4);
    Click(kDbA, "t2");
    AnswerOk();
    ASSERT_TRUE(Run("M_TabLeeren"));
    EXPECT_EQ(Count(kDbA, "t2"), "0");
    // The summary is text 9133 followed by the number of rows removed, here the count taken before
    // emptying.
    EXPECT_EQ(Form().P_Query->Caption(), main->GetText(9133) + " " + rows);
    // Emptying it again removes nothing, and says so.
    AnswerOk();
    // The second run deletes nothing, so the summary ends in " 0".
    ASSERT_TRUE(Run("M_TabLeeren"));
    EXPECT_EQ(Form().P_Query->Caption(), main->GetText(9133) + " 0");
}
