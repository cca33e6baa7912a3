#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class CommandContext;
class TMySQLServer;

// Reading and rebuilding one column's definition, so that the column commands
// change only what the user changed: the type split at its own parenthesis,
// the default as the server keeps it (none, NULL, a literal, an expression),
// ON UPDATE, the comment and a character set of its own.
namespace ColumnDefinition {

// A type as the server writes it, split at the parenthesis that closes the
// first one (quotes inside a value list are respected): int(10) unsigned gives
// "int", "10", " unsigned"; enum('a(1)','b') gives "enum", "'a(1)','b'", "".
struct TypeParts
{
    QString keyword;
    QString size;   // between the parentheses, unchanged
    QString suffix; // what follows the closing parenthesis (unsigned, zerofill, ...)
};
TypeParts SplitType(const QString &type);

// The type text to send: keyword, "(size)" when size is not empty, suffix.
// The members of an ENUM or SET list are escaped on the server's connection
// (quoted members are read back first; unquoted ones are taken as typed).
QString TypeText(TMySQLServer &server, const QString &keyword, const QString &size,
                 const QString &suffix = {});

// Types on which an empty default must not become default '' (strict mode
// refuses it on numbers, dates and times, and on an ENUM without an empty
// member; BLOB/TEXT/JSON take no literal default on MySQL).
bool TakesNoEmptyDefault(const QString &keyword);
// Types that carry a character set and collation.
bool IsCharacterType(const QString &keyword);

// A value literal escaped on the server's connection, between apostrophes.
QString Literal(TMySQLServer &server, const QString &value);

// The column as SHOW CREATE TABLE shows it.
struct Existing
{
    enum class Default { None, Null, Literal, Expression };
    QString definition; // everything after the name, without the trailing comma
    Default defaultKind = Default::None;
    QString defaultValue; // a literal's value (unescaped) or the expression text
    QString onUpdate;     // expression of ON UPDATE, or empty
    QString comment;      // unescaped, empty when none
    QString charset;      // " CHARACTER SET x COLLATE y" or " COLLATE y" when the column has its own
    bool generated = false;
};

// What an edit changes in a column's definition; what it leaves unset stays
// as the definition has it, word for word.
struct Edit
{
    std::optional<QString> type;          // the new type text ("varchar(20)", "int(10) unsigned")
    bool dropCharset = false;             // the new type carries no character set
    std::optional<bool> notNull;          // NOT NULL, or NULL
    std::optional<QString> defaultClause; // "DEFAULT ...", or empty for none
    std::optional<bool> autoIncrement;
};

// The definition with the edit's parts replaced, inserted or removed and
// everything else (CHECK constraints, INVISIBLE, COMPRESSED, ON UPDATE,
// SRID, generation, WITHOUT SYSTEM VERSIONING, COMMENT, ...) kept as it stands.
QString EditDefinition(const QString &definition, const Edit &edit);

// Parses one column definition (the text after the name).
Existing Parse(const QString &definition);
// Finds the column's line in a CREATE TABLE text; nullopt when it is not there.
std::optional<Existing> FromCreateTable(const QString &createTable, const QString &column);
// Reads SHOW CREATE TABLE of the table through a lease of Q_2.
std::optional<Existing> Read(CommandContext &main, const QString &database, const QString &table,
                             const QString &column);

} // namespace ColumnDefinition
