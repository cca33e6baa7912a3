#pragma once

#include "shell/Subsystem.h"

// The main window's own features and windows (tree, monitor, search,
// profiles, options, menus, help).
Subsystem AppSubsystem();

// Every subsystem of the program, in the order they are installed: the shell,
// the main window's features, then schema editing, data and administration.
Subsystems ProgramSubsystems();
