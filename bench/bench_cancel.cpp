// How the program stays responsive while the server works, on a throwaway
// server, with the program's own working window and waiting hook:
//   - the longest gap between two ticks of a 10 ms event-loop timer while a
//     5-second statement runs, and while a 1,000,000-row rtLocal result is
//     fetched (goal: under 100 ms);
//   - the time from pressing Cancel to the connection answering again, for a
//     long statement and for a large fetch (goal: under 1 s);
//   - the time from pressing Cancel to the end of the wait when the server
//     does not answer at all (stopped with SIGSTOP; the process id comes from
//     QUARZEL_BENCH_SERVER_PID, and the case is left out without it): the
//     KILL cannot get through, so the connection is shut down (goal: under
//     1 s); once the server goes on, the connection answers again.
// Prints every figure and one line "ratio NAME VALUE" per ratio. The server
// comes from the file named by QUARZEL_TEST_SERVER_ENV (scripts/bench cancel
// starts one).

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "core/AppContext.h"
#include "shell/TFArbeite.h"
#include "support/ServerEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <signal.h>

namespace {

constexpr int Rows = 1000000;
const char *Database = "quarzel_bench_cancel";

void fail(const char *what)
{
    std::fprintf(stderr, "bench_cancel: %s\n", what);
    std::exit(1);
}

// The longest gap between two ticks of a 10 ms timer while it lives.
class StallMeter
{
public:
    StallMeter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed());
            m_since.restart();
            ++m_ticks;
        });
        m_since.start();
        m_timer.start(10);
    }
    double LongestMs() const { return std::max(m_longest, m_since.nsecsElapsed()) / 1e6; }
    int Ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

// Presses Cancel once it has been shown for delayMs; remembers when.
class User
{
public:
    User(TFArbeite &window, int delayMs) : m_window(window), m_delayMs(delayMs)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(5);
    }
    bool Pressed() const { return m_pressed.isValid(); }
    const QElapsedTimer &PressedAt() const { return m_pressed; }

private:
    void poll()
    {
        auto *cancel = m_window.findChild<QPushButton *>(QStringLiteral("B_Abbrechen"));
        if (Pressed() || !cancel || !cancel->isVisible())
            return;
        if (!m_shown.isValid())
            m_shown.start();
        if (m_shown.elapsed() < m_delayMs)
            return;
        m_pressed.start();
        cancel->click();
    }
    TFArbeite &m_window;
    int m_delayMs;
    QTimer m_poll;
    QElapsedTimer m_shown, m_pressed;
};

void exec(TMySQLDataset &ds, const QString &sql)
{
    try {
        ds.ExecuteSQL(sql);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_cancel: %s: %s\n", qPrintable(sql), e.what());
        std::exit(1);
    }
}

// Opens sql, presses Cancel after delayMs, and returns the milliseconds from
// the press to a statement answered on the same connection.
double cancelLatency(TMySQLDataset &ds, TFArbeite &window, const QString &sql, int delayMs)
{
    User user(window, delayMs);
    ds.SetSQL(sql);
    bool cancelled = false;
    try {
        ds.Open();
    } catch (const EStatementCancelled &) {
        cancelled = true;
    }
    if (!cancelled || !user.Pressed())
        fail("the statement was not cancelled");
    ds.SetSQL(QStringLiteral("SELECT 1"));
    ds.Open();
    const double ms = user.PressedAt().nsecsElapsed() / 1e6;
    if (ds.Fields(0)->AsString() != QLatin1String("1"))
        fail("no answer after the cancel");
    ds.Close();
    return ms;
}

// Stops the server, opens a trivial statement, presses Cancel after delayMs
// and returns the milliseconds from the press to the end of the wait; lets
// the server go on and checks the connection answers again.
double frozenCancel(TMySQLDataset &ds, TFArbeite &window, pid_t server, int delayMs)
{
    User user(window, delayMs);
    ds.SetSQL(QStringLiteral("SELECT 1"));
    ::kill(server, SIGSTOP);
    bool cancelled = false;
    try {
        ds.Open();
    } catch (const EStatementCancelled &) {
        cancelled = true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_cancel: %s\n", e.what());
    }
    const double ms = user.Pressed() ? user.PressedAt().nsecsElapsed() / 1e6 : 0;
    ::kill(server, SIGCONT);
    if (!cancelled || !user.Pressed())
        fail("the wait on the stopped server was not cancelled");
    ds.SetSQL(QStringLiteral("SELECT 1"));
    ds.Open();
    if (ds.Fields(0)->AsString() != QLatin1String("1"))
        fail("no answer after the server went on");
    ds.Close();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const ServerEnv env = RequireServerEnv("bench_cancel");
    QTemporaryDir dir;
    AppContext ctx(ProgramPaths::InDirectory(dir.path()));
    TFArbeite window(ctx);
    WorkingWindowWaiter waiter([&window] { return &window; });
    installWaitingHook(&waiter);

    TMySQLServer server;
    server.SetHost(env.host);
    server.SetPort(env.port);
    server.SetUserName(env.user);
    server.SetPassword(env.password);
    server.Open();
    TMySQLDataset ds;
    ds.SetServer(&server);
    std::printf("filling %d rows...\n", Rows);
    std::fflush(stdout);
    exec(ds, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Database));
    exec(ds, QStringLiteral("CREATE DATABASE %1").arg(Database));
    server.SetDatabaseName(QString::fromLatin1(Database));
    ds.SetDatabaseName(QString::fromLatin1(Database));
    exec(ds, QStringLiteral("CREATE TABLE t (id int primary key, name varchar(40), n int, x double)"));
    exec(ds, QStringLiteral("INSERT INTO t SELECT seq, concat('name-', seq), seq % 1000, seq / 7 "
                            "FROM seq_1_to_%1")
                 .arg(Rows));

    double sleepStall = 0, fetchStall = 0;
    {
        StallMeter meter;
        ds.SetSQL(QStringLiteral("SELECT SLEEP(5)"));
        ds.Open();
        sleepStall = meter.LongestMs();
        std::printf("5-second statement: longest gap %.1f ms over %d ticks\n", sleepStall, meter.Ticks());
        ds.Close();
    }
    {
        StallMeter meter;
        ds.SetSQL(QStringLiteral("SELECT * FROM t"));
        QElapsedTimer t;
        t.start();
        ds.Open();
        fetchStall = meter.LongestMs();
        if (ds.RecordCount() != Rows)
            fail("rtLocal record count");
        std::printf("1,000,000-row rtLocal open (%lld ms): longest gap %.1f ms over %d ticks\n", t.elapsed(),
                    fetchStall, meter.Ticks());
        ds.Close();
    }

    const double sleepCancel = cancelLatency(ds, window, QStringLiteral("SELECT SLEEP(30)"), 500);
    std::printf("cancel of a 30-second statement: usable again after %.1f ms\n", sleepCancel);
    const double fetchCancel = cancelLatency(ds, window, QStringLiteral("SELECT * FROM t a, t b"), 500);
    std::printf("cancel of a large fetch: usable again after %.1f ms\n", fetchCancel);

    const pid_t serverPid = pid_t(qEnvironmentVariableIntValue("QUARZEL_BENCH_SERVER_PID"));
    double frozen = -1;
    if (serverPid > 0) {
        frozen = frozenCancel(ds, window, serverPid, 500);
        std::printf("cancel on a stopped server: the wait ended %.1f ms after the press\n", frozen);
    } else {
        std::printf("cancel on a stopped server: left out (no QUARZEL_BENCH_SERVER_PID)\n");
    }

    std::printf("ratio event_loop_stall_vs_100ms %.3f\n", std::max(sleepStall, fetchStall) / 100.0);
    std::printf("ratio cancel_latency_vs_1s %.3f\n", std::max(sleepCancel, fetchCancel) / 1000.0);
    if (frozen >= 0)
        std::printf("ratio cancel_frozen_vs_1s %.3f\n", frozen / 1000.0);
    std::printf("goals: event_loop_stall_vs_100ms < 1, cancel_latency_vs_1s < 1, cancel_frozen_vs_1s <= 1\n");

    exec(ds, QStringLiteral("DROP DATABASE %1").arg(Database));
    installWaitingHook(nullptr);
    return 0;
}
