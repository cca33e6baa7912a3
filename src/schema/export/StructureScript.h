#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CommandContext;

// The CREATE texts of a table or a whole database as the server gives them,
// and the script file made of them. The texts are never composed here: each
// is the server's own answer to SHOW CREATE ..., taken unchanged.
namespace StructureScript {

// What the user chose to export.
struct Options
{
    bool withData = false;    // each base table's rows after its CREATE text
    bool databaseName = true; // CREATE DATABASE and USE (a database), USE (a table)
    bool routines = true;     // stored functions and procedures (a database)
    bool triggers = true;
    bool events = true; // (a database)
};

// A stored program (routine, trigger or event): its CREATE text and the
// session settings it was made under, which the script sets around it.
struct Program
{
    enum class Kind { Function, Procedure, Trigger, Event };
    Kind kind = Kind::Procedure;
    QString name;
    QString text;
    // SET statements (without ";") before the text and after it, built with
    // the connection's escaping.
    QStringList before, after;
};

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
    // Functions, procedures, triggers and events, in that order.
    std::vector<Program> programs;
};

// The table's (or view's) CREATE text, read through a lease of Q_2, and
// with options.triggers the table's triggers. A statement the server
// refuses raises its error.
Entries ForTable(CommandContext &main, const QString &database, const QString &table,
                 const Options &options = {});

// CREATE DATABASE as the server gives it (with its character set and
// collation), then the base tables with every table a foreign key refers
// to before the table that refers to it (in the server's order otherwise;
// a cycle keeps the server's order), then the views in the server's order;
// and the stored programs the options ask for.
Entries ForDatabase(CommandContext &main, const QString &database, const Options &options = {});

// The base tables of the list in an order in which each table's referenced
// tables come first. references holds (table, referenced table) pairs;
// references to tables outside the list and to the table itself are ignored.
QStringList InCreationOrder(const QStringList &tables, const QList<QPair<QString, QString>> &references);

// The script file: each statement ends with ";" and CR LF. With the
// database name, after CREATE DATABASE comes "USE <database>;" so that the
// tables are made there (a table export gets the USE line only); without
// it the script makes everything in the database the client has selected,
// so it restores under any name. Base tables come first, then functions
// and procedures, then views (which may call functions), then triggers and
// events; each program between "DELIMITER ;;" and "DELIMITER ;" with the
// settings it was made under. UTF-8. quotedDatabase is the database name as
// it goes into SQL.
QByteArray FileText(const Entries &entries, const QString &quotedDatabase, bool databaseName = true);

// What a script holds, for the message at the end of the export.
struct Summary
{
    int tables = 0;
    int views = 0;
    qint64 rows = 0;
    int routines = 0;
    int triggers = 0;
    int events = 0;
    // Base tables written whose engine has no transactions: their rows are
    // not part of the snapshot.
    QStringList withoutTransactions;
};
Summary Count(const Entries &entries);

// The script with data, written to path as the rows arrive (never held
// whole): the script as FileText has it, and after each base table its
// rows as multi-row INSERT statements of at most 1 MB (binary values as hex
// literals). All rows are read on one connection of their own in one
// consistent snapshot (START TRANSACTION WITH CONSISTENT SNAPSHOT), so the
// file holds the tables as they were at one moment (tables of engines
// without transactions excepted: Summary names them). The session settings
// a restore needs come first and are put back at the end: foreign key
// checks off (rows may refer to rows of tables that follow), a zero kept in
// an AUTO_INCREMENT column, timestamps in UTC. Written under a temporary
// name and renamed at the end: a failure or a cancel leaves path as it
// was. progress is told the rows written so far. Raises the server's
// error, EStatementCancelled or formats::FormatError.
Summary WriteWithData(CommandContext &main, const Entries &entries, const QString &path,
                      const std::function<void(qint64 rows)> &progress = {}, bool databaseName = true);

} // namespace StructureScript
