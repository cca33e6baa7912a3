#pragma once

#include "shell/Subsystem.h"
#include "shell/WindowRegistry.h"

#include <functional>

struct AppContext;
class TFMain;

// Creates the application, the windows of the subsystems and runs the event
// loop.
int runQuarzel(int argc, char **argv, const Subsystems &subsystems);

// The program's windows on a context: every registered window, the main
// window first, with the subsystems' features installed. runQuarzel makes one
// on the executable's directory; tests make one on a temporary directory,
// with scripted prompts installed, and show the main window to run the
// start-up.
class QuarzelShell
{
public:
    // progress(done, total) is told after each of windows 5 to 26.
    QuarzelShell(AppContext &ctx, const Subsystems &subsystems,
                 const std::function<void(int, int)> &progress = {});
    ~QuarzelShell();

    TFMain &Main() const { return *m_main; }
    WindowRegistry &Windows() { return m_windows; }

private:
    WindowRegistry m_windows;
    TFMain *m_main = nullptr;
};
