#pragma once

#include "dataset/Guarded.h"

#include <QApplication>
#include <utility>

// A slot for connect() that runs f through Guarded::Run; the signal's
// arguments are dropped. For slots that need them, call Guarded::Run inside.
template <class F> auto guarded(F f)
{
    return [f = std::move(f)](auto &&...) { Guarded::Run(f); };
}

// The application object: every event delivered through it is guarded as a
// last resort, so an exception that escapes an event handler is reported
// instead of ending the program.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};
