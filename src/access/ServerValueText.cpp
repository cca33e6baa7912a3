/*
 * Checks value texts for a column type and rewrites them in the form the server itself sends,
 * raising EConvertError for any text the type cannot take. Each function trims the text, matches
 * it against a fixed regular expression kept as a function-local static, checks the ranges of the
 * captured parts and builds the result from them with two-digit padding. The date checks share
 * dateExists, and the fractional digits of TIME and DATETIME go through fraction. The BIT pair
 * converts between big-endian bytes and an unsigned 64-bit number.
 */
#include "access/ServerValueText.h"

#include "dataset/DatabaseError.h"

#include <QDate>
#include <QRegularExpression>

namespace ServerValueText {

namespace {

// Used for every refusal except fractional digits beyond the column's decimals, which get their
// own message.
[[noreturn]] void refuse(const QString &text, const char *what)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

// Pads to at least two digits: 5 gives "05", while an hour of 838 stays "838".
QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Checks a date's parts: a zero month or day is the server's to judge (its
// SQL mode decides), any other date must exist.
bool dateExists(int year, int month, int day)
{
    // Rejects impossible parts before a QDate is built; a month or day of 0 passes, so 2004-00-00
    // survives.
    if (month > 12 || day > 31)
        return false;
    if (month == 0 || day == 0)
        return true;
    // Year 0 is a leap year in the proleptic calendar, as 2000 is.
    return QDate(year == 0 ? 2000 : year, month, day).isValid();
}

// The fractional digits as written, without a lone "."; refuses more digits
// than a column can hold and non-zero digits beyond its decimals.
QString fraction(const QString &text, const QString &digits, int decimals, const char *what)
{
    // Seven or more digits are refused even when they are all zeros, so "1.0000000" never passes.
    if (digits.size() > 6)
        refuse(text, what);
    // Digits from position decimals on must be '0': with decimals 1, "500" passes and is kept
    // whole as ".500", while "510" is refused.
    for (qsizetype i = decimals; i < digits.size(); ++i)
        if (digits[i] != QLatin1Char('0'))
            throw EConvertError(QStringLiteral("'%1' has more fractional digits than the column takes (%2)")
                                    .arg(text)
                                    .arg(decimals));
    // An absent or empty capture, as for "12:00:00" or "12:00:00.", gives no fraction at all.
    return digits.isEmpty() ? QString() : QLatin1Char('.') + digits;
}

} // namespace

QString Integer(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(t).hasMatch())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t));
    // Only the blanks go; leading zeros and a "+" stay.
    return t;
}

QString Number(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression re(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!re.match(t).hasMatch())
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
    return t;
}

QString Date(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{4})[-/.\\\\]([0-9]{1,2})[-/.\\\\]([0-9]{1,2})$"));
    const QString t = text.trimmed();
    const auto m = re.match(t);
    if (!m.hasMatch())
        refuse(t, "date");
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    if (!dateExists(y, mo, d))
        refuse(t, "date");
    // The year keeps its four captured digits while month and day are padded, so "2004/2/5"
    // becomes "2004-02-05".
    return m.captured(1) + QLatin1Char('-') + two(mo) + QLatin1Char('-') + two(d);
}

QString Time(const QString &text, int decimals)
{
    static const QRegularExpression re(
        QStringLiteral("^([+-]?)([0-9]{1,3}):([0-9]{1,2})(?::([0-9]{1,2})(?:\\.([0-9]*))?)?$"));
    const QString t = text.trimmed();
    const auto m = re.match(t);
    if (!m.hasMatch())
        refuse(t, "time");
    // An absent seconds group captures empty text, which reads as 0: "+5:3" gives "05:03:00", the
    // "+" dropped and a "-" kept.
    const int h = m.captured(2).toInt(), mi = m.captured(3).toInt(), s = m.captured(4).toInt();
    if (h > 838 || mi > 59 || s > 59)
        refuse(t, "time");
    const QString frac = fraction(t, m.captured(5), decimals, "time");
    return m.captured(1).remove(QLatin1Char('+')) + two(h) + QLatin1Char(':') + two(mi) + QLatin1Char(':') +
           two(s) + frac;
}

QString DateTime(const QString &text, int decimals)
{
    static const QRegularExpression dashed(
        QStringLiteral("^([0-9]{4})[-/.\\\\]([0-9]{1,2})[-/.\\\\]([0-9]{1,2})"
                       "(?:[ T]+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\\.([0-9]*))?)?)?$"));
    static const QRegularExpression compact(QStringLiteral(
        "^([0-9]{4})([0-9]{2})([0-9]{2})(?:([0-9]{2})([0-9]{2})([0-9]{2})(?:\\.([0-9]*))?)?$"));
    const QString t = text.trimmed();
    auto m = dashed.match(t);
    // The dashed form is tried first; a text of digits alone falls to compact, which needs exactly
    // 8 or 14 digits.
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        refuse(t, "date and time");
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    // Without a time part these captures are empty and give 0, so "2004-01-02" comes back as
    // "2004-01-02 00:00:00".
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    if (!dateExists(y, mo, d) || h > 23 || mi > 59 || s > 59)
        refuse(t, "date and time");
    const QString frac = fraction(t, m.captured(7), decimals, "date and time");
    return m.captured(1) + QLatin1Char('-') + two(mo) + QLatin1Char('-') + two(d) + QLatin1Char(' ') +
           two(h) + QLatin1Char(':') + two(mi) + QLatin1Char(':') + two(s) + frac;
}

QString BitText(QByteArrayView bytes)
{
    quint64 v = 0;
    // The first byte is the most significant: bytes 01 02 give 258.
    for (char c : bytes)
        v = (v << 8) | static_cast<unsigned char>(c);
    return QString::number(v);
}

QByteArray BitBytes(const QString &text, int bits)
{
    const QString t = text.trimmed();
    bool ok = false;
    quint64 v = 0;
    // The length limits allow at most 16 hexadecimal or 64 binary digits, and a bare "0x" or "b''"
    // is not taken.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && t.size() > 2 && t.size() <= 18) {
        v = t.mid(2).toULongLong(&ok, 16);
    } else if ((t.startsWith(QLatin1String("b'"), Qt::CaseInsensitive)) && t.endsWith(QLatin1Char('\'')) &&
               t.size() > 3 && t.size() <= 67) {
        v = t.mid(2, t.size() - 3).toULongLong(&ok, 2);
    } else if (!t.startsWith(QLatin1Char('-')) && !t.startsWith(QLatin1Char('+'))) {
        v = t.toULongLong(&ok, 10);
    }
    // A width outside 1..64 is treated as 64, where any 64-bit value fits.
    if (bits < 1 || bits > 64)
        bits = 64;
    // BitBytes("b'101'", 3): v is 5, 5 >> 3 is 0 so it fits, and out holds one byte 0x05; "8" for
    // BIT(3) is refused.
    if (!ok || (bits < 64 && v >> bits))
        throw EConvertError(QStringLiteral("'%1' does not fit in BIT(%2)").arg(t).arg(bits));
    QByteArray out((bits + 7) / 8, '\0');
    // Fills from the last byte backwards, so the most significant byte comes first.
    for (qsizetype i = out.size() - 1; i >= 0; --i, v >>= 8)
        out[i] = char(v & 0xFF);
    return out;
}

} // namespace ServerValueText
