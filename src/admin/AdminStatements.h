#pragma once

#include <QString>

// The fixed statements of the administration commands, chosen by the
// server's version where current servers differ from old ones. No widgets,
// no connection: the callers send them.
namespace AdminStatements {

// What a server answers to: its version text (ServerVersion, where MariaDB
// names itself) and IntVer.
struct ServerKind
{
    QString version;
    quint32 intVer = 0;

    bool IsMariaDB() const { return version.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive); }
};

// From server 5.0.2 on a plain SHOW STATUS / SHOW VARIABLES gives the
// values of the session; the commands show the server's global ones.
QString Status(const ServerKind &server);
QString Variables(const ServerKind &server);

// SHOW FULL PROCESSLIST keeps the whole statement text in Info instead of
// its first 100 characters.
enum class ProcessText { Short, Full };
QString ProcessList(ProcessText text);

enum class Flush { Privileges, Tables, Logs, Hosts, Status };
// MySQL removed FLUSH HOSTS (8.4); from 8.0.23 on the host cache is emptied
// by truncating its performance schema table. MariaDB keeps FLUSH HOSTS.
QString FlushStatement(Flush what, const ServerKind &server);

// KILL QUERY (server 5.0 and later) stops the running statement and leaves
// the connection open.
enum class Kill { Connection, Query };
bool HasKillQuery(const ServerKind &server);
// The kill statement for a process id as listed, or an empty text when the
// id is not all ASCII digits (nothing else may reach the statement).
QString KillStatement(Kill what, const QString &processId);

} // namespace AdminStatements
