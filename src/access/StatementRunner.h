#pragma once

#include "access/ConnectSettings.h"

#include <QEventLoop>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class ClientApi;
class PendingCall;

// What the program does while the access layer waits for the server. The
// shell installs one that shows the working window (modal, with Cancel);
// without one, the wait runs a local event loop that lets no user input
// through. GUI thread only.
class WaitingHook
{
public:
    virtual ~WaitingHook() = default;

    // Called on the GUI thread after a blocking call has run for a moment on
    // the worker thread. Must return only once call.Finished(): it keeps the
    // event loop running (call.Exec) so the program paints, lets no user
    // input start anything else, and passes the user's cancel request to
    // call.Cancel().
    virtual void Wait(PendingCall &call) = 0;
};

// Installs hook (not owned; nullptr restores the default). Returns the previous one.
WaitingHook *installWaitingHook(WaitingHook *hook);

// How a running statement is stopped: KILL QUERY with the connection's id,
// sent over a second, short-lived connection with the same settings. When
// that KILL fails, or has not got through CutAfterMs after the Cancel (a
// server that does not answer), the busy connection's socket is shut down:
// the blocking call then ends at once with the lost-connection error, and
// cut (when given) is set, so the owner knows the connection is broken.
struct CancelTarget
{
    ClientApi *api = nullptr;
    ConnectSettings settings;
    unsigned long threadId = 0;
    int socket = -1; // the busy connection's socket; -1: never shut down
    std::shared_ptr<std::atomic<bool>> cut;
};

namespace StatementRunner {
bool Run(MYSQL *handle, const std::function<void()> &blocking, const CancelTarget *cancel);
bool Await(const std::function<void(std::function<void()> ended)> &start, int timeoutMs);

// GUI work for the time the server executes the next statement, when the
// GUI thread would only wait: the next Run on the GUI thread that hands its
// call to the worker does all work added so far, in order, right after
// handing the call over, then waits as always. A Run that does not hand its
// call over (nested, off the GUI thread) leaves it; whoever added work takes
// it back by its ticket and does it then (TakeWhileWaiting). The work must
// not run statements; what it throws is dropped (the statement's result must
// not be lost for it).
quint64 AddWhileWaiting(std::function<void()> work);
// The work of the ticket, taken back; empty when a statement took it.
std::function<void()> TakeWhileWaiting(quint64 ticket);

// Work added for the wait of the next statement and done at the latest by
// Finish or, when that is never reached (a statement failed), on leaving the
// scope, where what it throws is dropped.
class WhileWaiting
{
public:
    explicit WhileWaiting(std::function<void()> work) : m_ticket(AddWhileWaiting(std::move(work))) {}
    ~WhileWaiting()
    {
        try {
            Finish();
        } catch (...) {
        }
    }
    WhileWaiting(const WhileWaiting &) = delete;
    WhileWaiting &operator=(const WhileWaiting &) = delete;

    void Finish()
    {
        if (const std::function<void()> work = TakeWhileWaiting(m_ticket))
            work();
    }

private:
    quint64 m_ticket;
};
} // namespace StatementRunner

// One blocking call in progress, as the waiting hook sees it. Lives on the
// GUI thread's stack for the duration of StatementRunner::Run.
class PendingCall
{
public:
    PendingCall(const PendingCall &) = delete;
    PendingCall &operator=(const PendingCall &) = delete;
    ~PendingCall();

    // How long a KILL may take before the connection is shut down instead.
    static constexpr int CutAfterMs = 600;

    // The call has ended, and so has the KILL of a cancel, if one was sent
    // (unless the connection was shut down: a KILL still on its way then
    // can only reach the old connection, and is left to end by itself).
    bool Finished() const;
    bool Cancellable() const { return m_cancel != nullptr; }
    // Asks the server to stop the statement (a no-op when not cancellable,
    // while an earlier KILL is still on its way, or once the connection was
    // shut down). Never blocks; ends the call within CutAfterMs and a bit
    // whether or not the server answers (see CancelTarget).
    void Cancel();
    // Whether the connection was shut down to end the call.
    bool Cut() const;
    bool CancelRequested() const { return m_cancelRequested; }
    // Why the last KILL could not be sent (empty when it was).
    QString CancelError() const;

    // Runs a local event loop with the given flags until Finished(), or
    // until timeoutMs has passed when it is not negative. Without an
    // application object it just waits.
    void Exec(QEventLoop::ProcessEventsFlags flags, int timeoutMs = -1);

private:
    friend bool StatementRunner::Run(MYSQL *, const std::function<void()> &, const CancelTarget *);
    friend bool StatementRunner::Await(const std::function<void(std::function<void()>)> &, int);
    struct Shared;
    explicit PendingCall(const CancelTarget *cancel);
    bool waitFor(int timeoutMs); // without an event loop

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<CancelTarget> m_cancel;
    bool m_cancelRequested = false;
    bool m_useLoop = false;
};

// Runs the blocking client calls of a statement (send, read the result, fetch
// rows, connect) on a worker thread while the GUI thread keeps its event loop
// going through the waiting hook; returns when they have ended. A call that
// ends within a few milliseconds never enters an event loop.
//
// blocking may touch only the client library and data that nothing on the
// GUI thread reads meanwhile (no record-set state, no Qt objects); it must
// not throw (what it throws is passed on). Without an application object, off
// the GUI thread, or inside another call's wait (a nested call), blocking runs
// right here instead; a nested call on the handle that is busy raises
// EDatabaseError rather than use it from two threads.
namespace StatementRunner {

// Returns whether a cancel was requested while the call ran; what that
// means (a result closed, the interruption error) is the caller's to judge.
bool Run(MYSQL *handle, const std::function<void()> &blocking, const CancelTarget *cancel);

// Waits, through the waiting hook and without Cancel, for work that ends on
// the GUI thread's event loop (an asynchronous job): start begins it and
// receives the function to call when it has ended (any time, also after the
// wait gave up). Returns false when timeoutMs passed first. GUI thread.
bool Await(const std::function<void(std::function<void()> ended)> &start, int timeoutMs);

// Whether a call is being waited for now (GUI thread).
bool Busy();

// The server's error numbers for a statement stopped by KILL.
bool IsInterruption(unsigned int errorNumber);

} // namespace StatementRunner
