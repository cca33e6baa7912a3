/*
 * Text helpers for the access layer: a separator-joined string list, token extraction, date and
 * time parsing and formatting, float conversion with a dot, and SQL literals. TTimeStamp carries
 * Date as a day number, 1 for QDate(1, 1, 1) and 0 for no date, and Time as milliseconds since
 * midnight. The parsers build these values through dayNumber and timeOfDay, and the formatters
 * read them back through ToDate and a clamped Time.
 */
#include "access/MySQLStrUtils.h"
#include "dataset/TDataSet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

// ---------------------------------------------------------------- string list

QString TSBStringList::Text() const
{
    // Every line, the last one included, is followed by the separator: ["a", "b"] with "\n" gives
    // "a\nb\n".
    QString result;
    qsizetype total = 0;
    for (const QString &line : *this)
        total += line.size() + m_separator.size();
    result.reserve(total);
    for (const QString &line : *this) {
        result += line;
        result += m_separator;
    }
    return result;
}

void TSBStringList::SetText(const QString &text)
{
    clear();
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    auto isSeparator = [this](QChar c) { return m_separator.contains(c); };
    // The separator is a set of characters, and runs of it collapse, so "a\n\nb" gives a and b;
    // text that starts with a separator yields an empty first line, and a NUL character ends the
    // text.
    while (p < end && !p->isNull()) {
        const QChar *start = p;
        while (p < end && !p->isNull() && !isSeparator(*p))
            ++p;
        append(QString(start, p - start));
        while (p < end && !p->isNull() && isSeparator(*p))
            ++p;
    }
}

// ---------------------------------------------------------------- tokens

QString ExtractToken(int index, const QString &text, const QString &delimiters)
{
    // Tokens are numbered from 1 and runs of delimiters are skipped, so in "a--b-c" with "-",
    // token 2 is "b" and token 4 is empty.
    if (index < 1)
        return {};
    const qsizetype n = text.size();
    qsizetype i = 0;
    int number = 0;
    while (i < n) {
        while (i < n && delimiters.contains(text[i]))
            ++i;
        if (i == n)
            break;
        const qsizetype start = i;
        while (i < n && !delimiters.contains(text[i]))
            ++i;
        if (++number == index)
            return text.mid(start, i - start);
    }
    return {};
}

// ---------------------------------------------------------------- dates and times

namespace {

constexpr int msPerDay = 86'400'000;

// Optional sign and decimal digits, nothing else; false on overflow.
bool parseInt(QStringView text, int &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    if (i == text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        // Checked at every digit, so the 64-bit sum cannot overflow; this also rejects
        // "-2147483648". On failure, value is left unchanged.
        if (v > 2147483647)
            return false;
    }
    value = int(negative ? -v : v);
    return true;
}

int intOrZero(const QString &text)
{
    int v = 0;
    return parseInt(text, v) ? v : 0;
}

// Digits only; 0 for a missing or non-numeric part.
int digitsOrZero(QStringView text)
{
    int v = 0;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    return parseInt(text, v) ? v : 0;
}

const qint64 dayOneJulian = QDate(1, 1, 1).toJulianDay();

int dayNumber(int year, int month, int day)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return 0;
    // Offset so that QDate(1, 1, 1) is day 1, leaving 0 to mean no date, which also covers years
    // outside 1 to 9999.
    return int(QDate(year, month, day).toJulianDay() - dayOneJulian + 1);
}

int timeOfDay(int hour, int minute, int second, bool &valid)
{
    valid = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
    // Milliseconds since midnight: 12:30:45 gives ((12 * 60 + 30) * 60 + 45) * 1000 = 45045000. A
    // second of 60 is out of range.
    return valid ? ((hour * 60 + minute) * 60 + second) * 1000 : 0;
}

const QString dateDelimiters = QStringLiteral("-/\\.: ");

} // namespace

QDate TTimeStamp::ToDate() const
{
    return Date > 0 ? QDate::fromJulianDay(dayOneJulian + Date - 1) : QDate();
}

TTimeStamp TTimeStamp::FromDate(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return {};
    TTimeStamp result;
    result.Date = dayNumber(date.year(), date.month(), date.day());
    if (result.Date > 0 && time.isValid())
        result.Time = time.msecsSinceStartOfDay();
    return result;
}

TTimeStamp ParseDate(const QString &text)
{
    auto part = [&](int i) {
        const int v = intOrZero(ExtractToken(i, text, dateDelimiters));
        // A missing, zero or non-numeric part reads as 1, so "7" is year 7, month 1, day 1, and
        // "12.5" is year 12, month 5, day 1.
        return v == 0 ? 1 : v;
    };
    TTimeStamp result;
    result.Date = dayNumber(part(1), part(2), part(3));
    return result;
}

TTimeStamp ParseTime(const QString &text)
{
    auto part = [&](int i) { return intOrZero(ExtractToken(i, text, dateDelimiters)); };
    bool valid;
    TTimeStamp result;
    result.Time = timeOfDay(part(1), part(2), part(3), valid);
    return result;
}

TTimeStamp ParseDateTime(const QString &text)
{
    const QString blank = QStringLiteral(" ");
    // The date is the first blank-separated token and the time the second; the time is read only
    // when HasDate reports a date.
    TTimeStamp result = ParseDate(ExtractToken(1, text, blank));
    if (result.HasDate())
        result.Time = ParseTime(ExtractToken(2, text, blank)).Time;
    return result;
}

TTimeStamp ParseTimestamp(const QString &text)
{
    // Text without "-" or ":" is read as fixed-width digits: year at 0-3, month 4-5, day 6-7, then
    // two digits each for hours, minutes and seconds.
    if (text.contains(QLatin1Char('-')) || text.contains(QLatin1Char(':')))
        return ParseDateTime(text);
    auto part = [&](qsizetype from, qsizetype length) {
        return digitsOrZero(QStringView(text).mid(std::min(from, text.size()), length));
    };
    auto notZero = [](int v) { return v == 0 ? 1 : v; };
    TTimeStamp result;
    // Parts past the end read as 0 and zero date parts become 1, so fourteen zeros read as day 1
    // at midnight; an impossible date or time returns an empty stamp.
    result.Date = dayNumber(notZero(part(0, 4)), notZero(part(4, 2)), notZero(part(6, 2)));
    bool valid;
    const int time = timeOfDay(part(8, 2), part(10, 2), part(12, 2), valid);
    if (result.Date == 0 || !valid)
        return {};
    result.Time = time;
    return result;
}

QString FormatDate(const TTimeStamp &value)
{
    const QDate d = value.ToDate();
    if (!d.isValid())
        return {};
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

QString FormatTime(const TTimeStamp &value)
{
    // Times outside the day are clamped into it and milliseconds are dropped: 45045999 prints as
    // 12:30:45.
    const int seconds = std::clamp(value.Time, 0, msPerDay - 1) / 1000;
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

QString FormatDateTime(const TTimeStamp &value, bool timestampColumn)
{
    const QDate d = value.ToDate();
    if (!d.isValid())
        return {};
    const int seconds = std::clamp(value.Time, 0, msPerDay - 1) / 1000;
    // The timestamp form has no separators, so ParseTimestamp reads it back through its
    // fixed-width branch.
    const char *format = timestampColumn ? "%04d%02d%02d%02d%02d%02d" : "%04d-%02d-%02d %02d:%02d:%02d";
    return QString::asprintf(format, d.year(), d.month(), d.day(), seconds / 3600, seconds / 60 % 60,
                             seconds % 60);
}

// ---------------------------------------------------------------- numbers

namespace {

// The power of ten of the first significant digit of a number text (digits,
// point, exponent), plus one: 1 for "1.5", 0 for "0.5", -2 for "1e-3".
long decimalMagnitude(const char *p, const char *end)
{
    long digitsBeforePoint = 0, zerosAfterPoint = 0;
    bool point = false, significant = false;
    // Before the point, only digits from the first non-zero one count; after the point, zeros
    // before the first non-zero digit count negatively.
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            point = true;
        } else if (!point) {
            significant = significant || *p != '0';
            digitsBeforePoint += significant ? 1 : 0;
        } else if (!significant) {
            significant = *p != '0';
            zerosAfterPoint += significant ? 0 : 1;
        }
    }
    long exponent = 0;
    if (p < end) {
        ++p;
        const bool negative = p < end && *p == '-';
        p += (p < end && (*p == '-' || *p == '+')) ? 1 : 0;
        // Exponent digits stop being read once it reaches 100000, which keeps the long from
        // overflowing.
        for (; p < end && exponent < 100000; ++p)
            exponent = exponent * 10 + (*p - '0');
        exponent = negative ? -exponent : exponent;
    }
    return exponent + (digitsBeforePoint > 0 ? digitsBeforePoint : -zerosAfterPoint);
}

} // namespace

double StrToFloatDot(const QString &text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    // from_chars takes no leading "+", so it is skipped here; a "-" is passed on, and digits
    // points past it.
    const bool plus = p < end && *p == '+';
    if (plus)
        ++p;
    const char *digits = (!plus && p < end && *p == '-') ? p + 1 : p;
    // from_chars would also take "inf" and "nan", which are no numbers here.
    const bool startsLikeNumber = digits < end && ((*digits >= '0' && *digits <= '9') || *digits == '.');
    double value = 0;
    if (startsLikeNumber) {
        // The whole trimmed text must be consumed, so "1.5x" and "1 5" throw.
        const auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
        if (stop == end) {
            if (error == std::errc())
                return value;
            // "1e-400" has magnitude -399 and returns a zero with its sign kept, while "1e400",
            // with magnitude 401, throws.
            if (error == std::errc::result_out_of_range && decimalMagnitude(digits, end) <= 0)
                return *p == '-' ? -0.0 : 0.0; // too small for a double: it reads as zero
        }
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

QString FloatToStrDot(double value)
{
    return FormatFloatDot(value);
}

// ---------------------------------------------------------------- literals

QString QuoteString(const QString &escapedText)
{
    return QLatin1Char('\'') + escapedText + QLatin1Char('\'');
}

QString HexLiteral(const char *bytes, qsizetype length)
{
    // A null pointer or zero length gives the word NULL, so an empty byte string is written as
    // NULL too.
    if (!bytes || length <= 0)
        return QStringLiteral("NULL");
    static const char digits[] = "0123456789ABCDEF";
    // Sized exactly as "0x" plus two upper-case hex digits per byte, high nibble first: bytes
    // 0x0A, 0xFF give 0x0AFF.
    QString result(2 + 2 * length, Qt::Uninitialized);
    QChar *out = result.data();
    *out++ = QLatin1Char('0');
    *out++ = QLatin1Char('x');
    for (qsizetype i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        *out++ = QLatin1Char(digits[b >> 4]);
        *out++ = QLatin1Char(digits[b & 15]);
    }
    return result;
}
