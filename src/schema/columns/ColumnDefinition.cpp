/*
 * Reads a column's definition out of SHOW CREATE TABLE and rewrites parts of it without disturbing
 * the rest. A small tokenizer (skipQuoted, matchingParen, tokenSpans) cuts a definition into
 * words, quoted texts and parenthesised groups. It honours quotes, so brackets, commas or keywords
 * inside values are never read as syntax. Read fetches the CREATE TABLE text through a lease of
 * Q_2, FromCreateTable picks the column's line and Parse turns it into an Existing. EditDefinition
 * finds the type, character set, nullity, default and auto_increment tokens, changes only those
 * the Edit names, and keeps the original blanks between the remaining tokens.
 */
#include "schema/columns/ColumnDefinition.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "dataset/TField.h"
#include "schema/SchemaStatements.h"
#include "shell/CommandContext.h"

#include <vector>

namespace ColumnDefinition {

namespace {

// The index just past a quoted text starting at i (quote char at i); doubled
// quotes and backslash escapes stay inside.
int skipQuoted(const QString &s, int i)
{
    // Inside backtick quotes a backslash is an ordinary character; inside apostrophes or double
    // quotes it escapes the next character, so 'a\'b' ends after the b. An unterminated quote runs
    // to the end of the text.
    const QChar q = s.at(i);
    ++i;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\') && q != QLatin1Char('`')) {
            i += 2;
            continue;
        }
        if (c == q) {
            // A doubled quote, as in 'it''s', is one quote character of the value, not the end.
            if (i + 1 < s.size() && s.at(i + 1) == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return int(s.size());
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`');
}

// The index of the parenthesis closing the one at open, or -1.
int matchingParen(const QString &s, int open)
{
    // Depth counts from the opening parenthesis itself, so for f(g(x)) the outer closing
    // parenthesis is returned; parentheses inside quoted text, as in enum('a)'), are skipped.
    int depth = 0;
    for (int i = open; i < s.size();) {
        const QChar c = s.at(i);
        if (isQuote(c)) {
            i = skipQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return i;
        ++i;
    }
    return -1;
}

struct Span
{
    int start, end;
};

// Words, quoted texts and parenthesised groups; a word directly followed by
// a group stays one token (int(10), current_timestamp()).
std::vector<Span> tokenSpans(const QString &s)
{
    std::vector<Span> out;
    int i = 0;
    while (i < s.size()) {
        if (s.at(i).isSpace()) {
            ++i;
            continue;
        }
        const int start = i;
        // A token that starts with a quote ends at its closing quote, even when a letter follows
        // directly.
        if (isQuote(s.at(i))) {
            i = skipQuoted(s, i);
        } else {
            while (i < s.size() && !s.at(i).isSpace()) {
                // A group keeps its blanks inside the token, so enum('a', 'b') or (a + b) is a
                // single token; an unclosed group takes the rest of the text.
                if (s.at(i) == QLatin1Char('(')) {
                    const int close = matchingParen(s, i);
                    i = close < 0 ? int(s.size()) : close + 1;
                } else if (isQuote(s.at(i))) {
                    i = skipQuoted(s, i);
                } else {
                    ++i;
                }
            }
        }
        out.push_back({start, i});
    }
    return out;
}

QStringList tokens(const QString &s)
{
    QStringList out;
    for (const Span &t : tokenSpans(s))
        out << s.mid(t.start, t.end - t.start);
    return out;
}

// The value of a quoted SQL literal.
QString unquote(const QString &literal)
{
    // The first and last characters are dropped as the quotes; a text shorter than two characters
    // is returned unchanged.
    if (literal.size() < 2)
        return literal;
    const QChar q = literal.at(0);
    QString out;
    for (int i = 1; i < literal.size() - 1; ++i) {
        const QChar c = literal.at(i);
        if (c == QLatin1Char('\\') && i + 1 < literal.size() - 1) {
            const QChar n = literal.at(++i);
            switch (n.unicode()) {
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            case '0':
                out += QChar(0);
                break;
            case 'Z':
                out += QChar(26);
                break;
            default:
                out += n;
            }
        } else if (c == q && i + 1 < literal.size() - 1 && literal.at(i + 1) == q) {
            out += q;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool is(const QString &token, const char *word)
{
    return token.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool numeric(const QString &token)
{
    bool ok = false;
    token.toDouble(&ok);
    return ok;
}

// Splits a value list at its top-level commas.
QStringList members(const QString &list)
{
    // Commas inside quoted members stay in them: 'a,b','c' gives 'a,b' and 'c'. Members keep their
    // surrounding blanks, and an empty list still gives one empty member.
    QStringList out;
    int start = 0;
    for (int i = 0; i < list.size();) {
        if (isQuote(list.at(i))) {
            i = skipQuoted(list, i);
            continue;
        }
        if (list.at(i) == QLatin1Char(',')) {
            out << list.mid(start, i - start);
            start = i + 1;
        }
        ++i;
    }
    out << list.mid(start);
    return out;
}

} // namespace

TypeParts SplitType(const QString &type)
{
    // Only the first parenthesis counts. Without one, the whole text is the keyword. An unclosed
    // one leaves everything after it as the size with no suffix, so decimal(10 gives decimal and
    // 10.
    const int open = type.indexOf(QLatin1Char('('));
    if (open < 0)
        return {type, {}, {}};
    const int close = matchingParen(type, open);
    if (close < 0)
        return {type.left(open), type.mid(open + 1), {}};
    return {type.left(open), type.mid(open + 1, close - open - 1), type.mid(close + 1)};
}

QString TypeText(TMySQLServer &server, const QString &keyword, const QString &size, const QString &suffix)
{
    QString inside = size;
    const QString k = keyword.trimmed().toLower();
    // Only ENUM and SET members are rebuilt: each is trimmed, read back to its value if quoted,
    // and escaped again as a literal, so the typed list a, 'b' becomes two quoted literals. Every
    // other size, such as 10,2 for decimal, is sent verbatim.
    if ((k == QLatin1String("enum") || k == QLatin1String("set")) && !size.trimmed().isEmpty()) {
        QStringList escaped;
        for (const QString &m : members(size)) {
            const QString t = m.trimmed();
            const QString value =
                !t.isEmpty() && (t.at(0) == QLatin1Char('\'') || t.at(0) == QLatin1Char('"')) ? unquote(t)
                                                                                              : t;
            escaped << Literal(server, value);
        }
        inside = escaped.join(QLatin1Char(','));
    }
    QString text = keyword;
    // An empty size writes no parentheses, so varchar with an empty size gives just varchar
    // followed by the suffix.
    if (!inside.isEmpty())
        text += QLatin1Char('(') + inside + QLatin1Char(')');
    return text + suffix;
}

bool TakesNoEmptyDefault(const QString &keyword)
{
    static const QStringList kinds = {
        "tinyint",   "smallint",   "mediumint", "int",  "integer",  "bigint",     "float",    "double",
        "real",      "decimal",    "numeric",   "bit",  "bool",     "boolean",    "date",     "datetime",
        "timestamp", "time",       "year",      "blob", "tinyblob", "mediumblob", "longblob", "text",
        "tinytext",  "mediumtext", "longtext",  "json", "geometry", "point",      "serial",   "enum",
    };
    return kinds.contains(keyword.trimmed().toLower());
}

bool IsCharacterType(const QString &keyword)
{
    static const QStringList kinds = {"char",       "varchar",  "tinytext", "text",
                                      "mediumtext", "longtext", "enum",     "set"};
    return kinds.contains(keyword.trimmed().toLower());
}

QString Literal(TMySQLServer &server, const QString &value)
{
    return QLatin1Char('\'') + server.EscapeString(value) + QLatin1Char('\'');
}

QString EditDefinition(const QString &definition, const Edit &edit)
{
    // Spans rather than texts are kept, so that the blanks between tokens can be copied back when
    // the definition is reassembled.
    const std::vector<Span> spans = tokenSpans(definition);
    const int n = int(spans.size());
    const auto word = [&](int i) {
        return i < n ? definition.mid(spans[size_t(i)].start, spans[size_t(i)].end - spans[size_t(i)].start)
                     : QString();
    };
    // The parts an edit may touch, as token ranges [first, last].
    struct Range
    {
        int first = -1, last = -1;
        bool found() const { return first >= 0; }
    };
    Range type, nullity, deflt, autoInc;
    std::vector<Range> charset;
    int typeBlockEnd = -1; // the last token of the type with its character set and compression
    if (n > 0) {
        // The first token is always the type, widened over any following unsigned, signed or
        // zerofill; for int(10) unsigned zerofill NOT NULL the type range is tokens 0 to 2.
        type = {0, 0};
        while (type.last + 1 < n &&
               (is(word(type.last + 1), "unsigned") || is(word(type.last + 1), "signed") ||
                is(word(type.last + 1), "zerofill")))
            ++type.last;
        typeBlockEnd = type.last;
    }
    // Only the first NOT NULL or NULL and the first DEFAULT are taken. DEFAULT takes its value
    // token with it, so the NULL of DEFAULT NULL is never read as the column's nullity.
    for (int i = type.last + 1; i < n; ++i) {
        const QString w = word(i);
        if (is(w, "CHARACTER") && is(word(i + 1), "SET") && i + 2 < n) {
            charset.push_back({i, i + 2});
            i += 2;
        } else if ((is(w, "CHARSET") || is(w, "COLLATE")) && i + 1 < n) {
            charset.push_back({i, i + 1});
            ++i;
        } else if (w.startsWith(QLatin1String("/*!")) || w.startsWith(QLatin1String("/*M!"))) {
            // A versioned comment right after the type belongs to it
            // (MariaDB's "/*M!100301 COMPRESSED*/", MySQL's SRID).
            const bool ofType = i == typeBlockEnd + 1;
            while (i + 1 < n && !word(i).endsWith(QLatin1String("*/")))
                ++i;
            if (ofType)
                typeBlockEnd = i;
            continue;
        } else if (is(w, "COMPRESSED") && i == typeBlockEnd + 1) {
            typeBlockEnd = i;
            continue;
        } else if (is(w, "NOT") && is(word(i + 1), "NULL") && !nullity.found()) {
            nullity = {i, i + 1};
            ++i;
        } else if (is(w, "NULL") && !nullity.found()) {
            nullity = {i, i};
        } else if (is(w, "DEFAULT") && i + 1 < n && !deflt.found()) {
            deflt = {i, i + 1};
            ++i;
        } else if (is(w, "AUTO_INCREMENT")) {
            autoInc = {i, i};
        } else if (is(w, "COMMENT") || is(w, "CHECK") || is(w, "CONSTRAINT") || is(w, "REFERENCES") ||
                   is(w, "ON") || is(w, "AS") || is(w, "GENERATED")) {
            // Their operand is one token; skip it so that a word inside (a
            // comment 'NULL') is never taken for an attribute.
            if (is(w, "ON") || is(w, "CONSTRAINT"))
                i += 2;
            else if (is(w, "GENERATED"))
                i += 3; // GENERATED ALWAYS AS (expr)
            else
                i += 1;
        }
        // A character set or collation directly after the type block joins it, so text inserted
        // after the type lands behind varchar(20) CHARACTER SET utf8mb4 rather than between its
        // words.
        if (!charset.empty() && charset.back().last == i && charset.back().first == typeBlockEnd + 1)
            typeBlockEnd = i;
    }

    // Each token's text, replaced or dropped, and text inserted after a token.
    std::vector<QString> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = word(i);
    std::vector<QString> after(size_t(n) + 1);
    // A replaced range keeps the new text on its first token and blanks the rest; a blank token is
    // later left out together with the gap before it.
    const auto replace = [&](Range r, const QString &text) {
        out[size_t(r.first)] = text;
        for (int i = r.first + 1; i <= r.last; ++i)
            out[size_t(i)].clear();
    };
    // Inserted text is stored in front of token + 1, so insertAfter(-1) puts it before the first
    // token.
    const auto insertAfter = [&](int token, const QString &text) { after[size_t(token + 1)] += text; };
    if (edit.type && type.found())
        replace(type, *edit.type);
    if (edit.dropCharset)
        for (const Range &r : charset)
            replace(r, QString());
    const QString nullText =
        edit.notNull && *edit.notNull ? QStringLiteral("NOT NULL") : QStringLiteral("NULL");
    if (edit.notNull) {
        // A missing nullity goes before the DEFAULT clause when there is one, otherwise right
        // after the type block: int(11) DEFAULT 0 with notNull true becomes int(11) NOT NULL
        // DEFAULT 0.
        if (nullity.found())
            replace(nullity, nullText);
        else if (deflt.found())
            insertAfter(deflt.first - 1, nullText);
        else
            insertAfter(typeBlockEnd, nullText);
    }
    if (edit.defaultClause) {
        // An empty defaultClause removes an existing DEFAULT with its value; with no existing
        // default it adds nothing.
        if (deflt.found())
            replace(deflt, *edit.defaultClause);
        else if (!edit.defaultClause->isEmpty())
            insertAfter(nullity.found() ? nullity.last : typeBlockEnd, *edit.defaultClause);
    }
    if (edit.autoIncrement) {
        // Only a change of state touches the text; asking for the state the column already has
        // leaves it as it is. A new AUTO_INCREMENT goes after the default, else after the nullity,
        // else after the type block: int(11) NOT NULL becomes int(11) NOT NULL AUTO_INCREMENT.
        if (autoInc.found() && !*edit.autoIncrement)
            replace(autoInc, QString());
        else if (!autoInc.found() && *edit.autoIncrement)
            insertAfter(deflt.found()     ? deflt.last
                        : nullity.found() ? nullity.last
                                          : typeBlockEnd,
                        QStringLiteral("AUTO_INCREMENT"));
    }

    // The blanks between tokens stay as they were; a dropped token takes the
    // blank before it along.
    QString text;
    int from = 0;
    for (int i = 0; i <= n; ++i) {
        if (!after[size_t(i)].isEmpty()) {
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            text += after[size_t(i)];
        }
        if (i == n)
            break;
        // The gap is the original blank text before token i and is reused only when that token
        // survives; an empty gap becomes a single space.
        const QString gap = definition.mid(from, spans[size_t(i)].start - from);
        from = spans[size_t(i)].end;
        if (out[size_t(i)].isEmpty())
            continue;
        if (!text.isEmpty())
            text += gap.isEmpty() ? QStringLiteral(" ") : gap;
        text += out[size_t(i)];
    }
    return text;
}

Existing Parse(const QString &definition)
{
    Existing e;
    e.definition = definition;
    const QStringList t = tokens(definition);
    // Token 0 is the type and is not parsed here; the scan starts at token 1.
    for (int i = 1; i < t.size(); ++i) {
        const QString &w = t.at(i);
        const bool hasNext = i + 1 < t.size();
        if (is(w, "CHARACTER") && hasNext && is(t.at(i + 1), "SET") && i + 2 < t.size()) {
            // Character set and collation are collected in the order met, each with a leading
            // blank, so CHARACTER SET utf8mb4 COLLATE utf8mb4_bin is kept as " CHARACTER SET
            // utf8mb4 COLLATE utf8mb4_bin".
            e.charset += QStringLiteral(" CHARACTER SET ") + t.at(i + 2);
            i += 2;
        } else if (is(w, "COLLATE") && hasNext) {
            e.charset += QStringLiteral(" COLLATE ") + t.at(++i);
        } else if (is(w, "DEFAULT") && hasNext) {
            const QString v = t.at(++i);
            // The default's kind follows its token. NULL gives Null, and a quoted text is stored
            // unquoted ('it''s' gives it's). A number is kept as written (1.50 stays 1.50);
            // anything else, such as current_timestamp(), counts as an expression.
            if (is(v, "NULL")) {
                e.defaultKind = Existing::Default::Null;
            } else if (v.startsWith(QLatin1Char('\'')) || v.startsWith(QLatin1Char('"'))) {
                e.defaultKind = Existing::Default::Literal;
                e.defaultValue = unquote(v);
            } else if (numeric(v)) {
                e.defaultKind = Existing::Default::Literal;
                e.defaultValue = v;
            } else {
                e.defaultKind = Existing::Default::Expression;
                e.defaultValue = v;
            }
        } else if (is(w, "ON") && hasNext && is(t.at(i + 1), "UPDATE") && i + 2 < t.size()) {
            e.onUpdate = t.at(i + 2);
            i += 2;
        } else if (is(w, "COMMENT") && hasNext) {
            e.comment = unquote(t.at(++i));
        } else if (is(w, "GENERATED") || is(w, "VIRTUAL") || is(w, "PERSISTENT") || is(w, "STORED") ||
                   (is(w, "AS") && hasNext && t.at(i + 1).startsWith(QLatin1Char('(')))) {
            // Any of these words marks a generated column, as does AS followed by a parenthesised
            // group.
            e.generated = true;
        }
    }
    return e;
}

std::optional<Existing> FromCreateTable(const QString &createTable, const QString &column)
{
    QString name = column;
    // The name is matched between backticks, with any backticks in it doubled, so column a never
    // matches the line of column ab.
    name.replace(QLatin1Char('`'), QLatin1String("``"));
    const QString prefix = QLatin1Char('`') + name + QLatin1String("` ");
    for (const QString &raw : createTable.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Only lines starting with the quoted name count; the first such line is parsed after its
        // trailing comma is dropped.
        if (!line.startsWith(prefix))
            continue;
        QString definition = line.mid(prefix.size());
        if (definition.endsWith(QLatin1Char(',')))
            definition.chop(1);
        return Parse(definition);
    }
    return std::nullopt;
}

std::optional<Existing> Read(CommandContext &main, const QString &database, const QString &table,
                             const QString &column)
{
    RecordSetLease lease = main.Lease();
    TMySQLServer &server = main.MainServer();
    OpenQ2(lease, database,
           QStringLiteral("SHOW CREATE TABLE ") + server.QuoteIdentifier(database) + QLatin1Char('.') +
               server.QuoteIdentifier(table));
    // The CREATE TABLE text is the field at index 1 of the result; with fewer fields the text is
    // empty and the column is reported as not found.
    const QString text = lease->FieldCount() > 1 ? lease->Fields(1)->AsString() : QString();
    return FromCreateTable(text, column);
}

} // namespace ColumnDefinition
