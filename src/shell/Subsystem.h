#pragma once

#include <functional>
#include <vector>

class MainFrame;
class WindowRegistry;

// One part of the program that brings windows and commands (the shell itself,
// the main window's features, schema editing, data, administration). Its
// windows are registered before any window is made; its features and
// commands are installed on the main window once all windows exist.
struct Subsystem
{
    std::function<void(WindowRegistry &)> registerWindows;
    std::function<void(MainFrame &)> install;
};

using Subsystems = std::vector<Subsystem>;

// The shell's own windows: the main window, the working window, the language
// choice, and the help viewer, quick help and information dialog.
Subsystem ShellSubsystem();
