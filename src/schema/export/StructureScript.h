#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class CommandContext;

// The CREATE texts of a table or a whole database as the server gives them,
// and the script file made of them. The texts are never composed here: each
// is the server's own answer to SHOW CREATE TABLE, taken unchanged.
namespace StructureScript {

// What the export collected: for a database its CREATE DATABASE statement
// (without ";") and then the CREATE texts in an order that can be run.
struct Entries
{
    QString database;           // the database the texts belong to
    bool wholeDatabase = false; // true: the first text is CREATE DATABASE
    QStringList texts;
    // Parallel to texts: the base table each text creates, whose rows follow
    // it in a script with data; empty for CREATE DATABASE and views.
    QStringList tables;
};

// The table's (or view's) CREATE text. Q_2 is left closed with the database
// set. A statement the server refuses raises its error.
Entries ForTable(CommandContext &main, const QString &database, const QString &table);

// CREATE DATABASE, then the base tables with every table a foreign key
// refers to before the table that refers to it (in the server's order
// otherwise; a cycle keeps the server's order), then the views in the
// server's order. Q_2 is left closed with the database set.
Entries ForDatabase(CommandContext &main, const QString &database);

// The base tables of the list in an order in which each table's referenced
// tables come first. references holds (table, referenced table) pairs;
// references to tables outside the list and to the table itself are ignored.
QStringList InCreationOrder(const QStringList &tables, const QList<QPair<QString, QString>> &references);

// The script file: each statement ends with ";" and CR LF; after CREATE
// DATABASE comes "USE <database>;" so that the tables are made there. UTF-8.
// quotedDatabase is the database name as it goes into SQL.
QByteArray FileText(const Entries &entries, const QString &quotedDatabase);

// The script with data, written to path as the rows arrive (never held
// whole): the structure as FileText has it, and after each base table its
// rows as multi-row INSERT statements of at most 1 MB (binary values as hex
// literals), read on a connection of their own. The session settings a
// restore needs come first and are put back at the end: foreign key checks
// off (rows may refer to rows of tables that follow), a zero kept in an
// AUTO_INCREMENT column, timestamps in UTC. Written under a temporary name
// and renamed at the end: a failure or a cancel leaves path as it was.
// progress is told the rows written so far. Raises the server's error,
// EStatementCancelled or formats::FormatError.
void WriteWithData(CommandContext &main, const Entries &entries, const QString &path,
                   const std::function<void(qint64 rows)> &progress = {});

} // namespace StructureScript
