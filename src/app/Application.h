#pragma once

#include "app/Windows.h"

#include <functional>

struct AppContext;
class TFMain;

// Creates the application, the windows and runs the event loop.
int runQuarzel(int argc, char **argv);

// The program's windows on a context: every window of the fixed creation
// order that exists, the main window first. runQuarzel makes one on the
// executable's directory; tests make one on a temporary directory, with
// scripted prompts installed, and show the main window to run the start-up.
class QuarzelShell
{
public:
    // progress(done, total) is told after each of windows 5 to 26.
    explicit QuarzelShell(AppContext &ctx, const std::function<void(int, int)> &progress = {});
    ~QuarzelShell();

    TFMain &Main() const { return *m_main; }
    TWindows &Windows() { return m_windows; }

private:
    TWindows m_windows;
    TFMain *m_main = nullptr;
};
