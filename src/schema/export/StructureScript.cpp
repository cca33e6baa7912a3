#include "schema/export/StructureScript.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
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

// SHOW CREATE TABLE answers a table with "Create Table" and a view with
// "Create View"; either text is taken as it is.
QString createText(CommandContext &main, const QString &database, const QString &table)
{
    TMySQLServer &server = main.MainServer();
    TMySQLDataset &q = main.Q_2();
    OpenQ2(q, database,
           QStringLiteral("SHOW CREATE TABLE ") + server.QuoteIdentifier(database) + QLatin1Char('.') +
               server.QuoteIdentifier(table));
    QString text = fieldText(q, "Create Table");
    if (text.isEmpty())
        text = fieldText(q, "Create View");
    q.Close();
    return text;
}

// The database's objects in the server's order, views apart (servers
// before views know only tables).
void readObjects(TMySQLServer &server, const QString &database, QStringList &tables, QStringList &views)
{
    TMySQLDataset q;
    q.SetServer(&server);
    q.SetMacrosEnabled(false);
    const bool full = server.IntVer() >= 50002;
    q.SetSQL(QLatin1String(full ? "SHOW FULL TABLES FROM " : "SHOW TABLES FROM ") +
             server.QuoteIdentifier(database));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString name = q.Fields(0)->AsString();
        if (full && q.FieldCount() > 1 && q.Fields(1)->AsString() == QLatin1String("VIEW"))
            views << name;
        else
            tables << name;
    }
    q.Close();
}

QList<QPair<QString, QString>> readReferences(TMySQLServer &server, const QString &database)
{
    QList<QPair<QString, QString>> references;
    if (server.IntVer() < 50106)
        return references; // no foreign key catalogue yet
    TMySQLDataset q;
    q.SetServer(&server);
    q.SetMacrosEnabled(false);
    q.SetSQL(QStringLiteral(
                 "SELECT TABLE_NAME, REFERENCED_TABLE_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS "
                 "WHERE CONSTRAINT_SCHEMA = '") +
             server.EscapeString(database) + QStringLiteral("' AND UNIQUE_CONSTRAINT_SCHEMA = '") +
             server.EscapeString(database) + QLatin1Char('\''));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        references.append({q.Fields(0)->AsString(), q.Fields(1)->AsString()});
    q.Close();
    return references;
}

} // namespace

Entries ForTable(CommandContext &main, const QString &database, const QString &table)
{
    Entries e{database, false, {}, {}};
    e.texts << createText(main, database, table);
    e.tables << (TableSql::IsView(main.MainServer(), database, table) ? QString() : table);
    return e;
}

Entries ForDatabase(CommandContext &main, const QString &database)
{
    TMySQLServer &server = main.MainServer();
    main.Q_2().SetDatabaseName(database);
    QStringList tables;
    QStringList views;
    readObjects(server, database, tables, views);
    tables = InCreationOrder(tables, readReferences(server, database));
    Entries e{database, true, {QStringLiteral("CREATE DATABASE ") + server.QuoteIdentifier(database)}, {{}}};
    for (const QString &name : tables) {
        e.texts << createText(main, database, name);
        e.tables << name;
    }
    for (const QString &name : views) {
        e.texts << createText(main, database, name);
        e.tables << QString();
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

QByteArray FileText(const Entries &entries, const QString &quotedDatabase)
{
    // The file is UTF-8: a client that reads it in its own default character
    // set (latin1 in a C locale) would store non-ASCII names and comments
    // garbled. Servers from 5.5.3 know utf8mb4, older ones from 4.1 utf8;
    // each line is a comment to the servers it is not meant for.
    QString text = QStringLiteral("/*!40101 SET NAMES utf8 */;\r\n/*!50503 SET NAMES utf8mb4 */;\r\n");
    const QLatin1String end(";\r\n");
    for (qsizetype i = 0; i < entries.texts.size(); ++i) {
        text += entries.texts[i] + end;
        if (i == 0 && entries.wholeDatabase)
            text += QStringLiteral("USE ") + quotedDatabase + end;
    }
    return text.toUtf8();
}

} // namespace StructureScript
