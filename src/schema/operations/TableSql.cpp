/*
 * Gathers what the table commands share. Some functions query the server: whether a name is a
 * view, a table's CREATE TABLE text, and its copyable columns. The others are pure text functions
 * that edit a CREATE TABLE text without touching anything quoted. skipQuoted and skipName do the
 * scanning; each returns an end index no greater than the text's size, so callers can copy or
 * splice by range. The copy commands chain WithoutForeignKeyNames and WithTableName on the text
 * CreateTableText returns.
 */
#include "schema/operations/TableSql.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "shell/CommandContext.h"

namespace TableSql {

namespace {

// The end (one past the closing quote) of the quoted text that starts at
// from: a name in backquotes or double quotes (the quote doubled inside),
// or a string in single quotes (also with backslash escapes).
qsizetype skipQuoted(const QString &text, qsizetype from)
{
    const QChar quote = text[from];
    const qsizetype n = text.size();
    qsizetype i = from + 1;
    while (i < n) {
        // Inside single quotes a backslash hides the next character, so \' does not end the
        // string; names in backquotes or double quotes have no such escape.
        if (quote == QLatin1Char('\'') && text[i] == QLatin1Char('\\')) {
            // A trailing backslash can step past n; the loop then stops and n is returned.
            i += 2;
            continue;
        }
        if (text[i] == quote) {
            // A doubled quote stays inside: for `a``b` starting at 0, the pair at 2 and 3 is
            // skipped and the result is 6.
            if (i + 1 < n && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unclosed quote runs to the end of the text.
    return n;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('`') || c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// The end of the name at from: quoted, or a plain word.
qsizetype skipName(const QString &text, qsizetype from)
{
    if (from < text.size() && isQuote(text[from]))
        return skipQuoted(text, from);
    qsizetype i = from;
    // A plain name ends at whitespace or an opening parenthesis, so in CREATE TABLE t( it stops
    // before the parenthesis.
    while (i < text.size() && !text[i].isSpace() && text[i] != QLatin1Char('('))
        ++i;
    return i;
}

} // namespace

bool IsView(TMySQLServer &server, const QString &database, const QString &table)
{
    if (server.IntVer() < 50002)
        return false; // no views yet
    TMySQLDataset q;
    q.SetServer(&server);
    q.SetMacrosEnabled(false);
    // The whole database is listed once and the name is then looked up on the client side.
    q.SetSQL(QStringLiteral("SHOW FULL TABLES FROM ") + server.QuoteIdentifier(database));
    q.Open();
    bool view = false;
    // Compared here, with case: LIKE would read "_" and "%" as patterns.
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldCount() > 1 && q.Fields(0)->AsString() == table)
            view = q.Fields(1)->AsString() == QLatin1String("VIEW");
    q.Close();
    return view;
}

QString CreateTableText(CommandContext &main, const QString &database, const QString &table)
{
    TMySQLServer &server = main.MainServer();
    RecordSetLease lease = main.Lease();
    TMySQLDataset &q = *lease;
    OpenQ2(lease, database,
           QStringLiteral("SHOW CREATE TABLE ") + server.QuoteIdentifier(database) + QLatin1Char('.') +
               server.QuoteIdentifier(table));
    const TField *f = q.FindField(QStringLiteral("Create Table"));
    // A result without this column, as SHOW CREATE TABLE gives for a view (Create View), yields
    // empty text, which the copy commands treat as nothing to send.
    return f && !f->IsNull() ? f->AsString() : QString();
}

QString WithTableName(const QString &createText, const QString &quotedName)
{
    static const QLatin1String prefix("CREATE TABLE ");
    // Any other start, such as CREATE TEMPORARY TABLE, gives empty text.
    if (!createText.startsWith(prefix))
        return {};
    const qsizetype end = skipName(createText, prefix.size());
    QString out = createText;
    // CREATE TABLE `t` (`t` int) with `u` replaces only positions 13 to 15 and gives CREATE TABLE
    // `u` (`t` int).
    out.replace(prefix.size(), end - prefix.size(), quotedName);
    return out;
}

QString WithoutForeignKeyNames(const QString &createText)
{
    static const QLatin1String constraint("CONSTRAINT ");
    static const QLatin1String foreignKey("FOREIGN KEY");
    const QString &t = createText;
    const qsizetype n = t.size();
    QString out;
    out.reserve(n);
    // Starts false, so only a line that follows a line break can begin a matched CONSTRAINT.
    bool lineStart = false; // only blanks since the last line break
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t[i];
        if (isQuote(c)) {
            const qsizetype end = skipQuoted(t, i);
            out += QStringView(t).mid(i, end - i);
            i = end;
            lineStart = false;
            continue;
        }
        // A line such as CONSTRAINT `fk_a` FOREIGN KEY (`a`) REFERENCES … keeps its indentation
        // and becomes FOREIGN KEY (`a`) REFERENCES ….
        if (lineStart && QStringView(t).mid(i).startsWith(constraint)) {
            qsizetype k = skipName(t, i + constraint.size());
            while (k < n && t[k] == QLatin1Char(' '))
                ++k;
            // A constraint of another kind is copied unchanged, since the scan goes on from its C.
            if (QStringView(t).mid(k).startsWith(foreignKey)) {
                i = k; // the clause goes on from FOREIGN KEY, unnamed
                lineStart = false;
                continue;
            }
        }
        if (c == QLatin1Char('\n'))
            lineStart = true;
        else if (c != QLatin1Char(' '))
            lineStart = false;
        out += c;
        ++i;
    }
    return out;
}

QString CopyColumns(TMySQLServer &server, const QString &database, const QString &table)
{
    TMySQLDataset q;
    q.SetServer(&server);
    q.SetMacrosEnabled(false);
    q.SetSQL(QStringLiteral("SHOW COLUMNS FROM ") + server.QuoteIdentifier(database) + QLatin1Char('.') +
             server.QuoteIdentifier(table));
    q.Open();
    QStringList columns;
    bool special = false;
    for (q.First(); !q.Eof(); q.Next()) {
        const TField *extraField = q.FindField(QStringLiteral("Extra"));
        // The Extra text is upper-cased so that the markers below match whatever case the server
        // uses.
        const QString extra =
            extraField && !extraField->IsNull() ? extraField->AsString().toUpper() : QString();
        const bool generated =
            extra.contains(QLatin1String("GENERATED")) || extra.contains(QLatin1String("VIRTUAL")) ||
            extra.contains(QLatin1String("PERSISTENT")) || extra.contains(QLatin1String("STORED"));
        if (generated || extra.contains(QLatin1String("INVISIBLE")))
            special = true;
        // Invisible columns stay in the list, while generated ones are left out because they take
        // no value.
        if (!generated)
            columns << server.QuoteIdentifier(q.Fields(0)->AsString());
    }
    q.Close();
    // For columns id and total, where total is GENERATED, the result is `id`; with no special
    // column it is empty and the caller uses SELECT *.
    return special ? columns.join(QStringLiteral(", ")) : QString();
}

} // namespace TableSql
