#pragma once

#include "access/StatementRunner.h"

#include <QStringList>
#include <QTimer>

// Plays the user who presses Cancel as soon as the working window would
// show: cancels on entry and again on every tick until the call ends (a
// cancel while a KILL is on its way is a no-op).
class CancellingHook : public WaitingHook
{
public:
    void Wait(PendingCall &call) override
    {
        ++waits;
        QTimer again;
        QObject::connect(&again, &QTimer::timeout, [&call] { call.Cancel(); });
        again.start(50);
        call.Cancel();
        call.Exec(QEventLoop::ExcludeUserInputEvents);
        if (!call.CancelError().isEmpty())
            cancelErrors << call.CancelError();
    }
    int waits = 0;
    QStringList cancelErrors;
};

// Installs a waiting hook for its scope.
struct HookScope
{
    explicit HookScope(WaitingHook *hook) : previous(installWaitingHook(hook)) {}
    ~HookScope() { installWaitingHook(previous); }
    WaitingHook *previous;
};
