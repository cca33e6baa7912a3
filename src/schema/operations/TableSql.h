#pragma once

#include "schema/SchemaStatements.h" // OpenQ2

#include <QString>
#include <QStringList>

class CommandContext;
class TMySQLDataset;
class TMySQLServer;

// What the table commands share: the texts they send and read, kept apart
// from the menu handlers so that the text surgery can be tested on its own.
namespace TableSql {

// Whether the object is a view (servers before views know none).
bool IsView(TMySQLServer &server, const QString &database, const QString &table);

// The table's CREATE TABLE text as the server gives it ("SHOW CREATE TABLE
// db.table", both names quoted), read through a lease of Q_2.
QString CreateTableText(CommandContext &main, const QString &database, const QString &table);

// The CREATE TABLE text with the table name that follows "CREATE TABLE "
// replaced by quotedName; the rest stays byte for byte. Empty when the text
// does not start so.
QString WithTableName(const QString &createText, const QString &quotedName);

// The CREATE TABLE text without the "CONSTRAINT name " in front of each
// FOREIGN KEY clause, so the server names the keys of a copy in the same
// database (their names are unique per database). Names, strings and
// comments are skipped over, never edited.
QString WithoutForeignKeyNames(const QString &createText);

// The column list for copying rows: empty when SELECT * copies every value
// (the plain statement), otherwise the quoted names of the columns that
// take values, comma separated: generated columns take none, and invisible
// ones are left out by "*".
QString CopyColumns(TMySQLServer &server, const QString &database, const QString &table);

} // namespace TableSql
