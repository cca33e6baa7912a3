#pragma once

#include "dataset/Guarded.h"

#include <QApplication>
#include <type_traits>
#include <utility>

// A slot for connect() that runs f through Guarded::Run, with the signal's
// arguments when f takes them, else without.
template <class F> auto guarded(F f)
{
    return [f = std::move(f)](auto &&...args) {
        if constexpr (std::is_invocable_v<const F &, decltype(args)...>)
            Guarded::Run([&] { f(args...); });
        else
            Guarded::Run(f);
    };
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
