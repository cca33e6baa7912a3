/*
 * Runs the tree's catalog statements on one local-result dataset bound to the main server and
 * turns the rows into names and node kinds. Each listing opens its statement through open, reads
 * every row and closes the dataset before returning, so the listings can follow one another on the
 * same dataset. The statements chosen depend on the server's integer version, compared with the
 * thresholds below. Every executed statement is passed to the main frame's statement log with its
 * affected-row count.
 */
#include "app/tree/TreeListing.h"

#include "access/TMySQLServer.h"
#include "shell/MainFrame.h"

#include <QTreeWidgetItem>

NodeKind TreeNodes::Kind(const QTreeWidgetItem *node)
{
    return NodeKind(node->data(0, KindRole).toInt());
}

namespace {

// Servers from these versions know the statement or the listing.
constexpr quint32 kFullTables = 50002; // SHOW FULL TABLES with Table_type
constexpr quint32 kRoutines = 50010;   // information_schema.ROUTINES and TRIGGERS
constexpr quint32 kEvents = 50106;     // information_schema.EVENTS

} // namespace

TreeListing::TreeListing(MainFrame &main) : m_main(main)
{
    m_q.SetServer(&main.MainServer());
    // Names may hold the macro delimiters; the listings are sent as written.
    m_q.SetMacrosEnabled(false);
    // Listings need no value lists of their columns (that would cost a
    // listing of the database's tables after each of them).
    m_q.SetAllFieldValues(false);
    m_q.SetResultType(rtLocal);
    m_q.OnExecSQL = [this](TMySQLDatasetBase *q, QString &sql, bool &) {
        m_main.LogStatement(sql, q->AffectedRows());
    };
}

void TreeListing::open(const QString &database, const QString &sql)
{
    // Closing first lets open run even if an earlier listing left a result open.
    if (m_q.Active())
        m_q.Close();
    // No default database: every statement names its database itself.
    m_q.SetDatabaseName(database);
    m_q.SetSQL(sql);
    m_q.Open();
}

QStringList TreeListing::Databases()
{
    // With a profile database set, only that name is returned and no statement is sent.
    if (!m_main.ProfileDatabase().isEmpty())
        return {m_main.ProfileDatabase()};
    open(QString(), QStringLiteral("show databases"));
    QStringList names;
    for (m_q.First(); !m_q.Eof(); m_q.Next())
        names << m_q.Fields(0)->AsString();
    m_q.Close();
    return names;
}

std::vector<TreeListing::Object> TreeListing::Objects(const QString &database)
{
    TMySQLServer &server = m_main.MainServer();
    const quint32 version = server.IntVer();
    // SHOW takes the quoted identifier, while the information_schema queries below compare the
    // name as an escaped string literal.
    const QString db = server.QuoteIdentifier(database);
    std::vector<Object> objects;
    open(QString(), (version >= kFullTables ? QStringLiteral("show full tables from ")
                                            : QStringLiteral("show tables from ")) +
                        db);
    for (m_q.First(); !m_q.Eof(); m_q.Next()) {
        // With FULL the second column is Table_type; without it there is only one column, so
        // everything counts as a table.
        const bool view = m_q.FieldCount() > 1 && m_q.Fields(1)->AsString() == QLatin1String("VIEW");
        objects.push_back({m_q.Fields(0)->AsString(), view ? NodeKind::View : NodeKind::Table});
    }
    m_q.Close();
    if (version < kRoutines)
        return objects;

    // One statement for the routines, triggers and events, so that expanding
    // a database costs two statements whatever it holds.
    const QString name = QLatin1Char('\'') + server.EscapeString(database) + QLatin1Char('\'');
    // The leading constant 1, 2 or 3 groups routines, triggers and events. "order by 1, 2 desc, 3"
    // then lists PROCEDURE before FUNCTION within the routines, each sorted by name.
    QString sql =
        QStringLiteral("select 1, ROUTINE_TYPE, ROUTINE_NAME from information_schema.ROUTINES "
                       "where ROUTINE_SCHEMA = %1 and ROUTINE_TYPE in ('PROCEDURE', 'FUNCTION') "
                       "union all select 2, 'TRIGGER', TRIGGER_NAME from information_schema.TRIGGERS "
                       "where TRIGGER_SCHEMA = %1")
            .arg(name);
    if (version >= kEvents)
        sql += QStringLiteral(" union all select 3, 'EVENT', EVENT_NAME from information_schema.EVENTS "
                              "where EVENT_SCHEMA = %1")
                   .arg(name);
    sql += QStringLiteral(" order by 1, 2 desc, 3");
    open(QString(), sql);
    for (m_q.First(); !m_q.Eof(); m_q.Next()) {
        const QString type = m_q.Fields(1)->AsString();
        // Any type other than the first three can only come from the EVENTS branch, hence the
        // fallback.
        const NodeKind kind = type == QLatin1String("PROCEDURE")  ? NodeKind::Procedure
                              : type == QLatin1String("FUNCTION") ? NodeKind::Function
                              : type == QLatin1String("TRIGGER")  ? NodeKind::Trigger
                                                                  : NodeKind::Event;
        objects.push_back({m_q.Fields(2)->AsString(), kind});
    }
    m_q.Close();
    return objects;
}

std::vector<TreeListing::Found> TreeListing::FindTables(const QString &text, int limit)
{
    TMySQLServer &server = m_main.MainServer();
    // Needs information_schema (the same threshold as routines); an empty text sends no statement.
    if (server.IntVer() < kRoutines || text.isEmpty())
        return {};
    // The text is matched as it is: LIKE's own signs in it are escaped.
    QString pattern = text.toLower();
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    pattern.replace(QLatin1Char('%'), QLatin1String("\\%"));
    pattern.replace(QLatin1Char('_'), QLatin1String("\\_"));
    QString sql = QStringLiteral("select TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE from information_schema.TABLES "
                                 "where lower(TABLE_NAME) like '%%1%'")
                      .arg(server.EscapeString(pattern));
    if (!m_main.ProfileDatabase().isEmpty())
        sql += QStringLiteral(" and TABLE_SCHEMA = '%1'").arg(server.EscapeString(m_main.ProfileDatabase()));
    // The limit cuts the list after ordering by schema and name, so the last schemas
    // alphabetically lose rows first.
    sql += QStringLiteral(" order by 1, 2 limit %1").arg(limit);
    open(QString(), sql);
    std::vector<Found> found;
    for (m_q.First(); !m_q.Eof(); m_q.Next()) {
        const bool view = m_q.Fields(2)->AsString() == QLatin1String("VIEW");
        found.push_back({m_q.Fields(0)->AsString(),
                         {m_q.Fields(1)->AsString(), view ? NodeKind::View : NodeKind::Table}});
    }
    m_q.Close();
    return found;
}

QString TreeListing::Definition(const QString &database, const QString &name, NodeKind kind)
{
    const TMySQLServer &server = m_main.MainServer();
    // Tables and views both fall to SHOW CREATE TABLE through the default branch.
    const char *statement = "show create table ";
    switch (kind) {
    case NodeKind::Procedure:
        statement = "show create procedure ";
        break;
    case NodeKind::Function:
        statement = "show create function ";
        break;
    case NodeKind::Trigger:
        statement = "show create trigger ";
        break;
    case NodeKind::Event:
        statement = "show create event ";
        break;
    default:
        break;
    }
    open(QString(), QLatin1String(statement) + server.QuoteIdentifier(database) + QLatin1Char('.') +
                        server.QuoteIdentifier(name));
    QString text;
    // The first of these columns present in the result holds the text. A NULL value, or none of
    // them being present, gives an empty string.
    for (const char *column : {"Create Table", "Create View", "Create Procedure", "Create Function",
                               "SQL Original Statement", "Create Event"})
        if (const TField *field = m_q.FindField(QLatin1String(column))) {
            text = field->IsNull() ? QString() : field->AsString();
            break;
        }
    m_q.Close();
    return text;
}
