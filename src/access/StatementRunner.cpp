#include "access/StatementRunner.h"

#include "access/ClientApi.h"
#include "access/ConnectionFactory.h"
#include "dataset/DatabaseError.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// A call shorter than this never enters an event loop: the GUI thread just
// waits for it, as it would for a call made right there.
constexpr int QuickCallMs = 20;
// For this long the GUI thread watches for the end of a call before it
// sleeps: waking a sleeping thread takes tens of microseconds, as long as a
// short statement on a local server runs.
constexpr auto WatchTime = std::chrono::microseconds(1000);

WaitingHook *g_hook = nullptr;
// GUI thread only: the call being waited for, its handle, the runner's loop.
int g_depth = 0;
MYSQL *g_busyHandle = nullptr;
QEventLoop *g_loop = nullptr;
struct WaitWork
{
    quint64 ticket;
    std::function<void()> work;
};
std::vector<WaitWork> g_whileWaiting;
quint64 g_lastTicket = 0;

// Quits the runner's local loop, which then checks whether its call has
// finished. Posted to the application object from the worker and the KILL
// thread; a wake that finds nothing to do is harmless.
void wakeGuiThread()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [] {
                if (g_loop)
                    g_loop->quit();
            },
            Qt::QueuedConnection);
}

// The one thread on which the blocking calls run, started on first use and
// kept for the process. Runs one job at a time.
class WorkerThread
{
public:
    ~WorkerThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void Submit(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { loop(); });
        }
        m_cv.notify_all();
    }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

WorkerThread &worker()
{
    static WorkerThread thread;
    return thread;
}

bool onGuiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// State shared with the worker and the KILL thread; they hold it by
// shared_ptr, so it outlives the PendingCall when they finish late.
struct PendingCall::Shared
{
    mutable std::mutex mutex;
    std::condition_variable cv;
    bool workDone = false;
    std::atomic<bool> ended{false}; // workDone, readable without the mutex
    bool killing = false;
    bool cut = false;
    int socket = -1;
    std::shared_ptr<std::atomic<bool>> cutFlag;
    std::exception_ptr error;
    QString cancelError;

    bool finished() const { return workDone && (!killing || cut); }
    // With the mutex held: shuts the busy connection down unless the call has
    // ended (the handle may then be in use for the next statement).
    void cutIfRunning()
    {
        if (workDone || cut || socket < 0)
            return;
        ::shutdown(socket, SHUT_RDWR);
        cut = true;
        if (cutFlag)
            cutFlag->store(true);
    }
};

PendingCall::PendingCall(const CancelTarget *cancel)
    : m_shared(std::make_shared<Shared>()),
      m_cancel(cancel && cancel->api ? std::make_unique<CancelTarget>(*cancel) : nullptr),
      m_useLoop(onGuiThread())
{
    if (m_cancel) {
        m_shared->socket = m_cancel->socket;
        m_shared->cutFlag = m_cancel->cut;
    }
}

PendingCall::~PendingCall() = default;

bool PendingCall::Finished() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->finished();
}

QString PendingCall::CancelError() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->cancelError;
}

bool PendingCall::Cut() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->cut;
}

void PendingCall::Cancel()
{
    if (!m_cancel)
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->workDone || m_shared->killing || m_shared->cut)
            return;
        m_shared->killing = true;
        m_shared->cancelError.clear();
    }
    m_cancelRequested = true;
    // Both threads hold the shared state and a copy of the target, so they
    // may end after the call (a KILL towards a server that does not answer
    // waits up to the connect timeout). Connecting never happens on the GUI
    // thread.
    std::thread([shared = m_shared, target = *m_cancel] {
        ClientApi &api = *target.api;
        QString failure;
        const ConnectionFactory::Result r = ConnectionFactory::Open(api, target.settings);
        if (MYSQL *h = r.handle) {
            const QByteArray kill = "KILL QUERY " + QByteArray::number(quint64(target.threadId));
            if (api.realQuery(h, kill.constData(), (unsigned long)kill.size()) != 0)
                failure = QString::fromUtf8(api.error(h));
            api.close(h);
        } else if (r.failure == ConnectionFactory::Failure::NoHandle) {
            failure = QStringLiteral("Could not initialize the client library");
        } else {
            failure = r.detail.isEmpty() ? QStringLiteral("No connection for the cancel")
                                         : QString::fromUtf8(r.detail);
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->killing = false;
            shared->cancelError = failure;
            if (!failure.isEmpty())
                shared->cutIfRunning();
        }
        shared->cv.notify_all();
        wakeGuiThread();
    }).detach();
    // The KILL that has not got through in time: the server does not answer.
    std::thread([shared = m_shared] {
        {
            std::unique_lock lock(shared->mutex);
            if (!shared->cv.wait_for(lock, std::chrono::milliseconds(CutAfterMs),
                                     [&] { return shared->workDone || !shared->killing; }))
                shared->cutIfRunning();
        }
        shared->cv.notify_all();
        wakeGuiThread();
    }).detach();
}

bool PendingCall::waitFor(int timeoutMs)
{
    std::unique_lock lock(m_shared->mutex);
    const auto done = [this] { return m_shared->finished(); };
    if (timeoutMs < 0) {
        m_shared->cv.wait(lock, done);
        return true;
    }
    return m_shared->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

void PendingCall::Exec(QEventLoop::ProcessEventsFlags flags, int timeoutMs)
{
    if (!m_useLoop) {
        waitFor(timeoutMs);
        return;
    }
    QEventLoop loop;
    QEventLoop *outer = g_loop;
    g_loop = &loop;
    bool timedOut = false;
    QTimer timer;
    if (timeoutMs >= 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        timer.start(timeoutMs);
    }
    // The finish is seen in the shared state, not by the wake event, so a
    // wake that arrives before exec() starts is never lost: exec() then
    // returns at its first wake or the check below ends the wait.
    while (!Finished() && !timedOut)
        loop.exec(flags);
    g_loop = outer;
}

namespace StatementRunner {

bool IsInterruption(unsigned int errorNumber)
{
    // ER_QUERY_INTERRUPTED, ER_CONNECTION_KILLED, ER_STATEMENT_TIMEOUT
    return errorNumber == 1317 || errorNumber == 1927 || errorNumber == 1969;
}

bool Busy()
{
    return g_depth > 0;
}

bool Run(MYSQL *handle, const std::function<void()> &blocking, const CancelTarget *cancel)
{
    if (g_depth > 0 || !onGuiThread()) {
        if (g_depth > 0 && handle && handle == g_busyHandle && onGuiThread())
            throw EDatabaseError(QStringLiteral("The connection is busy with another statement"));
        blocking();
        return false;
    }

    PendingCall call(cancel);
    struct Depth
    {
        MYSQL *outer;
        explicit Depth(MYSQL *h) : outer(g_busyHandle)
        {
            ++g_depth;
            g_busyHandle = h;
        }
        ~Depth()
        {
            --g_depth;
            g_busyHandle = outer;
        }
    } depth(handle);

    worker().Submit([shared = call.m_shared, &blocking] {
        std::exception_ptr error;
        try {
            blocking();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->error = error;
            shared->workDone = true;
        }
        shared->ended.store(true, std::memory_order_release);
        shared->cv.notify_all();
        wakeGuiThread();
    });

    for (const WaitWork &w : std::exchange(g_whileWaiting, {})) {
        try {
            w.work();
        } catch (...) {
        }
    }
    if (std::thread::hardware_concurrency() > 1) {
        const auto until = std::chrono::steady_clock::now() + WatchTime;
        while (!call.m_shared->ended.load(std::memory_order_acquire) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    if (!call.waitFor(QuickCallMs)) {
        if (g_hook) {
            try {
                g_hook->Wait(call);
            } catch (...) {
                // The call still runs on the worker: wait for it below.
            }
        }
        // A hook that returned early, or none installed.
        call.Exec(QEventLoop::ExcludeUserInputEvents);
    }

    std::exception_ptr error;
    {
        std::lock_guard lock(call.m_shared->mutex);
        error = call.m_shared->error;
    }
    if (error)
        std::rethrow_exception(error);
    return call.CancelRequested();
}

quint64 AddWhileWaiting(std::function<void()> work)
{
    g_whileWaiting.push_back({++g_lastTicket, std::move(work)});
    return g_lastTicket;
}

std::function<void()> TakeWhileWaiting(quint64 ticket)
{
    for (auto it = g_whileWaiting.begin(); it != g_whileWaiting.end(); ++it)
        if (it->ticket == ticket) {
            std::function<void()> work = std::move(it->work);
            g_whileWaiting.erase(it);
            return work;
        }
    return {};
}

bool Await(const std::function<void(std::function<void()> ended)> &start, int timeoutMs)
{
    PendingCall call(nullptr);
    auto shared = call.m_shared;
    auto ended = std::make_shared<bool>(false);
    const auto finish = [shared] {
        {
            std::lock_guard lock(shared->mutex);
            shared->workDone = true;
        }
        shared->cv.notify_all();
        wakeGuiThread();
    };
    start([finish, ended] {
        *ended = true;
        finish();
    });
    if (call.Finished())
        return *ended;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, finish);
    limit.start(timeoutMs);
    if (call.m_useLoop && g_hook && g_depth == 0) {
        ++g_depth;
        try {
            g_hook->Wait(call);
        } catch (...) {
        }
        --g_depth;
    }
    call.Exec(QEventLoop::ExcludeUserInputEvents);
    return *ended;
}

} // namespace StatementRunner

WaitingHook *installWaitingHook(WaitingHook *hook)
{
    WaitingHook *previous = g_hook;
    g_hook = hook;
    return previous;
}
