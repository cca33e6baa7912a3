#pragma once

#include "shell/Subsystem.h"

// The windows and commands of server administration: status, variables, processes, flush commands, users and
// privileges.
Subsystem AdminSubsystem();
