// Server status, variables and the five flush commands.
#include "admin/AdminFixture.h"

#include "admin/AdminStatements.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

#include <QAbstractItemView>
#include <QDialog>

namespace {

using namespace AdminStatements;

const ServerKind kMySQL323{"3.23.58", 32358};
const ServerKind kMySQL50001{"5.0.1-alpha", 50001};
const ServerKind kMySQL50002{"5.0.2-alpha", 50002};
const ServerKind kMySQL80022{"8.0.22", 80022};
const ServerKind kMySQL80023{"8.0.23", 80023};
const ServerKind kMySQL84{"8.4.3", 80403};
const ServerKind kMariaDB{"10.11.19-MariaDB-0+deb12u1", 101119};
const ServerKind kMariaDB11{"11.4.2-MariaDB", 110402};

} // namespace

TEST(AdminStatements, StatusAndVariablesAreGlobalFromServer502On)
{
    struct Case
    {
        ServerKind server;
        const char *status;
        const char *variables;
    };
    // The 50001 and 50002 cases bracket the switch: 5.0.1 still gets the plain statements, 5.0.2
    // the GLOBAL ones, and MariaDB follows the newer form.
    const Case cases[] = {
        {kMySQL323, "SHOW STATUS", "SHOW VARIABLES"},
        {kMySQL50001, "SHOW STATUS", "SHOW VARIABLES"},
        {kMySQL50002, "SHOW GLOBAL STATUS", "SHOW GLOBAL VARIABLES"},
        {kMySQL84, "SHOW GLOBAL STATUS", "SHOW GLOBAL VARIABLES"},
        {kMariaDB, "SHOW GLOBAL STATUS", "SHOW GLOBAL VARIABLES"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server.version.toStdString());
        EXPECT_EQ(Status(c.server), c.status);
        EXPECT_EQ(Variables(c.server), c.variables);
    }
}

TEST(AdminStatements, TheHostCacheIsTruncatedOnlyOnMySQLFrom8023On)
{
    // MariaDB 11.4.2 has a larger number (110402) than 80023 but still gets FLUSH HOSTS, so the
    // choice depends on the server kind as well as the number.
    const std::pair<ServerKind, const char *> cases[] = {
        {kMySQL323, "FLUSH HOSTS;"},
        {kMySQL80022, "FLUSH HOSTS;"},
        {kMySQL80023, "TRUNCATE TABLE performance_schema.host_cache"},
        {kMySQL84, "TRUNCATE TABLE performance_schema.host_cache"},
        {kMariaDB, "FLUSH HOSTS;"},
        {kMariaDB11, "FLUSH HOSTS;"},
    };
    for (const auto &[server, statement] : cases) {
        SCOPED_TRACE(server.version.toStdString());
        EXPECT_EQ(FlushStatement(Flush::Hosts, server), statement);
    }
    // The other flushes do not depend on the server.
    EXPECT_EQ(FlushStatement(Flush::Privileges, kMySQL84), "FLUSH PRIVILEGES;");
    EXPECT_EQ(FlushStatement(Flush::Status, kMySQL84), "FLUSH STATUS;");
}

TEST(AdminStatements, OnlyAnIdOfDigitsReachesTheKill)
{
    // Only plain ASCII digits pass, and they are copied unchanged, leading zeros included; signs,
    // spaces, separators, hex notation, trailing text and the empty id all give an empty
    // statement.
    const std::pair<const char *, const char *> cases[] = {
        {"42", "KILL 42;"},
        {"0007", "KILL 0007;"},
        {"", ""},
        {"-1", ""},
        {"4 2", ""},
        {"42;", ""},
        {"1 OR 1", ""},
        {"42; DROP DATABASE mysql", ""},
        {"\xd9\xa4\xd9\xa2", ""}, // Arabic-Indic digits: digits, but not ASCII ones
        {"0x2A", ""},
    };
    for (const auto &[id, statement] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(KillStatement(Kill::Connection, QString::fromUtf8(id)), statement);
    }
    EXPECT_EQ(KillStatement(Kill::Query, "42"), "KILL QUERY 42;");
    EXPECT_EQ(KillStatement(Kill::Query, "x"), "");
    // KILL QUERY is checked only at these two points: absent on 3.23.58, present on 5.0.1.
    EXPECT_FALSE(HasKillQuery(kMySQL323));
    EXPECT_TRUE(HasKillQuery(kMySQL50001));
}

TEST_F(AdminTest, EachFlushSendsItsStatementOnceAndShowsItsOwnText)
{
    Connect();
    struct Case
    {
        const char *item;
        const char *statement; // the test server is MariaDB
        int text;
    };
    // Each item has its own message text number, which the run must show as the only message.
    const Case cases[] = {
        {"M_A1", "FLUSH PRIVILEGES;", 9098}, {"M_A2", "FLUSH TABLES;", 9097}, {"M_A3", "FLUSH LOGS;", 9096},
        {"M_A4", "FLUSH HOSTS;", 9095},      {"M_A5", "FLUSH STATUS;", 9100},
    };
    TMySQLDataset &q2 = main->Q_2();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // Q_2 held something else before.
        q2.SetDatabaseName(kDbA);
        // Q_2 is opened on another statement each round, so the assertions below can show that the
        // command borrows Q_2 and puts back its SQL and database.
        q2.SetSQL("SELECT * FROM t2");
        q2.Open();
        // Cleared so that the messages compared below come from this run only.
        shell.prompts.clear();

        Run(c.item);
        EXPECT_EQ(Logged(c.statement), 1);
        // The monitor lists its newest line first, so this shows the flush was the last statement
        // sent.
        EXPECT_EQ(MonitorLines().first(), QStringLiteral("> ") + c.statement);
        EXPECT_EQ(q2.LastSQL(), c.statement);
        EXPECT_FALSE(q2.Active());
        EXPECT_EQ(q2.SQL(), QStringList{"SELECT * FROM t2"}) << "Q_2 is given back as it was lent";
        EXPECT_EQ(q2.DatabaseName(), kDbA);
        EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(c.text)});
        EXPECT_FALSE(main->GetText(c.text).isEmpty());
        EXPECT_FALSE(main->Working()->isVisible());
    }
}

TEST_F(AdminTest, StatusAndVariablesShowTheGlobalValuesReadOnly)
{
    Connect();
    struct Case
    {
        const char *item;
        const char *statement;
        int caption;
        const char *knownRow; // a counter or variable every server has
    };
    const Case cases[] = {
        {"M_SysInfo", "SHOW GLOBAL STATUS", 9088, "Uptime"},
        {"M_Sysvar", "SHOW GLOBAL VARIABLES", 9089, "version"},
    };
    TMySQLDataset &q2 = main->Q_2();
    // The database is set to check that the commands leave it alone, since status and variables
    // need none.
    q2.SetDatabaseName(kDbB);
    // The data window, once the program has one; until then nothing is shown.
    QDialog *dataWindow = qobject_cast<QDialog *>(main->Windows().Find(QStringLiteral("TFDaten")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        shell.prompts.clear();
        bool shown = false;
        // The modal answer is registered only when a data window exists; without one nothing may
        // be shown, so shown must stay false, as checked after the run.
        if (dataWindow) {
            shell.prompts.answerModal([&](QObject *form) {
                shown = true;
                EXPECT_EQ(form, dataWindow);
                EXPECT_EQ(dataWindow->windowTitle(), main->GetText(c.caption));
                EXPECT_TRUE(q2.Active());
                EXPECT_EQ(q2.GetFieldNames(), (QStringList{"Variable_name", "Value"}));
                EXPECT_TRUE(q2.Locate("Variable_name", QString::fromLatin1(c.knownRow)));
                for (const char *hidden :
                     {"B_Einfuegen", "B_Anhaengen", "B_Loeschen", "P_Daten", "P_Limit", "B_Filter"}) {
                    // Editing controls are checked only where the window has them; a missing one
                    // passes.
                    if (QWidget *w = Child<QWidget>(*dataWindow, hidden)) {
                        EXPECT_TRUE(w->isHidden()) << hidden;
                    }
                }
                if (auto *grid = Child<QAbstractItemView>(*dataWindow, "DB_Daten")) {
                    const QModelIndex cell = grid->model()->index(0, 1);
                    EXPECT_FALSE(grid->model()->flags(cell) & Qt::ItemIsEditable);
                }
                return 0;
            });
        }

        // The SQL as it stood before the run, to compare once the command has given Q_2 back.
        const QStringList lent = q2.SQL();
        Run(c.item);
        EXPECT_EQ(Logged(c.statement), 1);
        EXPECT_EQ(q2.SQL(), lent) << "Q_2 is given back as it was lent";
        EXPECT_EQ(q2.DatabaseName(), kDbB); // the statements need no database
        EXPECT_FALSE(q2.Active());
        EXPECT_TRUE(shell.prompts.messages().isEmpty());
        EXPECT_EQ(shown, dataWindow != nullptr);
        EXPECT_FALSE(main->Working()->isVisible());
    }
}

TEST_F(AdminTest, AFailingCommandShows9115AndTheServersReason)
{
    // The low account holds only PROCESS, so every flush is refused with error 1227, whose text
    // names the missing RELOAD privilege.
    ConnectAsLowUser();
    TMySQLDataset &q2 = main->Q_2();
    for (const char *item : {"M_A1", "M_A2", "M_A3", "M_A4", "M_A5"}) {
        SCOPED_TRACE(item);
        shell.prompts.clear();
        Run(item);
        ASSERT_EQ(shell.prompts.messages().size(), 1);
        const QString shown = shell.prompts.messages().first();
        // Failure puts text 9115 and a blank line before the server's message, so the shown text
        // starts with that prefix followed by the error number.
        EXPECT_TRUE(shown.startsWith(Failure("1227 - "))) << shown.toStdString();
        EXPECT_TRUE(shown.contains("RELOAD")) << shown.toStdString();
        EXPECT_EQ(shell.prompts.asked().first().icon, Prompts::Icon::Error);
        EXPECT_FALSE(q2.Active());
        EXPECT_FALSE(main->Working()->isVisible());
    }
}

TEST_F(AdminTest, ADatabaseDroppedSinceQ2UsedItStopsNoCommand)
{
    Connect();
    TMySQLDataset &q2 = main->Q_2();
    q2.SetDatabaseName(kDbB);
    q2.SetSQL("SELECT * FROM b1");
    q2.Open();
    // Q_2 last used kDbB; Q_1 then moves the shared handle to kDbA before kDbB is dropped, so no
    // command may depend on kDbB still existing.
    q2.Close();
    // The shared handle moves on to another database.
    TMySQLDataset &q1 = main->Q_1();
    q1.SetDatabaseName(kDbA);
    q1.SetSQL("SELECT * FROM t2");
    q1.Open();
    q1.Close();
    execOrFail(other, {"DROP DATABASE " + kDbB});
    Run("M_A2");
    Run("M_SysInfo");
    // Closes the process window at once; of the three commands only the table flush shows a
    // message.
    shell.prompts.answerModal([](QObject *) { return 0; });
    Run("M_SysProc");
    EXPECT_EQ(shell.prompts.messages(), QStringList{main->GetText(9097)});
    // Q_2 keeps the name of the dropped database, since the commands give it back unchanged.
    EXPECT_EQ(q2.DatabaseName(), kDbB);
}
