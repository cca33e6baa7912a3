/*
 * Converts between QVariant values, texts, dates, times, numbers and bytes without consulting the
 * locale. The To functions look at the variant's type first and otherwise trim and parse its text,
 * raising EConvertError when a number or boolean cannot be read. The date and time parsers never
 * raise and fall back to fixed values instead. The Text functions write the matching canonical
 * forms, BytesText and BytesOfText make a reversible pair, and FormatFloatDot, outside the
 * namespace, serves FloatTextExact for non-finite values.
 */
#include "dataset/ValueConvert.h"

#include "dataset/DatabaseError.h"
#include "dataset/TDataSet.h"

#include <QStringList>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace ValueConvert {

QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

QString TrimBlanks(const QString &text)
{
    // Every code from 0 to 32 is cut, tab and NUL included, while a non-breaking space (160)
    // stays.
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

static bool isTextual(const QVariant &v)
{
    const int id = v.typeId();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

qint64 ToInt64(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The bound stays below 2^63 (about 9.22e18), so llround cannot overflow; NaN and
        // infinities raise as well.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(d));
    }
    default:
        break;
    }
    if (isTextual(value)) {
        const QString t = TrimBlanks(value.toString());
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t));
        return n;
    }
    // Other types, the integer types among them, go through QVariant's own conversion, which
    // reports failure through ok.
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    return n;
}

double ToDouble(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (isTextual(value)) {
        const QString t = TrimBlanks(value.toString());
        bool ok = false;
        const double d = t.toDouble(&ok); // QString::toDouble is locale-independent
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
        return d;
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
    return d;
}

bool ToBool(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Text is compared upper-cased after trimming, so " yes " is true and blank text false; any
    // other text must read as a number, where 0 and 0.0 are false and 2 is true.
    if (isTextual(value)) {
        const QString t = TrimBlanks(value.toString()).toUpper();
        if (t == u"TRUE" || t == u"T" || t == u"Y" || t == u"YES" || t == u"J" || t == u"JA")
            return true;
        if (t == u"FALSE" || t == u"F" || t == u"N" || t == u"NO" || t == u"NEIN" || t.isEmpty())
            return false;
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d != 0;
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(t));
    }
    return ToDouble(value) != 0;
}

// Splits the text at the separators into at most count numbers and pads with zeros; separators in
// a row add no empty run.
static QList<int> runs(const QString &text, int count)
{
    QList<int> out;
    QString cur;
    auto flush = [&] {
        if (!cur.isEmpty()) {
            out << cur.toInt(); // a run that is no number counts 0
            cur.clear();
        }
    };
    for (QChar c : text) {
        if (c == u'-' || c == u'/' || c == u'\\' || c == u'.' || c == u':' || c == u' ')
            flush();
        else
            cur += c;
        // Once count runs are read the rest is ignored: "7:5:3:9" with count 3 gives 7, 5, 3.
        if (out.size() >= count)
            break;
    }
    flush();
    while (out.size() < count)
        out << 0;
    return out;
}

QDate ParseDate(const QString &text)
{
    // A text with fewer than three runs gets month or day 0, and so reads as ZeroDate().
    const auto r = runs(TrimBlanks(text), 3);
    const QDate d(r[0], r[1], r[2]);
    return d.isValid() ? d : ZeroDate();
}

QTime ParseTime(const QString &text)
{
    // "7:5" gives 07:05:00; an hour of 24 or more is invalid and gives midnight.
    const auto r = runs(TrimBlanks(text), 3);
    const QTime t(r[0], r[1], r[2]);
    return t.isValid() ? t : QTime(0, 0);
}

QDateTime ParseDateTime(const QString &text)
{
    // Only the first two blank-separated parts count; without a time part the result is at
    // midnight, and empty text gives ZeroDate() at midnight.
    const QStringList parts = TrimBlanks(text).split(u' ', Qt::SkipEmptyParts);
    const QDate d = parts.isEmpty() ? ZeroDate() : ParseDate(parts[0]);
    const QTime t = parts.size() < 2 ? QTime(0, 0) : ParseTime(parts[1]);
    return QDateTime(d, t, Qt::UTC);
}

QDate ToDate(const QVariant &value)
{
    // A typed date is returned as it is, even an invalid one; any other type is parsed from its
    // text, so a null or invalid variant gives ZeroDate().
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        return ParseDate(value.toString());
    }
}

QTime ToTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QTime:
        return value.toTime();
    case QMetaType::QDateTime:
        return value.toDateTime().time();
    default:
        return ParseTime(value.toString());
    }
}

QDateTime ToDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    case QMetaType::QTime:
        return QDateTime(ZeroDate(), value.toTime(), Qt::UTC);
    // The date and time fields are kept and only relabelled as UTC, with no conversion: 10:00 in
    // another zone stays 10:00.
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    default:
        return ParseDateTime(value.toString());
    }
}

QString DateText(const QDate &date)
{
    return date.isValid() ? QStringLiteral("%1-%2-%3")
                                .arg(date.year(), 4, 10, QChar(u'0'))
                                .arg(date.month(), 2, 10, QChar(u'0'))
                                .arg(date.day(), 2, 10, QChar(u'0'))
                          : QString();
}

QString TimeText(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("hh:mm:ss")) : QString();
}

QString DateTimeText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return DateText(dateTime.date()) + u' ' + TimeText(dateTime.time());
}

static bool looksLikeHexLiteral(QByteArrayView b)
{
    // The total length must be even, so only "0x" followed by whole pairs of hex digits counts;
    // "0x" alone counts as well, "0x1" does not.
    if (b.size() < 2 || b[0] != '0' || (b[1] != 'x' && b[1] != 'X') || b.size() % 2 != 0)
        return false;
    for (qsizetype i = 2; i < b.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

QString BytesText(QByteArrayView bytes)
{
    // Bytes that would read as a hex literal are hex-encoded themselves, so that BytesOfText gives
    // them back unchanged: the four bytes 0x1F come out as 0x30783146.
    bool plain = !looksLikeHexLiteral(bytes);
    for (qsizetype i = 0; plain && i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c == 0x7F)
            plain = false;
    }
    if (plain) {
        const QString text = QString::fromUtf8(bytes);
        // Valid UTF-8 exactly when it converts back to the same bytes.
        if (text.toUtf8() == bytes)
            return text;
    }
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(2 + 2 * bytes.size());
    out += QLatin1String("0x");
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        out += QLatin1Char(digits[c >> 4]);
        out += QLatin1Char(digits[c & 15]);
    }
    return out;
}

QByteArray BytesOfText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Empty text gives empty bytes, and so does "0x" alone.
    if (!looksLikeHexLiteral(utf8))
        return utf8;
    return QByteArray::fromHex(utf8.mid(2));
}

QString LeftCodePoints(const QString &text, qsizetype maxChars)
{
    // A text never has fewer code units than code points, so one no longer than maxChars units is
    // already short enough.
    if (maxChars <= 0 || text.size() <= maxChars)
        return text;
    qsizetype units = 0, chars = 0;
    while (units < text.size() && chars < maxChars) {
        // A high surrogate followed by a low one counts as one character, and an unpaired
        // surrogate counts alone. With maxChars 2, the text a, pair, b keeps three units.
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                  text.at(units + 1).isLowSurrogate())
                     ? 2
                     : 1;
        ++chars;
    }
    return text.left(units);
}

QString FloatTextExact(double value)
{
    if (!std::isfinite(value))
        return FormatFloatDot(value);
    // to_chars without a format gives the shortest text that reads back as the same double; 40
    // characters hold any double.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
}

} // namespace ValueConvert

QString FormatFloatDot(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");

    // d.dddddddddddddde±x: 15 significant digits, correctly rounded.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string_view sci(buf, std::size_t(r.ptr - buf));
    const bool negative = sci[0] == '-';
    const std::size_t ePos = sci.find('e');
    std::string digits;
    // Collects the mantissa digits without sign and point, then drops trailing zeros: 1234.5 is
    // 1.23450000000000e+03, which gives the digits 12345.
    for (char c : sci.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0)))
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    // from_chars does not accept a leading plus sign, so it is skipped; a minus stays and is
    // parsed.
    std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);

    std::string out = negative ? "-" : "";
    // Exponents from -5 to 14 are written out in full: 1234.5 keeps four whole digits, and 0.00012
    // (exponent -4) gets three zeros after the point.
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out += "0.";
            out.append(std::size_t(-exponent - 1), '0');
            out += digits;
        } else {
            const std::size_t whole = std::size_t(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
            } else {
                out.append(digits, 0, whole);
                out += '.';
                out.append(digits, whole);
            }
        }
    } else {
        // Larger and smaller magnitudes use E notation: 1e20 gives 1E20 and 1.5e-7 gives 1.5E-7.
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}
