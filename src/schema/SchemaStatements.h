#pragma once

#include <QString>

class TMySQLDataset;

class CommandContext;

// The statement channel of the schema commands: Q_2, closed first, its SQL
// text emptied and its database set to the one the command works in; the
// statement is sent unchanged as one statement (any result dropped). A
// refusal raises the access layer's error.
void ExecuteInDatabase(CommandContext &main, const QString &database, const QString &sql);

// Q_2 as the other commands expect it once a command is done with it, also
// when a statement failed: closed, no database, macros as before.
class Q2Reset
{
public:
    explicit Q2Reset(TMySQLDataset &q);
    ~Q2Reset();
    Q2Reset(const Q2Reset &) = delete;
    Q2Reset &operator=(const Q2Reset &) = delete;

private:
    TMySQLDataset &m_q;
    bool m_macros;
};

// Opens Q_2 on a statement in a database, keeping its rows. Macros are off:
// a name with brackets is a name, not a macro.
void OpenQ2(TMySQLDataset &q, const QString &database, const QString &sql);
