#pragma once

#include "shell/Subsystem.h"

// The windows and commands of data and queries: the data window and its editors, the filter, the SQL window,
// the query builder, the export and import wizards.
Subsystem DataSubsystem();
