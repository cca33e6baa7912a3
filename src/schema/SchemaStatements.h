#pragma once

#include <QString>

class CommandContext;

// The statement channel of the schema commands: Q_2, closed first, its SQL
// text emptied and its database set to the one the command works in; the
// statement is sent unchanged as one statement (any result dropped). A
// refusal raises the access layer's error.
void ExecuteInDatabase(CommandContext &main, const QString &database, const QString &sql);
