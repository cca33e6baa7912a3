// The process window: the list, the marking of this program's connections,
// KILL and KILL QUERY, the full statement texts and the automatic refresh.
#include "admin/AdminFixture.h"

#include "admin/ProcessCommands.h"
#include "admin/TFProzesse.h"
#include "shell/TFArbeite.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QThread>
#include <mysql.h>

class ProcessTest : public AdminTest
{
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        if (HasFatalFailure())
            return;
        configureForTestServer(victim);
        victim.Open();
        victimId = QString::number(victim.Api().threadId(victim.Handle()));
    }

    TFProzesse &Window() { return main->Feature<ProcessCommands>()->Window(); }
    TMySQLDataset &Rows() { return main->Q_2(); }

    // The value of a column in the listed row of a process; a null string when it is not listed.
    QString Listed(const QString &id, const QString &column)
    {
        TMySQLDataset &rows = Rows();
        const TField *idField = rows.FieldByName("Id");
        for (qint64 row = 0; row < rows.RowCount(); ++row)
            if (idField->AsStringAt(row) == id)
                return rows.FieldByName(column)->AsStringAt(row);
        return QString();
    }

    // Makes the process current, as a click on its row does.
    void Select(const QString &id) { ASSERT_TRUE(Rows().Locate("Id", id)) << id.toStdString(); }

    QStringList VisibleColumns()
    {
        QTableView *grid = Child<QTableView>(Window(), "DB_Daten");
        QStringList names;
        for (int visual = 0; visual < grid->horizontalHeader()->count(); ++visual) {
            const int column = grid->horizontalHeader()->logicalIndex(visual);
            if (!grid->isColumnHidden(column))
                names << grid->model()->headerData(column, Qt::Horizontal).toString();
        }
        return names;
    }

    // Opens the process window; handler works it while it shows.
    void ShowProcesses(std::function<void(TFProzesse &)> handler)
    {
        shell.prompts.answerModal([this, handler](QObject *form) {
            EXPECT_EQ(form, &Window());
            handler(Window());
            return 0;
        });
        Run("M_SysProc");
    }

    // Sends a statement on the victim's connection without waiting for its
    // end, and waits until the server lists it as running.
    void StartOnVictim(const QByteArray &statement)
    {
        ASSERT_EQ(mysql_send_query(victim.Handle(), statement.constData(), statement.size()), 0);
        const QString running = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + victimId +
                                " AND INFO LIKE 'SELECT SLEEP%'";
        for (int attempt = 0; attempt < 500 && queryValue(other, running) != "1"; ++attempt)
            QThread::msleep(10);
        ASSERT_EQ(queryValue(other, running), "1") << "the statement never started";
    }

    TMySQLServer victim; // a connection to be killed
    QString victimId;
};

TEST_F(ProcessTest, TheListShowsTheDesignColumnsAndMarksThisProgramsConnection)
{
    Connect();
    const QString ownId = queryValue(main->MainServer(), "SELECT CONNECTION_ID()");
    ShowProcesses([&](TFProzesse &w) {
        EXPECT_EQ(Logged("SHOW PROCESSLIST"), 1);
        EXPECT_EQ(VisibleColumns(),
                  (QStringList{"Id", "User", "Host", "db", "Command", "Time", "State", "Info"}));
        EXPECT_FALSE(Child<QTableView>(w, "DB_Daten")
                         ->model()
                         ->flags(Child<QTableView>(w, "DB_Daten")->model()->index(0, 0)) &
                     Qt::ItemIsEditable);
        EXPECT_TRUE(Child<QPushButton>(w, "B_KillQuery")->isEnabled());
        QStringList marked;
        for (int row = 0; row < int(Rows().RowCount()); ++row)
            if (w.IsOwnConnectionRow(row))
                marked << Rows().FieldByName("Id")->AsStringAt(row);
        EXPECT_EQ(marked, QStringList{ownId});
        EXPECT_FALSE(Listed(victimId, "Command").isNull());
    });
    EXPECT_FALSE(Rows().Active());
    EXPECT_FALSE(main->Working()->isVisible());
    EXPECT_EQ(shell.prompts.asked().size(), 1); // the window, no message
}

TEST_F(ProcessTest, KillEndsTheSelectedConnectionAndRefreshesTheList)
{
    Connect();
    TMySQLDataset &q3 = main->Q_3();
    q3.SetDatabaseName(kDbA); // the table overview shows the table status
    q3.SetSQL("SHOW TABLE STATUS");
    q3.Open();
    ShowProcesses([&](TFProzesse &w) {
        Select(victimId);
        ::Click(w, "B_Loeschen");
        EXPECT_EQ(Logged("KILL " + victimId + ";"), 1);
        EXPECT_EQ(MonitorLines().first(), "> SHOW PROCESSLIST"); // read again at once
        EXPECT_TRUE(Rows().Active());
        // The server decides whether the killed connection is still listed, as ending.
        const QString command = Listed(victimId, "Command");
        EXPECT_TRUE(command.isNull() || command == "Killed") << command.toStdString();
        EXPECT_FALSE(q3.Active());
        EXPECT_EQ(q3.SQL(), QStringList{"SHOW TABLE STATUS"}) << "Q_3 is given back as it was lent";
        EXPECT_EQ(q3.LastSQL(), "KILL " + victimId + ";");
    });
    EXPECT_TRUE(shell.prompts.messages().isEmpty());
}

TEST_F(ProcessTest, KillQueryStopsTheStatementAndTheConnectionStays)
{
    Connect();
    const QByteArray statement = "SELECT SLEEP(60), '" + QByteArray(150, 'x') + "'";
    StartOnVictim(statement);
    ShowProcesses([&](TFProzesse &w) {
        // The short list cuts the statement to its first 100 characters.
        EXPECT_EQ(Listed(victimId, "Info"), QString::fromLatin1(statement.left(100)));
        Select(victimId);

        Child<QCheckBox>(w, "CB_FullText")->setChecked(true);
        EXPECT_EQ(MonitorLines().first(), "> SHOW FULL PROCESSLIST");
        EXPECT_EQ(Listed(victimId, "Info"), QString::fromLatin1(statement));
        EXPECT_EQ(Rows().FieldByName("Id")->AsString(), victimId); // still the selected process

        ::Click(w, "B_KillQuery");
        EXPECT_EQ(Logged("KILL QUERY " + victimId + ";"), 1);
        EXPECT_EQ(MonitorLines().first(), "> SHOW FULL PROCESSLIST");
        EXPECT_FALSE(Listed(victimId, "Command").isNull()); // the connection is still there
    });
    // The statement has ended early: the server reports it interrupted.
    MYSQL *handle = victim.Handle();
    if (mysql_read_query_result(handle) == 0)
        if (MYSQL_RES *result = mysql_store_result(handle))
            mysql_free_result(result);
    EXPECT_EQ(mysql_errno(handle), 1317u) << mysql_error(handle);
    EXPECT_EQ(queryValue(victim, "SELECT 2"), "2");
}

TEST_F(ProcessTest, TheAutomaticRefreshRunsOnlyWhileSwitchedOnAndTheWindowShows)
{
    Connect();
    ShowProcesses([&](TFProzesse &w) {
        EXPECT_FALSE(w.AutoRefreshRunning());
        Child<QCheckBox>(w, "CB_AutoRefresh")->setChecked(true);
        EXPECT_TRUE(w.AutoRefreshRunning());
        // A width the user gave a column outlives the refresh.
        auto *grid = Child<QTableView>(w, "DB_Daten");
        const int host = VisibleColumns().indexOf("Host");
        grid->horizontalHeader()->resizeSection(grid->horizontalHeader()->logicalIndex(host), 222);
        w.AutoRefreshTick(); // what the timer does
        EXPECT_EQ(Logged("SHOW PROCESSLIST"), 2);
        EXPECT_EQ(grid->horizontalHeader()->sectionSize(grid->horizontalHeader()->logicalIndex(host)), 222);
        Child<QCheckBox>(w, "CB_AutoRefresh")->setChecked(false);
        EXPECT_FALSE(w.AutoRefreshRunning());
        Child<QCheckBox>(w, "CB_AutoRefresh")->setChecked(true);
    });
    EXPECT_FALSE(Window().AutoRefreshRunning());
    // A tick that comes after the window closed reads nothing.
    Window().AutoRefreshTick();
    EXPECT_EQ(Logged("SHOW PROCESSLIST"), 2);

    // Shown again with the switch still on, it refreshes again.
    ShowProcesses([&](TFProzesse &w) { EXPECT_TRUE(w.AutoRefreshRunning()); });
}

TEST_F(ProcessTest, AKillTheServerRefusesGoesToTheErrorBoxAndTheListStays)
{
    ConnectAsLowUser();
    ShowProcesses([&](TFProzesse &w) {
        const qint64 listed = Rows().RowCount();
        Select(victimId);
        ::Click(w, "B_Loeschen");
        ASSERT_EQ(shell.prompts.messages().size(), 1);
        EXPECT_TRUE(shell.prompts.messages().first().startsWith("1095 - "))
            << shell.prompts.messages().first().toStdString();
        EXPECT_EQ(MonitorLines().first(), "> KILL " + victimId + ";"); // not read again
        EXPECT_TRUE(Rows().Active());
        EXPECT_EQ(Rows().RowCount(), listed);
        EXPECT_EQ(Rows().FieldByName("Id")->AsString(), victimId);
    });
    EXPECT_EQ(queryValue(victim, "SELECT 3"), "3");
}

TEST_F(ProcessTest, AListTheServerRefusesShows9115AndTheReasonAndStopsTheAutomaticRefresh)
{
    ConnectAsLowUser();
    ShowProcesses([&](TFProzesse &w) {
        Child<QCheckBox>(w, "CB_AutoRefresh")->setChecked(true);
        // The account goes and so does its connection: the list cannot be read again.
        const QString ownId = QString::number(main->MainServer().Api().threadId(main->MainServer().Handle()));
        execOrFail(other, {"DROP USER '" + kLowUser + "'@'127.0.0.1'",
                           "DROP USER '" + kLowUser + "'@'localhost'", "KILL " + ownId});
        w.AutoRefreshTick();
        ASSERT_EQ(shell.prompts.messages().size(), 1);
        const QString shown = shell.prompts.messages().first();
        EXPECT_TRUE(shown.startsWith(Failure(""))) << shown.toStdString();
        EXPECT_GT(shown.size(), Failure("").size()) << "the server's reason is missing";
        // A failed refresh stops the automatic one, so the message comes once.
        EXPECT_FALSE(w.AutoRefreshRunning());
        EXPECT_FALSE(Child<QCheckBox>(w, "CB_AutoRefresh")->isChecked());
    });
    EXPECT_FALSE(Rows().Active());
}
