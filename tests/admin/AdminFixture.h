#pragma once

// The main window connected to the test server, for the administration
// commands: running a menu item's command, counting what the SQL monitor
// logged, and a connection as a user without administration privileges.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"

class AdminTest : public MainWindowTest
{
protected:
    // An account with no global privileges besides seeing every process.
    static inline const QString kLowUser = QStringLiteral("qzadm_low");
    static inline const QString kLowPassword = QStringLiteral("qzadm-low-pw");

    void TearDown() override
    {
        MainWindowTest::TearDown();
        if (m_lowUserMade && other.Connected())
            execOrFail(other, {"DROP USER IF EXISTS '" + kLowUser + "'@'127.0.0.1'",
                               "DROP USER IF EXISTS '" + kLowUser + "'@'localhost'"});
    }

    // Runs the command of a main-window item as its menu entry does.
    void Run(const char *item)
    {
        QAction *action = Child<QAction>(*main, item);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(main->Commands().Run(action)) << item << " has no command";
    }

    // How often the monitor logged exactly this statement.
    int Logged(const QString &statement)
    {
        return int(MonitorLines().count(QStringLiteral("> ") + statement));
    }

    // Connects the main window as the account without privileges (made here).
    void ConnectAsLowUser()
    {
        m_lowUserMade = true;
        for (const char *host : {"127.0.0.1", "localhost"})
            execOrFail(
                other,
                {QStringLiteral("CREATE OR REPLACE USER '%1'@'%2' IDENTIFIED BY '%3'")
                     .arg(kLowUser, QLatin1String(host), kLowPassword),
                 QStringLiteral("GRANT PROCESS ON *.* TO '%1'@'%2'").arg(kLowUser, QLatin1String(host))});
        TMySQLServer &server = main->MainServer();
        configureForTestServer(server);
        server.SetUserName(kLowUser);
        server.SetPassword(kLowPassword);
        main->SetProfileDatabase({});
        server.Open();
        main->EnableButtons();
    }

    QString Failure(const QString &serverMessage) { return main->GetText(9115) + "\n\n" + serverMessage; }

private:
    bool m_lowUserMade = false;
};
