#pragma once

#include <QString>

class CommandContext;
class RecordSetLease;

// The statement channel of the schema commands: Q_2, borrowed for the one
// statement, with its database set to the one the command works in; the
// statement is sent unchanged as one statement (any result dropped). A
// refusal raises the access layer's error.
void ExecuteInDatabase(CommandContext &main, const QString &database, const QString &sql);

// Opens the borrowed record set on a statement in a database, keeping its
// rows until the lease ends. Macros are off: a name with brackets is a
// name, not a macro.
void OpenQ2(RecordSetLease &q, const QString &database, const QString &sql);
