// The database commands: create and drop a database, table status, optimize
// and repair all tables, the type of all tables.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "data/TFDaten.h"
#include "schema/databases/DatabaseCommands.h"
#include "schema/dialogs/SchemaDialogs.h"
#include "shell/TFArbeite.h"

#include <QLineEdit>

namespace {

// Fixture for the database commands: the base setup runs first, then the window connects; awkward
// holds database names a test creates, so TearDown can drop any that are left through the second
// connection other.
class DatabaseCommandsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // If the base setup failed fatally, connecting would run on a broken fixture, so the
        // method returns and gtest reports the earlier failure.
        if (HasFatalFailure())
            return;
        Connect();
    }

    void TearDown() override
    {
        // Runs only when the second connection is up; IF EXISTS keeps names the test already
        // dropped harmless, and QuoteIdentifier lets names with a backtick, blank, comma or
        // reserved word reach the server as one identifier.
        if (other.Connected())
            for (const QString &db : awkward)
                execOrFail(other, {"DROP DATABASE IF EXISTS " + other.QuoteIdentifier(db)});
        MainWindowTest::TearDown();
    }

    // Gives direct access to the feature for calls that no visible menu item reaches, such as
    // UpdateTypeMenu and ChangeAllTypes below.
    DatabaseCommands &Commands() { return *main->Feature<DatabaseCommands>(); }
    // Runs a menu item, found by its object name, through the window's command dispatcher; each
    // test asserts the returned bool is true before checking effects.
    bool Run(const char *item) { return main->Commands().Run(main->MenuItem(QLatin1String(item))); }

    // The name prompt answered with a name (or cancelled).
    void AnswerName(const QString &name, bool ok = true)
    {
        // Queues a handler for the next modal dialog, so it must be called before Run opens the
        // prompt; the handler types the name, presses OK or Abort, and returns the dialog's result
        // as the modal outcome.
        shell.prompts.answerModal([name, ok](QObject *form) {
            auto *d = static_cast<TFNeuesObjekt *>(form);
            d->E_Name()->setText(name);
            ::Click(*d, ok ? "B_OK" : "B_Abort");
            return d->result();
        });
    }
    // Answers the plain confirmation, which has no typed word, by pressing OK or Abort and handing
    // back the dialog's result.
    void AnswerPlainDelete(bool ok = true)
    {
        shell.prompts.answerModal([ok](QObject *form) {
            ::Click(*static_cast<QWidget *>(form), ok ? "B_OK" : "B_Abort");
            return static_cast<QDialog *>(form)->result();
        });
    }
    // Asks information_schema through other, so it sees the server's state rather than the
    // window's tree; the name is escaped before it is placed inside the quoted literal.
    bool DatabaseExists(const QString &name)
    {
        return !allRows(other, "SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" +
                                   other.EscapeString(name) + "'")
                    .isEmpty();
    }
    // Writes false to every CHECKNAMES key from 1 to 38 so the name check lets the odd names
    // through; the ASSERT only ends this helper, not the calling test.
    void AllowEveryName()
    {
        for (int key = 1; key <= 38; ++key)
            ASSERT_TRUE(shell.Context().settings.WriteBool("CHECKNAMES", QString::number(key), false));
    }
    // Unlike DatabaseExists, db and table go into the literals unescaped, so callers pass names
    // without single quotes, such as "my table".
    QString Engine(const QString &db, const QString &table)
    {
        return queryValue(other, "SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + db +
                                     "' AND TABLE_NAME = '" + table + "'");
    }
    // True only when the working indicator exists and is visible; each command is expected to hide
    // it again, also after an error.
    bool WorkingShown() { return main->Working() && main->Working()->isVisible(); }

    // Names created by the first test; set before its loop, so TearDown still drops them when an
    // assertion stops the loop part way.
    QStringList awkward;
};

TEST_F(DatabaseCommandsTest, ANewDatabaseIsCheckedThenCreatedUnderItsExactName)
{
    // Refused: a name that differs only in case (before the name check), a
    // forbidden character; cancelling sends nothing.
    AnswerName("QZMW_A");
    ASSERT_TRUE(Run("M_NeueDB"));
    AnswerName("qz bad name");
    ASSERT_TRUE(Run("M_NeueDB"));
    AnswerName("qz_cancelled", false);
    ASSERT_TRUE(Run("M_NeueDB"));
    // Exactly two messages, in the order of the runs; the cancelled third prompt adds none.
    EXPECT_EQ(shell.prompts.messages(), QStringList({main->GetText(9116), main->GetText(9007)}));
    EXPECT_FALSE(DatabaseExists("qz bad name"));
    EXPECT_FALSE(DatabaseExists("qz_cancelled"));

    // Odd names, once the options allow them, are created as typed and
    // dropped again through the commands.
    AllowEveryName();
    // Switches the drop command to the plain confirmation, so AnswerPlainDelete's OK is enough
    // inside the loop.
    ASSERT_TRUE(shell.Context().settings.WriteBool(Settings::General, Settings::SecureDbDelete, false));
    // Each name tests quoting: a backtick, a blank, a reserved word, non-ASCII letters, and a
    // comma that must not split the name.
    awkward = {"qz_plain", "qz`tick", "qz blank", "order", QString::fromUtf8("qz_äöü"), "qz a, b"};
    for (const QString &name : awkward) {
        SCOPED_TRACE(name.toStdString());
        // Clears earlier messages so the check below sees only what this name produced.
        shell.prompts.clear();
        AnswerName(name);
        ASSERT_TRUE(Run("M_NeueDB"));
        EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join("; ").toStdString();
        EXPECT_TRUE(DatabaseExists(name));
        // A node for the new name shows the tree was rebuilt after the CREATE.
        ASSERT_NE(Node(name), nullptr); // the tree was rebuilt
        // Selects the database so the drop command acts on it.
        Click(name);
        AnswerPlainDelete();
        ASSERT_TRUE(Run("M_DBLoeschen"));
        EXPECT_FALSE(DatabaseExists(name));
        // After the drop, no database is current and the node is gone from the tree.
        EXPECT_EQ(main->CurrentDatabase(), QString());
        EXPECT_EQ(Node(name), nullptr);
    }
    // Had the comma split the name, a database called "qz a" would now exist.
    EXPECT_FALSE(DatabaseExists("qz a")); // "qz a, b" is one name
}

TEST_F(DatabaseCommandsTest, DropDatabaseTakesOnlyTheTypedWord)
{
    Click(kDbB);
    // The word the typed confirmation demands is read from the texts, not written into the test.
    const QString word = main->GetText(9091);
    // Builds a modal handler: it types the text and presses OK; a wrong word leaves the dialog
    // open, so Abort closes it and the rejected result is returned.
    const auto typing = [](const QString &text) {
        return [text](QObject *form) {
            auto *d = static_cast<TFSecureDelete *>(form);
            d->E_Secure()->setText(text);
            ::Click(*d, "B_OK");
            if (d->result() != QDialog::Accepted)
                ::Click(*d, "B_Abort");
            return d->result();
        };
    };
    // A word other than the demanded one: one message, the database is kept and stays selected.
    shell.prompts.answerModal(typing("NEIN"));
    ASSERT_TRUE(Run("M_DBLoeschen"));
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9092)});
    EXPECT_TRUE(DatabaseExists(kDbB));
    EXPECT_EQ(main->CurrentDatabase(), kDbB);

    // The demanded word: the database is dropped, the selection cleared, the node removed and the
    // indicator hidden.
    shell.prompts.answerModal(typing(word));
    ASSERT_TRUE(Run("M_DBLoeschen"));
    EXPECT_FALSE(DatabaseExists(kDbB));
    EXPECT_EQ(main->CurrentDatabase(), QString());
    EXPECT_EQ(Node(kDbB), nullptr);
    EXPECT_FALSE(WorkingShown());
}

TEST_F(DatabaseCommandsTest, ARefusedDropShowsTheServersErrorAndKeepsTheDatabase)
{
    ASSERT_TRUE(shell.Context().settings.WriteBool(Settings::General, Settings::SecureDbDelete, false));
    Click(kDbB);
    // The database is removed behind the window's back, so the window still lists and selects it
    // when the drop is sent.
    execOrFail(other, {"DROP DATABASE " + kDbB}); // gone meanwhile
    AnswerPlainDelete();
    ASSERT_TRUE(Run("M_DBLoeschen"));
    // The only message is the server's error, its number followed by " - "; the failed drop leaves
    // the current database unchanged.
    ASSERT_EQ(shell.prompts.messages().size(), 1);
    EXPECT_TRUE(shell.prompts.messages().first().startsWith("1008 - "))
        << shell.prompts.messages().first().toStdString();
    EXPECT_EQ(main->CurrentDatabase(), kDbB);
    EXPECT_FALSE(WorkingShown());
}

TEST_F(DatabaseCommandsTest, TableStatusShowsOneReadOnlyRowPerTableAndPutsQ2Back)
{
    Click(kDbA);
    // Sentinels that would fail the checks below if the handler never ran.
    qint64 rows = -1;
    QString caption;
    bool editable = true;
    // The rows only exist while the dialog is modal, so the handler reads the title, Q_2's record
    // count and whether the insert button is shown before rejecting.
    shell.prompts.answerModal([&](QObject *form) {
        auto *d = static_cast<TFDaten *>(form);
        caption = d->windowTitle();
        rows = main->Q_2().RecordCount();
        editable = !Child<QWidget>(*d, "B_Einfuegen")->isHidden();
        EXPECT_FALSE(WorkingShown());
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(Run("M_TableStatus"));
    // Statements sent appear in the monitor with the prefix "> ".
    EXPECT_EQ(MonitorLines().first(), "> SHOW TABLE STATUS");
    // kDbA holds three tables: t1, t2 and "my table".
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(caption, main->GetText(9106));
    EXPECT_FALSE(editable);
    // Once the dialog closes, Q_2 is closed and its database name cleared.
    EXPECT_FALSE(main->Q_2().Active());
    EXPECT_EQ(main->Q_2().DatabaseName(), QString());
}

TEST_F(DatabaseCommandsTest, OptimizeAndRepairAllTablesReportTheRowsTheServerMarksAsErrors)
{
    Click(kDbA);
    ASSERT_TRUE(Run("M_OptAll"));
    // With no errors the command shows only the success text.
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9107)});
    // The three OPTIMIZE statements are among the first three monitor lines, in any order; only
    // "my table" needs backticks.
    const QStringList sent = MonitorLines().mid(0, 3);
    EXPECT_TRUE(sent.contains("> OPTIMIZE TABLE `my table`")) << sent.join("\n").toStdString();
    EXPECT_TRUE(sent.contains("> OPTIMIZE TABLE t1"));
    EXPECT_TRUE(sent.contains("> OPTIMIZE TABLE t2"));

    // A merge table whose table is gone: the statement succeeds, its rows
    // say "error". Views are left out (the server refuses them).
    execOrFail(other, {"CREATE TABLE " + kDbA + ".gone (x INT) ENGINE=MyISAM",
                       "CREATE TABLE " + kDbA + ".mrg (x INT) ENGINE=MRG_MyISAM UNION=(" + kDbA + ".gone)",
                       "DROP TABLE " + kDbA + ".gone", "CREATE VIEW " + kDbA + ".v AS SELECT 1 AS one"});
    // Both commands meet the broken merge table: the message is no longer the success text, it
    // holds a line for mrg, and the view is not listed.
    for (const char *item : {"M_OptAll", "M_RepairAll"}) {
        SCOPED_TRACE(item);
        shell.prompts.clear();
        ASSERT_TRUE(Run(item));
        ASSERT_EQ(shell.prompts.messages().size(), 1);
        const QString shown = shell.prompts.messages().first();
        EXPECT_NE(shown, main->GetText(9107));
        EXPECT_TRUE(shown.contains("\nmrg: ")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("v: ")) << shown.toStdString();
        EXPECT_FALSE(WorkingShown());
    }

    // A database without tables sends nothing and still reports success.
    execOrFail(other, {"CREATE DATABASE qz_empty"});
    extraDatabases << "qz_empty";
    // Rebuilds the tree so the new database has a node to click.
    main->BaueListe();
    Click("qz_empty");
    // An unchanged monitor afterwards shows no statement was sent.
    const QStringList before = MonitorLines();
    shell.prompts.clear();
    ASSERT_TRUE(Run("M_RepairAll"));
    EXPECT_EQ(MonitorLines(), before);
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9107)});
}

TEST_F(DatabaseCommandsTest, TheTypeOfAllTablesAsksOnceAndReportsAnEngineTheServerDidNotTake)
{
    Click(kDbA);
    // Only the MyISAM, HEAP and InnoDB items are expected to be visible; the loop checks each item
    // against this list.
    Commands().UpdateTypeMenu();
    for (const auto &[item, visible] : std::vector<std::pair<const char *, bool>>{{"M_TypISAM", false},
                                                                                  {"M_TypMyISAM", true},
                                                                                  {"M_TypHEAP", true},
                                                                                  {"M_TypInnoDB", true},
                                                                                  {"M_TypBDB", false},
                                                                                  {"M_TypGemini", false}}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(main->MenuItem(QLatin1String(item))->isVisible(), visible);
    }

    execOrFail(other, {"CREATE VIEW " + kDbA + ".v AS SELECT 1 AS one"}); // left out
    // Answering No to the question leaves every table as it was, so t2 keeps InnoDB.
    shell.prompts.answerMessage(Prompts::Button::No);
    ASSERT_TRUE(Run("M_TypMyISAM"));
    EXPECT_EQ(Engine(kDbA, "t2"), "InnoDB");

    shell.prompts.answerMessage(Prompts::Button::Yes);
    ASSERT_TRUE(Run("M_TypMyISAM"));
    // The question was recorded once for the No run and once for the Yes run; no further message
    // means every change succeeded.
    EXPECT_EQ(shell.prompts.messages(), QStringList({main->GetText(9125), main->GetText(9125)}));
    for (const char *t : {"t1", "t2", "my table"})
        EXPECT_EQ(Engine(kDbA, t), "MyISAM") << t;
    EXPECT_TRUE(MonitorLines().contains("> ALTER TABLE t2 ENGINE=MyISAM"));
    EXPECT_TRUE(MonitorLines().contains("> ALTER TABLE `my table` ENGINE=MyISAM"));

    // Without NO_ENGINE_SUBSTITUTION a missing engine is only a warning.
    execOrFail(main->MainServer(), {"SET SESSION sql_mode = ''"});
    shell.prompts.clear();
    shell.prompts.answerMessage(Prompts::Button::Yes);
    // Called directly, since no visible menu item offers this engine.
    Commands().ChangeAllTypes("BDB");
    // Two messages: the question, then a report naming the engine and the tables; t1's engine
    // stays unchanged.
    ASSERT_EQ(shell.prompts.messages().size(), 2);
    EXPECT_TRUE(shell.prompts.messages()[1].contains("BDB"));
    EXPECT_TRUE(shell.prompts.messages()[1].contains("my table"));
    EXPECT_EQ(Engine(kDbA, "t1"), "MyISAM");
    EXPECT_FALSE(WorkingShown());
}

} // namespace
