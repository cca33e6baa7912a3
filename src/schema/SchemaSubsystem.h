#pragma once

#include "shell/Subsystem.h"

// The windows and commands of schema editing: name check and confirmations, database, table, column and key
// commands, structure export and printing.
Subsystem SchemaSubsystem();
