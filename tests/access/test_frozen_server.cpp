// Cancel on a server that does not answer at all (stopped with SIGSTOP): the
// KILL cannot get through, so the waiting connection is shut down, the wait
// ends within a second, the user is told, and the connection works again at
// its next use once the server goes on. The server is one of the test's own.

#include "ExtraServers.h"
#include "ServerFixture.h"

#include "access/StatementRunner.h"
#include "access/TMySQLDataset.h"
#include "support/ScriptedPrompts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <signal.h>

namespace {

// Presses Cancel once the wait has gone on for a moment.
class PressCancel : public WaitingHook
{
public:
    void Wait(PendingCall &call) override
    {
        ++waits;
        QTimer::singleShot(100, [&call] { call.Cancel(); });
        call.Exec(QEventLoop::ExcludeUserInputEvents);
        pressedToEnd = call.Cut() ? 1 : 0;
    }
    int waits = 0;
    int pressedToEnd = -1; // 1 when the connection was shut down to end the call
};

// Resumes the server whatever happens in the test.
struct Frozen
{
    // Returns once the process is stopped: the signal alone may take a
    // moment to stop every thread of a busy server.
    explicit Frozen(qint64 pid) : pid(pid)
    {
        ::kill(pid_t(pid), SIGSTOP);
        for (int i = 0; i < 200 && !stopped(); ++i)
            QThread::msleep(10);
    }
    ~Frozen() { Resume(); }
    void Resume()
    {
        if (pid) {
            ::kill(pid_t(pid), SIGCONT);
            pid = 0;
        }
    }
    bool stopped() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close > 0 && line.mid(close + 2, 1) == "T";
    }
    qint64 pid;
};

} // namespace

TEST(FrozenServer, CancelEndsEveryWaitAndTheConnectionComesBackAtItsNextUse)
{
    QTemporaryDir dir;
    extra::MariaDbServer own;
    ASSERT_TRUE(own.Start(dir.path(), {}));
    TMySQLServer s;
    s.SetHost(QStringLiteral("127.0.0.1"));
    s.SetPort(own.Port());
    s.SetUserName(QString::fromLatin1(extra::MariaDbServer::User));
    s.SetPassword(QString::fromLatin1(extra::MariaDbServer::Password));
    s.Open();
    ASSERT_TRUE(s.Connected());
    TMySQLDataset ds;
    ds.SetServer(&s);

    struct Case
    {
        const char *what;
        std::function<void()> wait;
    };
    const Case cases[] = {
        {"the tree's database list",
         [&] {
             QStringList names;
             s.GetDatabaseNames(names);
         }},
        {"a record set's statement",
         [&] {
             ds.Close();
             ds.SetSQL(QStringLiteral("SELECT 1"));
             ds.Open();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompts prompts;
        PressCancel hook;
        WaitingHook *previous = installWaitingHook(&hook);
        const unsigned long before = s.Api().threadId(s.Handle());
        QElapsedTimer clock;
        {
            Frozen frozen(own.ProcessId());
            clock.start();
            EXPECT_THROW(c.wait(), EStatementCancelled);
            // Bounded far below the read timeout (an hour) and the connect
            // timeout of the KILL's connection; the goal itself is measured
            // by scripts/bench cancel.
            EXPECT_LT(clock.elapsed(), 5000);
        }
        installWaitingHook(previous);
        EXPECT_EQ(hook.waits, 1);
        EXPECT_EQ(hook.pressedToEnd, 1);
        ASSERT_EQ(prompts.messages().size(), 1);
        EXPECT_TRUE(prompts.messages().first().contains(QString::number(own.Port())))
            << prompts.messages().first().toStdString();

        // The server goes on: the next use connects again, silently.
        QStringList names;
        ASSERT_NO_THROW(s.GetDatabaseNames(names));
        EXPECT_TRUE(names.contains(QStringLiteral("mysql")));
        EXPECT_NE(s.Api().threadId(s.Handle()), before);
        EXPECT_EQ(prompts.messages().size(), 1);
    }
}
