#include "schema/export/StructureScript.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "schema/export/StructureWriter.h"
#include "schema/operations/TableSql.h"
#include "shell/CommandContext.h"

namespace StructureScript {

namespace {

// The field's text, or empty when the row has no such field.
QString fieldText(TMySQLDataset &q, const char *name)
{
    const TField *f = q.FindField(QLatin1String(name));
    return f && !f->IsNull() ? f->AsString() : QString();
}

QString qualified(TMySQLServer &server, const QString &database, const QString &name)
{
    return server.QuoteIdentifier(database) + QLatin1Char('.') + server.QuoteIdentifier(name);
}

// SHOW CREATE TABLE answers a table with "Create Table" and a view with
// "Create View"; either text is taken as it is. Sent in the database, so
// that a view names the tables of its own database without it.
QString createText(CommandContext &main, RecordSetLease &lease, const QString &database, const QString &table)
{
    TMySQLDataset &q = *lease;
    OpenQ2(lease, database,
           QStringLiteral("SHOW CREATE TABLE ") + qualified(main.MainServer(), database, table));
    QString text = fieldText(q, "Create Table");
    if (text.isEmpty())
        text = fieldText(q, "Create View");
    q.Close();
    return text;
}

// The rows of a listing statement, each as its values' texts.
QList<QStringList> readRows(TMySQLServer &server, const QString &sql)
{
    TMySQLDataset q;
    q.SetServer(&server);
    q.SetMacrosEnabled(false);
    q.SetAllFieldValues(false);
    q.SetSQL(sql);
    q.Open();
    QList<QStringList> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList row;
        for (int c = 0; c < q.FieldCount(); ++c)
            row << q.Fields(c)->AsString();
        rows << row;
    }
    q.Close();
    return rows;
}

// The database's objects in the server's order, views apart (servers
// before views know only tables).
void readObjects(TMySQLServer &server, const QString &database, QStringList &tables, QStringList &views)
{
    const bool full = server.IntVer() >= 50002;
    const QList<QStringList> rows =
        readRows(server, QLatin1String(full ? "SHOW FULL TABLES FROM " : "SHOW TABLES FROM ") +
                             server.QuoteIdentifier(database));
    for (const QStringList &row : rows) {
        if (full && row.size() > 1 && row[1] == QLatin1String("VIEW"))
            views << row[0];
        else
            tables << row[0];
    }
}

QList<QPair<QString, QString>> readReferences(TMySQLServer &server, const QString &database)
{
    QList<QPair<QString, QString>> references;
    if (server.IntVer() < 50106)
        return references; // no foreign key catalogue yet
    const QString db = server.EscapeString(database);
    for (const QStringList &row :
         readRows(server,
                  QStringLiteral("SELECT TABLE_NAME, REFERENCED_TABLE_NAME FROM "
                                 "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '") +
                      db + QStringLiteral("' AND UNIQUE_CONSTRAINT_SCHEMA = '") + db + QLatin1Char('\'')))
        references.append({row.value(0), row.value(1)});
    return references;
}

// CREATE DATABASE as the server states it: with the database's default
// character set and collation.
QString createDatabaseText(CommandContext &main, RecordSetLease &lease, const QString &database)
{
    TMySQLServer &server = main.MainServer();
    QString text;
    if (server.IntVer() >= 40100) {
        OpenQ2(lease, QString(), QStringLiteral("SHOW CREATE DATABASE ") + server.QuoteIdentifier(database));
        text = fieldText(*lease, "Create Database");
        lease->Close();
    }
    return text.isEmpty() ? QStringLiteral("CREATE DATABASE ") + server.QuoteIdentifier(database) : text;
}

// The statements that put a session setting in place around a program
// and back afterwards, in the version comments the command-line client
// and older servers understand.
void setAround(TMySQLServer &server, Program &p, const char *version, const QString &variable,
               const QString &value)
{
    if (value.isEmpty())
        return;
    const QString saved = QStringLiteral("@saved_") + variable;
    const QString open = QStringLiteral("/*!") + QLatin1String(version) + QLatin1Char(' ');
    p.before << open + QStringLiteral("SET ") + saved + QStringLiteral(" = @@") + variable +
                    QStringLiteral(" */");
    p.before << open + QStringLiteral("SET ") + variable + QStringLiteral(" = '") +
                    server.EscapeString(value) + QStringLiteral("' */");
    p.after.prepend(open + QStringLiteral("SET ") + variable + QStringLiteral(" = ") + saved +
                    QStringLiteral(" */"));
}

// One program's CREATE text and settings; nothing when the server shows
// no text (a program of another user, without the right to see it).
void addProgram(CommandContext &main, RecordSetLease &lease, const QString &database, Program::Kind kind,
                const QString &name, std::vector<Program> &programs)
{
    TMySQLServer &server = main.MainServer();
    static const struct
    {
        const char *statement, *textField, *version;
    } kinds[] = {
        {"SHOW CREATE FUNCTION ", "Create Function", "50003"},
        {"SHOW CREATE PROCEDURE ", "Create Procedure", "50003"},
        {"SHOW CREATE TRIGGER ", "SQL Original Statement", "50017"},
        {"SHOW CREATE EVENT ", "Create Event", "50106"},
    };
    const auto &k = kinds[int(kind)];
    TMySQLDataset &q = *lease;
    OpenQ2(lease, database, QLatin1String(k.statement) + qualified(server, database, name));
    Program p;
    p.kind = kind;
    p.name = name;
    p.text = fieldText(q, k.textField);
    setAround(server, p, k.version, QStringLiteral("sql_mode"), fieldText(q, "sql_mode"));
    setAround(server, p, k.version, QStringLiteral("collation_connection"),
              fieldText(q, "collation_connection"));
    if (kind == Program::Kind::Event)
        setAround(server, p, k.version, QStringLiteral("time_zone"), fieldText(q, "time_zone"));
    q.Close();
    if (!p.text.isEmpty())
        programs.push_back(std::move(p));
}

void readTriggers(CommandContext &main, RecordSetLease &lease, const QString &database, const QString &table,
                  std::vector<Program> &programs)
{
    TMySQLServer &server = main.MainServer();
    if (server.IntVer() < 50121)
        return; // no SHOW CREATE TRIGGER yet
    QString sql =
        QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '") +
        server.EscapeString(database) + QLatin1Char('\'');
    if (!table.isEmpty())
        sql += QStringLiteral(" AND EVENT_OBJECT_TABLE = '") + server.EscapeString(table) + QLatin1Char('\'');
    sql += QStringLiteral(" ORDER BY EVENT_OBJECT_TABLE, ACTION_ORDER, TRIGGER_NAME");
    for (const QStringList &row : readRows(server, sql))
        addProgram(main, lease, database, Program::Kind::Trigger, row.value(0), programs);
}

} // namespace

Entries ForTable(CommandContext &main, const QString &database, const QString &table, const Options &options)
{
    RecordSetLease lease = main.Lease();
    Entries e{database, false, {}, {}, {}};
    e.texts << createText(main, lease, database, table);
    const bool view = TableSql::IsView(main.MainServer(), database, table);
    e.tables << (view ? QString() : table);
    if (options.triggers && !view)
        readTriggers(main, lease, database, table, e.programs);
    return e;
}

Entries ForDatabase(CommandContext &main, const QString &database, const Options &options)
{
    TMySQLServer &server = main.MainServer();
    RecordSetLease lease = main.Lease();
    QStringList tables;
    QStringList views;
    readObjects(server, database, tables, views);
    tables = InCreationOrder(tables, readReferences(server, database));
    Entries e{database, true, {createDatabaseText(main, lease, database)}, {{}}, {}};
    for (const QString &name : tables) {
        e.texts << createText(main, lease, database, name);
        e.tables << name;
    }
    for (const QString &name : views) {
        e.texts << createText(main, lease, database, name);
        e.tables << QString();
    }
    const QString db = server.EscapeString(database);
    if (options.routines && server.IntVer() >= 50003) {
        // Functions first: a procedure may call one (which the server does
        // not check at creation), and views that call one follow anyway.
        const QList<QStringList> routines = readRows(
            server, QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES "
                                   "WHERE ROUTINE_SCHEMA = '") +
                        db +
                        QStringLiteral("' AND ROUTINE_TYPE IN ('FUNCTION', 'PROCEDURE') "
                                       "ORDER BY ROUTINE_TYPE = 'PROCEDURE', ROUTINE_NAME"));
        for (const QStringList &row : routines)
            addProgram(main, lease, database,
                       row.value(0) == QLatin1String("FUNCTION") ? Program::Kind::Function
                                                                 : Program::Kind::Procedure,
                       row.value(1), e.programs);
    }
    if (options.triggers)
        readTriggers(main, lease, database, QString(), e.programs);
    if (options.events && server.IntVer() >= 50106) {
        for (const QStringList &row :
             readRows(server, QStringLiteral("SELECT EVENT_NAME FROM information_schema.EVENTS WHERE "
                                             "EVENT_SCHEMA = '") +
                                  db + QStringLiteral("' ORDER BY EVENT_NAME")))
            addProgram(main, lease, database, Program::Kind::Event, row.value(0), e.programs);
    }
    return e;
}

QStringList InCreationOrder(const QStringList &tables, const QList<QPair<QString, QString>> &references)
{
    QStringList done;
    QStringList left = tables;
    const auto ready = [&](const QString &table) {
        for (const auto &[from, to] : references)
            if (from == table && to != table && tables.contains(to) && !done.contains(to))
                return false;
        return true;
    };
    while (!left.isEmpty()) {
        qsizetype next = 0; // a cycle: the first one left goes
        for (qsizetype i = 0; i < left.size(); ++i)
            if (ready(left[i])) {
                next = i;
                break;
            }
        done << left.takeAt(next);
    }
    return done;
}

QByteArray FileText(const Entries &entries, const QString &quotedDatabase, bool databaseName)
{
    // The file is UTF-8: a client that reads it in its own default character
    // set (latin1 in a C locale) would store non-ASCII names and comments
    // garbled. Servers from 5.5.3 know utf8mb4, older ones from 4.1 utf8;
    // each line is a comment to the servers it is not meant for.
    QByteArray text("/*!40101 SET NAMES utf8 */;\r\n/*!50503 SET NAMES utf8mb4 */;\r\n");
    WriteStatements(entries, quotedDatabase, databaseName, [&text](const QByteArray &part) { text += part; });
    return text;
}

Summary Count(const Entries &entries)
{
    Summary s;
    for (qsizetype i = 0; i < entries.texts.size(); ++i) {
        if (i == 0 && entries.wholeDatabase)
            continue;
        if (entries.tables.value(i).isEmpty())
            ++s.views;
        else
            ++s.tables;
    }
    for (const Program &p : entries.programs) {
        switch (p.kind) {
        case Program::Kind::Function:
        case Program::Kind::Procedure:
            ++s.routines;
            break;
        case Program::Kind::Trigger:
            ++s.triggers;
            break;
        case Program::Kind::Event:
            ++s.events;
            break;
        }
    }
    return s;
}

} // namespace StructureScript
