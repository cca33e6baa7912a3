// Statements run off the GUI thread: the event loop keeps going, a cancel
// stops the statement on the server, timeouts bound a dead peer, and a
// connection lost in the middle of a result keeps the rows read.

#include "CancellingHook.h"
#include "ForwardingClientApi.h"
#include "access/StatementRunner.h"
#include "test_dataset_support.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Counts the ticks of a 5 ms timer while it lives: proof that the event loop
// ran.
class TickCounter
{
public:
    TickCounter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_timer.start(5);
    }
    int Ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    int m_ticks = 0;
};

} // namespace

using RunnerTest = DatasetTest;

TEST_F(RunnerTest, EventLoopKeepsTickingWhileAStatementRunsAndRowsAreFetched)
{
    struct Case
    {
        const char *name;
        QString sql;
        TMySQLResultOptions type;
    } const cases[] = {
        {"a statement that takes a while", QStringLiteral("SELECT SLEEP(0.5)"), rtLocal},
        {"many rows read at open", QStringLiteral("SELECT seq, repeat('x', 100) FROM seq_1_to_300000"),
         rtLocal},
        {"the first rows of an incremental result", QStringLiteral("SELECT SLEEP(0.5)"), rtIncremental},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = makeDataset(c.sql);
        ds->SetResultType(c.type);
        TickCounter ticks;
        ds->Open();
        EXPECT_GT(ticks.Ticks(), 0);
        EXPECT_FALSE(ds->IsEmpty());
        EXPECT_FALSE(ds->ResultCut());
    }
}

TEST_F(RunnerTest, CancelEndsTheStatementAsCancelledAndTheConnectionStaysUsable)
{
    struct Case
    {
        const char *name;
        QString sql;
        TMySQLResultOptions type;
        bool execute; // ExecuteSQL instead of Open
    } const cases[] = {
        {"a long SELECT opened", QStringLiteral("SELECT SLEEP(10)"), rtLocal, false},
        {"a long SELECT opened incrementally", QStringLiteral("SELECT SLEEP(10)"), rtIncremental, false},
        {"a long SELECT executed", QStringLiteral("SELECT SLEEP(10)"), rtLocal, true},
        {"a large result fetched at open",
         QStringLiteral("SELECT a.seq, repeat('x', 20) FROM seq_1_to_2000 a, seq_1_to_2000 b"), rtLocal,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CancellingHook hook;
        HookScope scope(&hook);
        auto ds = makeDataset(c.sql);
        ds->SetResultType(c.type);
        TickCounter ticks;
        if (c.execute)
            EXPECT_THROW(ds->ExecuteSQL(c.sql), EStatementCancelled);
        else
            EXPECT_THROW(ds->Open(), EStatementCancelled);
        EXPECT_GE(hook.waits, 1);
        EXPECT_TRUE(hook.cancelErrors.isEmpty()) << hook.cancelErrors.join('\n').toStdString();
        EXPECT_GT(ticks.Ticks(), 0);
        EXPECT_FALSE(ds->Active());

        // The same record set, on the same handle, works again.
        installWaitingHook(nullptr);
        ds->SetSQL(QStringLiteral("SELECT 41 + 1"));
        ASSERT_NO_THROW(ds->Open());
        EXPECT_EQ(ds->Fields(0)->AsString(), "42");
        ds->Close();
        EXPECT_EQ(value("SELECT 'still here'"), "still here");
    }
}

TEST_F(RunnerTest, CancelWhileAnIncrementalResultIsReadKeepsTheRowsAndMarksItCut)
{
    // Rows come at once, then a row that takes long.
    auto ds = makeDataset(
        QStringLiteral("SELECT seq, IF(seq = 50, SLEEP(10), repeat('x', 2000)) FROM seq_1_to_100"));
    ds->SetResultType(rtIncremental);
    ds->Open();
    ASSERT_FALSE(ds->ResultCut());
    CancellingHook hook;
    HookScope scope(&hook);
    EXPECT_THROW(ds->FetchMore(1000), EStatementCancelled);
    EXPECT_TRUE(ds->Active());
    EXPECT_TRUE(ds->ResultCut());
    EXPECT_FALSE(ds->HasMoreRows());
    EXPECT_GE(ds->RowCount(), 2);
    EXPECT_LT(ds->RowCount(), 100);
    ds->First();
    EXPECT_EQ(ds->Fields(0)->AsString(), "1");
}

TEST_F(RunnerTest, ConnectionLostDuringAnIncrementalFetchRaisesKeepsTheRowsAndMarksTheResultCut)
{
    auto ds =
        makeDataset(QStringLiteral("SELECT a.seq, repeat('y', 300) FROM seq_1_to_2000 a, seq_1_to_2000 b"));
    ds->SetResultType(rtIncremental);
    ds->Open();
    ds->FetchMore(100);
    const qint64 before = ds->RowCount();
    ASSERT_GT(before, 0);
    const QString id = QString::number(server.Api().threadId(ds->Handle()));
    exec({"KILL " + id});
    try {
        ds->FetchMore(10000000);
        ADD_FAILURE() << "no error after the connection was killed";
    } catch (const EStatementCancelled &) {
        ADD_FAILURE() << "reported as a cancel";
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_TRUE(ds->Active());
    EXPECT_TRUE(ds->ResultCut());
    EXPECT_FALSE(ds->HasMoreRows());
    EXPECT_GE(ds->RowCount(), before);
    EXPECT_LT(ds->RowCount(), 4000000);
    ds->First();
    EXPECT_EQ(ds->Fields(0)->AsString(), "1");
}

TEST_F(RunnerTest, AStatementIsHandedOverOnTheGuiThreadOnlyWhileTheConnectionIsSound)
{
    // Records on which thread each statement was handed to the server.
    class RecordingApi : public ForwardingClientApi
    {
    public:
        std::vector<std::pair<QByteArray, QThread *>> handedOver;
        bool splitsQueries() const override { return true; }
        int sendQuery(MYSQL *h, const char *q, unsigned long n) override
        {
            handedOver.emplace_back(QByteArray(q, qsizetype(n)), QThread::currentThread());
            return realClientApi().sendQuery(h, q, n);
        }
        int readQueryResult(MYSQL *h) override { return realClientApi().readQueryResult(h); }
        int realQuery(MYSQL *h, const char *q, unsigned long n) override
        {
            handedOver.emplace_back(QByteArray(q, qsizetype(n)), QThread::currentThread());
            return ForwardingClientApi::realQuery(h, q, n);
        }
    } api;
    TMySQLServer own;
    own.SetClientApi(&api);
    configureForTestServer(own);
    own.Open();
    TMySQLDataset ds;
    ds.SetServer(&own);
    QThread *const gui = QThread::currentThread();
    const auto openAndRead = [&](const char *sql) {
        ds.Close();
        ds.SetSQL(QString::fromLatin1(sql));
        ds.Open();
        EXPECT_EQ(ds.Fields(0)->AsString(), QString::fromLatin1(sql).section(QLatin1Char(' '), 1));
        EXPECT_EQ(api.handedOver.back().first, QByteArray(sql));
        return api.handedOver.back().second;
    };
    EXPECT_EQ(openAndRead("SELECT 1"), gui);

    // The server ends the idle connection: its end waits on the socket, and
    // the library would reconnect when the statement is handed over, which
    // waits for the network. So the worker hands it over.
    exec({"KILL " + QString::number(api.threadId(own.Handle()))});
    pollfd p{api.socketOf(own.Handle()), POLLRDHUP, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_NE(openAndRead("SELECT 2"), gui);
    // Reconnected, the connection is sound again.
    EXPECT_EQ(openAndRead("SELECT 3"), gui);
}

TEST_F(RunnerTest, TimeoutsBoundASilentPeerAndALongRead)
{
    // A listener that accepts (the kernel does) and never says a word.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len), 0);
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{listener};

    TMySQLServer silent;
    silent.SetHost(QStringLiteral("127.0.0.1"));
    silent.SetPort(ntohs(addr.sin_port));
    silent.SetUserName(QStringLiteral("nobody"));
    silent.SetConnectTimeout(1);
    TickCounter ticks;
    try {
        silent.Open();
        ADD_FAILURE() << "connected to a peer that never speaks";
    } catch (const EDatabaseError &e) {
        // The fixed text, then the library's reason.
        EXPECT_TRUE(e.message().startsWith("Could not connect using: nobody@127.0.0.1\n"))
            << qPrintable(e.message());
    }
    EXPECT_FALSE(silent.Connected());
    EXPECT_GT(ticks.Ticks(), 0);

    // A read that waits longer than the read timeout ends with an error; the
    // handle reconnects for the next statement.
    TMySQLServer slow;
    configureForTestServer(slow);
    slow.SetReadTimeout(1);
    slow.Open();
    auto ds = std::make_unique<TMySQLDataset>();
    ds->SetServer(&slow);
    try {
        ds->ExecuteSQL(QStringLiteral("SELECT SLEEP(3)"));
        ADD_FAILURE() << "no error after the read timeout";
    } catch (const EStatementCancelled &) {
        ADD_FAILURE() << "reported as a cancel";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("2013 - ")) ||
                    e.message().startsWith(QLatin1String("2006 - ")))
            << e.message().toStdString();
    }
    ds->SetSQL(QStringLiteral("SELECT 7"));
    ASSERT_NO_THROW(ds->Open());
    EXPECT_EQ(ds->Fields(0)->AsString(), "7");
}

TEST_F(RunnerTest, DefaultTimeoutsAreSetAndANestedCallOnABusyHandleIsRefused)
{
    TMySQLServer fresh;
    EXPECT_EQ(fresh.ConnectTimeout(), 10u);
    EXPECT_GT(fresh.ReadTimeout(), 0u);
    EXPECT_GT(fresh.WriteTimeout(), 0u);

    // A call made while another is being waited for, on the same handle,
    // must not use the handle from a second thread.
    struct NestingHook : WaitingHook
    {
        TMySQLServer *server = nullptr;
        QString nestedError;
        void Wait(PendingCall &call) override
        {
            try {
                QStringList names;
                server->GetDatabaseNames(names);
            } catch (const EDatabaseError &e) {
                nestedError = e.message();
            }
            call.Exec(QEventLoop::ExcludeUserInputEvents);
        }
    } hook;
    hook.server = &server;
    HookScope scope(&hook);
    EXPECT_FALSE(StatementRunner::Busy());
    auto ds = makeDataset(QStringLiteral("SELECT SLEEP(0.3)"));
    ds->Open();
    EXPECT_EQ(hook.nestedError, "The connection is busy with another statement");
    EXPECT_EQ(ds->Fields(0)->AsString(), "0");
}

// Work added for the wait runs on the GUI thread while the statement runs on
// the worker: the statement below only ends once the work has run, so a
// runner that did the work before handing the statement over or after it
// ended would time the statement out. All work added runs, in order, except
// work taken back; a nested call leaves the work for its owner to take back.
TEST_F(RunnerTest, WorkForTheWaitRunsWhileTheStatementRunsAndANestedCallLeavesIt)
{
    std::atomic<bool> workDone{false}, started{false};
    bool statementRunningDuringWork = false, busyDuringWork = false;
    std::vector<int> order;
    const quint64 first = StatementRunner::AddWhileWaiting([&] { order.push_back(1); });
    const quint64 takenBack = StatementRunner::AddWhileWaiting([&] { order.push_back(2); });
    const quint64 last = StatementRunner::AddWhileWaiting([&] {
        order.push_back(3);
        for (int i = 0; i < 2000 && !started; ++i)
            QThread::usleep(500);
        statementRunningDuringWork = started;
        busyDuringWork = StatementRunner::Busy();
        workDone = true;
    });
    EXPECT_TRUE(StatementRunner::TakeWhileWaiting(takenBack));
    bool timedOut = true;
    StatementRunner::Run(
        nullptr,
        [&] {
            started = true;
            for (int i = 0; i < 2000 && !workDone; ++i)
                QThread::usleep(500);
            timedOut = !workDone;
        },
        nullptr);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(statementRunningDuringWork);
    EXPECT_TRUE(busyDuringWork);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_FALSE(StatementRunner::TakeWhileWaiting(first)) << "the statement took the work";
    EXPECT_FALSE(StatementRunner::TakeWhileWaiting(last)) << "the statement took the work";

    struct NestingHook : WaitingHook
    {
        std::atomic<bool> nestedRan{false};
        bool workLeft = false;
        void Wait(PendingCall &call) override
        {
            const quint64 ticket = StatementRunner::AddWhileWaiting([] {});
            StatementRunner::Run(
                nullptr, [this] { nestedRan = true; }, nullptr);
            workLeft = bool(StatementRunner::TakeWhileWaiting(ticket));
            call.Exec(QEventLoop::ExcludeUserInputEvents);
        }
    } hook;
    HookScope scope(&hook);
    // The hook is only called for a statement that outlasts the runner's
    // first short wait: this one lasts until the hook has run (5 s at most).
    StatementRunner::Run(
        nullptr,
        [&hook] {
            for (int i = 0; i < 10000 && !hook.nestedRan; ++i)
                QThread::usleep(500);
        },
        nullptr);
    EXPECT_TRUE(hook.nestedRan);
    EXPECT_TRUE(hook.workLeft);

    // Work never taken by a statement is done when its scope ends.
    bool done = false;
    {
        StatementRunner::WhileWaiting work([&] { done = true; });
    }
    EXPECT_TRUE(done);
}
