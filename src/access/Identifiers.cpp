/*
 * Decides whether a name may appear bare in SQL text, and backquotes it otherwise. QuoteName is
 * the entry point: it checks the name against the plain-name pattern, the reserved-word table, the
 * character-set table and the caller's own list, and quotes the name as soon as any check fails.
 * Both tables are searched with std::binary_search using strcmp, so each must stay sorted in that
 * order. In that order "_" sorts after every upper-case letter, which is why DOUBLE comes before
 * DO_DOMAIN_IDS.
 */
#include "access/Identifiers.h"

#include <algorithm>
#include <cstring>

namespace {

// Reserved words of MySQL 8 and MariaDB 11 (the words a server rejects as a
// bare name in some statement), including those reserved only in one SQL
// mode. Upper case, sorted by strcmp for the binary search. Quoting a word
// that a given server would accept costs nothing, so the list is the union.
// clang-format off
const char *const Reserved[] = {
    "ACCESSIBLE", "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC", "ASENSITIVE", "BEFORE",
    "BETWEEN", "BIGINT", "BINARY", "BLOB", "BODY", "BOTH", "BY", "CALL", "CASCADE", "CASE",
    "CHANGE", "CHAR", "CHARACTER", "CHECK", "COLLATE", "COLUMN", "CONDITION", "CONSTRAINT",
    "CONTINUE", "CONVERT", "CREATE", "CROSS", "CUBE", "CUME_DIST", "CURRENT_DATE", "CURRENT_ROLE",
    "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE", "DATABASES",
    "DAY_HOUR", "DAY_MICROSECOND", "DAY_MINUTE", "DAY_SECOND", "DEC", "DECIMAL", "DECLARE",
    "DEFAULT", "DELAYED", "DELETE", "DELETE_DOMAIN_ID", "DENSE_RANK", "DESC", "DESCRIBE",
    "DETERMINISTIC", "DISTINCT", "DISTINCTROW", "DIV", "DOUBLE", "DO_DOMAIN_IDS", "DROP", "DUAL",
    "EACH", "ELSE", "ELSEIF", "ELSIF", "EMPTY", "ENCLOSED", "ESCAPED", "EXCEPT", "EXISTS", "EXIT",
    "EXPLAIN", "FALSE", "FETCH", "FIRST_VALUE", "FLOAT", "FLOAT4", "FLOAT8", "FOR", "FORCE",
    "FOREIGN", "FROM", "FULLTEXT", "FUNCTION", "GENERAL", "GENERATED", "GET", "GOTO", "GRANT",
    "GROUP", "GROUPING", "GROUPS", "HAVING", "HIGH_PRIORITY", "HOUR_MICROSECOND", "HOUR_MINUTE",
    "HOUR_SECOND", "IF", "IGNORE", "IGNORE_DOMAIN_IDS", "IGNORE_SERVER_IDS", "IN", "INDEX",
    "INFILE", "INNER", "INOUT", "INSENSITIVE", "INSERT", "INT", "INT1", "INT2", "INT3", "INT4",
    "INT8", "INTEGER", "INTERSECT", "INTERVAL", "INTO", "IO_AFTER_GTIDS", "IO_BEFORE_GTIDS", "IS",
    "ITERATE", "JOIN", "JSON_TABLE", "KEY", "KEYS", "KILL", "LAG", "LAST_VALUE", "LATERAL", "LEAD",
    "LEADING", "LEAVE", "LEFT", "LIKE", "LIMIT", "LINEAR", "LINES", "LOAD", "LOCALTIME",
    "LOCALTIMESTAMP", "LOCK", "LONG", "LONGBLOB", "LONGTEXT", "LOOP", "LOW_PRIORITY", "MANUAL",
    "MASTER_BIND", "MASTER_DEMOTE_TO_REPLICA", "MASTER_DEMOTE_TO_SLAVE", "MASTER_HEARTBEAT_PERIOD",
    "MASTER_SSL_VERIFY_SERVER_CERT", "MATCH", "MAXVALUE", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT",
    "MIDDLEINT", "MINUS", "MINUTE_MICROSECOND", "MINUTE_SECOND", "MOD", "MODIFIES", "NATURAL",
    "NOT", "NO_WRITE_TO_BINLOG", "NTH_VALUE", "NTILE", "NULL", "NUMERIC", "OF", "OFFSET", "ON",
    "OPTIMIZE", "OPTIMIZER_COSTS", "OPTION", "OPTIONALLY", "OR", "ORDER", "OTHERS", "OUT", "OUTER",
    "OUTFILE", "OVER", "PACKAGE", "PAGE_CHECKSUM", "PARALLEL", "PARSE_VCOL_EXPR", "PARTITION",
    "PERCENT_RANK", "PORTION", "POSITION", "PRECISION", "PRIMARY", "PROCEDURE", "PURGE", "QUALIFY",
    "RAISE", "RANGE", "RANK", "READ", "READS", "READ_WRITE", "REAL", "RECURSIVE", "REFERENCES",
    "REF_SYSTEM_ID", "REGEXP", "RELEASE", "RENAME", "REPEAT", "REPLACE", "REQUIRE", "RESIGNAL",
    "RESTRICT", "RETURN", "RETURNING", "REVOKE", "RIGHT", "RLIKE", "ROW", "ROWNUM", "ROWS",
    "ROWTYPE", "ROW_NUMBER", "SCHEMA", "SCHEMAS", "SECOND_MICROSECOND", "SELECT", "SENSITIVE",
    "SEPARATOR", "SET", "SHOW", "SIGNAL", "SLOW", "SMALLINT", "SPATIAL", "SPECIFIC", "SQL",
    "SQLEXCEPTION", "SQLSTATE", "SQLWARNING", "SQL_BIG_RESULT", "SQL_CALC_FOUND_ROWS",
    "SQL_SMALL_RESULT", "SSL", "STARTING", "STATS_AUTO_RECALC", "STATS_PERSISTENT",
    "STATS_SAMPLE_PAGES", "STORED", "STRAIGHT_JOIN", "SYSDATE", "SYSTEM", "TABLE", "TERMINATED",
    "THEN", "TINYBLOB", "TINYINT", "TINYTEXT", "TO", "TRAILING", "TRIGGER", "TRUE", "UNDO", "UNION",
    "UNIQUE", "UNLOCK", "UNSIGNED", "UPDATE", "USAGE", "USE", "USING", "UTC_DATE", "UTC_TIME",
    "UTC_TIMESTAMP", "VALUES", "VARBINARY", "VARCHAR", "VARCHARACTER", "VARYING", "VIRTUAL", "WHEN",
    "WHERE", "WHILE", "WINDOW", "WITH", "WRITE", "XOR", "YEAR_MONTH", "ZEROFILL",
};
// clang-format on

// The character sets of MySQL 8 and MariaDB 11 (lower case, sorted by
// strcmp). "_name" of one of them is read by the server as a character-set
// introducer ("_latin1'abc'"), never as a name, so such a name is quoted.
// clang-format off
const char *const CharacterSets[] = {
    "armscii8", "ascii", "big5", "binary", "cp1250", "cp1251", "cp1256", "cp1257", "cp850",
    "cp852", "cp866", "cp932", "dec8", "eucjpms", "euckr", "filename", "gb18030", "gb2312", "gbk",
    "geostd8", "greek", "hebrew", "hp8", "keybcs2", "koi8r", "koi8u", "latin1", "latin2", "latin5",
    "latin7", "macce", "macroman", "sjis", "swe7", "tis620", "ucs2", "ujis", "utf16", "utf16le",
    "utf32", "utf8", "utf8mb3", "utf8mb4",
};
// clang-format on

bool isAsciiLetter(ushort u)
{
    // Plain ASCII ranges on the UTF-16 code unit: other letters, such as accented ones, do not
    // count, so names that contain them get quoted.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiDigit(ushort u)
{
    return u >= '0' && u <= '9';
}

} // namespace

bool IsReservedWord(const QString &word)
{
    // No entry is longer than 40 characters, so a longer word cannot match and is rejected before
    // any conversion.
    if (word.isEmpty() || word.size() > 40)
        return false;
    // Entries are upper case, so the word is upper-cased first; characters with no Latin-1 form
    // become '?' in toLatin1, which appears in no entry, so such a word never matches.
    const QByteArray upper = word.toUpper().toLatin1();
    return std::binary_search(std::begin(Reserved), std::end(Reserved), upper.constData(),
                              [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
}

bool IsCharsetIntroducer(const QString &word)
{
    // A lone "_" or a word without the leading underscore is never an introducer; the limit of 20
    // leaves room for every listed name.
    if (word.size() < 2 || word.size() > 20 || word.front() != QLatin1Char('_'))
        return false;
    // The underscore is dropped and the rest lower-cased to match the table: "_UTF8MB4" is looked
    // up as "utf8mb4" and found.
    const QByteArray lower = word.mid(1).toLower().toLatin1();
    return std::binary_search(std::begin(CharacterSets), std::end(CharacterSets), lower.constData(),
                              [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
}

bool IsPlainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    // The first character may not be a digit, so "1e5" and "0x1F" are rejected here; the loop
    // below checks the first character again, and it passes that check too.
    const ushort first = name.front().unicode();
    if (!isAsciiLetter(first) && first != '_')
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        const ushort u = c.unicode();
        return isAsciiLetter(u) || isAsciiDigit(u) || u == '_';
    });
}

QString QuoteName(const QString &name, const QStringList &extraReserved)
{
    // An empty name comes back empty, not as a quoted empty name.
    if (name.isEmpty())
        return name;
    // Every check must pass for the bare form: "users" stays users, while "order" (reserved),
    // "_latin1" (introducer), "my table" (space) and any name in extraReserved, in any case, are
    // quoted.
    if (IsPlainName(name) && !IsReservedWord(name) && !IsCharsetIntroducer(name) &&
        !extraReserved.contains(name, Qt::CaseInsensitive))
        return name;
    QString quoted = name;
    // Backquotes inside are doubled before wrapping, so "a`b" becomes `a``b` and the name cannot
    // close the quotes early.
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}
