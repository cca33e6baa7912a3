#include "access/MaskPasswords.h"

#include <QStringList>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// End (exclusive) of the quoted text that starts at i with its quote
// character: backslash escapes and doubled quotes stay inside.
qsizetype quotedEnd(const QString &s, qsizetype i)
{
    const QChar quote = s[i];
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s[j] == QLatin1Char('\\') && quote != QLatin1Char('`')) {
            j += 2;
            continue;
        }
        if (s[j] == quote) {
            if (j + 1 < s.size() && s[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

// Whether a literal is a password, from the tokens before it (upper case,
// newest last) and the statement's state.
struct MaskState
{
    QStringList recent;       // the last few words and symbols
    bool identified = false;  // inside IDENTIFIED ... up to its literal
    bool setPassword = false; // the statement is SET PASSWORD ...
    bool equalsSeen = false;  // ... and its "=" came
    int words = 0;

    QString back(int n) const { return recent.size() > n ? recent[recent.size() - 1 - n] : QString(); }
    void push(const QString &token)
    {
        if (words == 0 && token == QLatin1String("SET"))
            setPassword = true; // confirmed by the next word
        else if (words == 1 && setPassword)
            setPassword = token == QLatin1String("PASSWORD");
        if (token == QLatin1String("IDENTIFIED"))
            identified = true;
        if (setPassword && words > 1 && token == QLatin1String("="))
            equalsSeen = true;
        ++words;
        recent << token;
        if (recent.size() > 4)
            recent.removeFirst();
    }
    void reset() { *this = MaskState(); }

    bool literalIsPassword()
    {
        const QString p1 = back(0), p2 = back(1);
        if (p1 == QLatin1String("(") &&
            (p2 == QLatin1String("PASSWORD") || p2 == QLatin1String("OLD_PASSWORD")))
            return true;
        if (identified && (p1 == QLatin1String("BY") || p1 == QLatin1String("AS") ||
                           p1 == QLatin1String("USING") || p1 == QLatin1String("PASSWORD"))) {
            identified = false;
            return true;
        }
        if (p1 == QLatin1String("=") &&
            (p2 == QLatin1String("PASSWORD") || p2 == QLatin1String("MASTER_PASSWORD") ||
             p2 == QLatin1String("AUTHENTICATION_STRING")))
            return true;
        if (setPassword && equalsSeen && p1 == QLatin1String("=")) {
            setPassword = false;
            return true;
        }
        return false;
    }
};

} // namespace

QString MaskPasswords(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    MaskState state;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        // comments
        if ((c == QLatin1Char('-') && i + 2 < n && sql[i + 1] == QLatin1Char('-') && sql[i + 2].isSpace()) ||
            c == QLatin1Char('#')) {
            qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('`')) { // a quoted name counts as a word
            const qsizetype end = quotedEnd(sql, i);
            out += QStringView(sql).mid(i, end - i);
            state.push(QStringLiteral("`NAME`"));
            i = end;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = quotedEnd(sql, i);
            // The mask keeps the literal's own quote: a literal never ends
            // right before its own quote character (that would be a doubled
            // quote inside it), so the mask cannot merge with what follows.
            if (state.literalIsPassword())
                out += c + QLatin1String("***") + c;
            else
                out += QStringView(sql).mid(i, end - i);
            state.push(QStringLiteral("'LITERAL'"));
            i = end;
            continue;
        }
        if (isWordChar(c)) {
            qsizetype end = i;
            while (end < n && isWordChar(sql[end]))
                ++end;
            const QString word = sql.mid(i, end - i).toUpper();
            out += QStringView(sql).mid(i, end - i);
            // A character set introducer (_utf8'x', N'x') belongs to the literal.
            const bool introducer = end < n &&
                                    (sql[end] == QLatin1Char('\'') || sql[end] == QLatin1Char('"')) &&
                                    (word.startsWith(QLatin1Char('_')) || word == QLatin1String("N"));
            if (!introducer)
                state.push(word);
            i = end;
            continue;
        }
        out += c;
        if (c == QLatin1Char(';'))
            state.reset();
        else if (!c.isSpace())
            state.push(QString(c));
        ++i;
    }
    return out;
}
