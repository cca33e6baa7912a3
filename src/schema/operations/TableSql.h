#pragma once

#include <QString>
#include <QStringList>

class CommandContext;
class TMySQLDataset;
class TMySQLServer;

// What the table commands share: the texts they send and read, kept apart
// from the menu handlers so that the text surgery can be tested on its own.
namespace TableSql {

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

// Whether the object is a view (servers before views know none).
bool IsView(TMySQLServer &server, const QString &database, const QString &table);

// The table's CREATE TABLE text as the server gives it ("SHOW CREATE TABLE
// db.table", both names quoted), read through Q_2, which is left closed with
// the database set.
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
