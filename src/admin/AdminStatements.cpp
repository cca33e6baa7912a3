/*
 * Builds the fixed statement texts of the administration commands. It chooses between variants by
 * comparing the server's IntVer with version thresholds and, for the host cache, by whether the
 * version text names MariaDB.
 */
#include "admin/AdminStatements.h"

namespace AdminStatements {

namespace {

constexpr quint32 kGlobalShow = 50002;     // SHOW GLOBAL STATUS / VARIABLES
constexpr quint32 kKillQuery = 50000;      // KILL QUERY
constexpr quint32 kHostCacheTable = 80023; // performance_schema.host_cache can be truncated

// Accepts only a non-empty run of ASCII digits: "42" passes, while "", "-3", " 7" or "12a" fail.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString Status(const ServerKind &server)
{
    return server.intVer >= kGlobalShow ? QStringLiteral("SHOW GLOBAL STATUS")
                                        : QStringLiteral("SHOW STATUS");
}

QString Variables(const ServerKind &server)
{
    return server.intVer >= kGlobalShow ? QStringLiteral("SHOW GLOBAL VARIABLES")
                                        : QStringLiteral("SHOW VARIABLES");
}

QString ProcessList(ProcessText text)
{
    return text == ProcessText::Full ? QStringLiteral("SHOW FULL PROCESSLIST")
                                     : QStringLiteral("SHOW PROCESSLIST");
}

QString FlushStatement(Flush what, const ServerKind &server)
{
    switch (what) {
    case Flush::Privileges:
        return QStringLiteral("FLUSH PRIVILEGES;");
    case Flush::Tables:
        return QStringLiteral("FLUSH TABLES;");
    case Flush::Logs:
        return QStringLiteral("FLUSH LOGS;");
    case Flush::Hosts:
        // A MariaDB server keeps FLUSH HOSTS however high its IntVer. Any other server truncates
        // the table once IntVer reaches kHostCacheTable.
        if (!server.IsMariaDB() && server.intVer >= kHostCacheTable)
            return QStringLiteral("TRUNCATE TABLE performance_schema.host_cache");
        return QStringLiteral("FLUSH HOSTS;");
    case Flush::Status:
        return QStringLiteral("FLUSH STATUS;");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

bool HasKillQuery(const ServerKind &server)
{
    return server.intVer >= kKillQuery;
}

QString KillStatement(Kill what, const QString &processId)
{
    if (!allDigits(processId))
        return QString();
    // For example, Kill::Query with "42" gives "KILL QUERY 42;", and Kill::Connection gives "KILL
    // 42;".
    return (what == Kill::Query ? QStringLiteral("KILL QUERY ") : QStringLiteral("KILL ")) + processId +
           QLatin1Char(';');
}

} // namespace AdminStatements
