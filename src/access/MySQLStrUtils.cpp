#include "access/MySQLStrUtils.h"
#include "dataset/TDataSet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---------------------------------------------------------------- string list

QString TSBStringList::Text() const
{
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

// ---------------------------------------------------------------- statement splitter

namespace {

// Byte classes of the splitter's scan. It follows TBasicParser configured by
// ConfigureForSql token for token (SplitStatementsTokenwise is the plain form
// of the same rules), but only tells apart what changes the output: operators,
// other single characters and the bytes of multi-byte characters are all
// copied the same way, so they share one class.
enum SplitClass : std::uint8_t {
    scOther,
    scBlank, // 1..32 except line feed
    scLineFeed,
    scSemicolon,
    scZero,
    scDigit,
    scNameStart,
    scQuote,
    scBackquote,
    scMinus,
    scHash,
    scSlash,
    scStar,
    scMacroStart,
    scMacroEnd
};

struct SplitTables
{
    std::array<std::uint8_t, 256> cls{};
    std::array<bool, 256> nameChar{};
    std::array<bool, 256> hexDigit{};
    std::array<bool, 256> floatChar{}; // digits . E e (signs counted apart)

    SplitTables()
    {
        for (int c = 1; c <= 32; ++c)
            cls[c] = scBlank;
        cls['\n'] = scLineFeed;
        cls[';'] = scSemicolon;
        cls['0'] = scZero;
        for (int c = '1'; c <= '9'; ++c)
            cls[c] = scDigit;
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            const bool digit = c >= '0' && c <= '9';
            if (letter)
                cls[c] = scNameStart;
            nameChar[c] = letter || digit || c == '$' || c == '&' || c == '_' || c == '|';
            hexDigit[c] = digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
            floatChar[c] = digit || c == '.' || c == 'E' || c == 'e';
        }
        cls['$'] = cls['_'] = scNameStart; // '&' and '|' are operators at a token start
        cls['\''] = cls['"'] = scQuote;
        cls['`'] = scBackquote;
        cls['-'] = scMinus;
        cls['#'] = scHash;
        cls['/'] = scSlash;
        cls['*'] = scStar;
        cls['['] = scMacroStart;
        cls[']'] = scMacroEnd;
    }
};

const SplitTables &splitTables()
{
    static const SplitTables tables;
    return tables;
}

// Offset of the first quote or backslash in s[pos..n), or n. Most of a data
// script is string contents, so this is the splitter's inner loop.
std::size_t findQuoteOrBackslash(const char *s, std::size_t pos, std::size_t n, char quote)
{
#if defined(__SSE2__)
    const __m128i q = _mm_set1_epi8(quote), b = _mm_set1_epi8('\\');
    for (; pos + 16 <= n; pos += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + pos));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, q), _mm_cmpeq_epi8(chunk, b)));
        if (mask)
            return pos + std::size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    while (pos < n && s[pos] != quote && s[pos] != '\\')
        ++pos;
    return pos;
}

// Output of the splitter. Copies are gathered into runs of consecutive input
// bytes so that text which passes through unchanged is copied in one piece.
class SplitOutput
{
public:
    SplitOutput(const char *in, std::string &out) : m_in(in), m_out(out) {}

    void take(std::size_t from, std::size_t to)
    {
        if (from != m_runEnd) {
            flush();
            m_runStart = from;
        }
        m_runEnd = to;
    }
    // Writes ch in place of input bytes; copying resumes at resume.
    void put(char ch, std::size_t resume)
    {
        flush();
        m_out.push_back(ch);
        m_runStart = m_runEnd = resume;
    }
    void flush()
    {
        m_out.append(m_in + m_runStart, m_runEnd - m_runStart);
        m_runStart = m_runEnd;
    }

private:
    const char *m_in;
    std::string &m_out;
    std::size_t m_runStart = 0, m_runEnd = 0;
};

} // namespace

void StatementList::Split(std::string_view script)
{
    m_buffer.clear();
    m_spans.clear();
    const char *s = script.data();
    const auto *u = reinterpret_cast<const unsigned char *>(s);
    std::size_t n = script.size();
    if (const void *nul = std::memchr(s, 0, n))
        n = std::size_t(static_cast<const char *>(nul) - s);
    m_buffer.reserve(n); // the output is never longer than the input

    const SplitTables &t = splitTables();
    SplitOutput out(s, m_buffer);
    std::size_t statementStart = 0;
    auto endStatement = [&] {
        out.flush();
        std::size_t b = statementStart, e = m_buffer.size();
        while (b < e && static_cast<unsigned char>(m_buffer[b]) <= 32)
            ++b;
        while (e > b && static_cast<unsigned char>(m_buffer[e - 1]) <= 32)
            --e;
        if (e > b)
            m_spans.push_back({b, e - b});
        m_buffer.resize(e);
        statementStart = e;
    };

    std::size_t pos = 0;
    for (;;) {
        while (pos < n && t.cls[u[pos]] == scBlank)
            ++pos;
        if (pos >= n)
            break;
        const std::size_t start = pos;
        bool dropped = false; // comments
        switch (t.cls[u[pos]]) {
        case scLineFeed:
            out.put(' ', ++pos);
            break;
        case scSemicolon:
            ++pos;
            break;
        case scZero:
            if (pos + 1 < n && s[pos + 1] == 'x') {
                pos += 2;
                while (pos < n && t.hexDigit[u[pos]])
                    ++pos;
                break;
            }
            [[fallthrough]];
        case scDigit:
            while (pos < n && u[pos] >= '0' && u[pos] <= '9')
                ++pos;
            if (pos < n && (s[pos] == '.' || s[pos] == 'E' || s[pos] == 'e')) {
                int signs = 0;
                while (pos < n && (t.floatChar[u[pos]] || ((s[pos] == '+' || s[pos] == '-') && ++signs < 2)))
                    ++pos;
                if (pos < n && std::strchr("CDScds", s[pos]))
                    ++pos;
            }
            break;
        case scNameStart:
            ++pos;
            while (pos < n && t.nameChar[u[pos]])
                ++pos;
            break;
        case scQuote: {
            const char quote = s[pos++];
            while ((pos = findQuoteOrBackslash(s, pos, n, quote)) < n) {
                if (s[pos] == quote) {
                    ++pos;
                    break;
                }
                pos += pos + 1 < n ? 2 : 1; // a backslash takes the next byte with it
            }
            break;
        }
        case scBackquote: {
            const void *close = std::memchr(s + pos + 1, '`', n - pos - 1);
            pos = close ? std::size_t(static_cast<const char *>(close) - s) + 1 : n;
            break;
        }
        case scMinus:
            if (n - pos >= 3 && s[pos + 1] == '-' && s[pos + 2] == ' ') {
                while (pos < n && s[pos] != '\n' && s[pos] != '\r')
                    ++pos;
                dropped = true;
            } else {
                ++pos;
            }
            break;
        case scHash:
            while (pos < n && s[pos] != '\n' && s[pos] != '\r')
                ++pos;
            dropped = true;
            break;
        case scSlash:
            if (pos + 1 < n && s[pos + 1] == '*') {
                const std::size_t close = script.substr(0, n).find("*/", pos + 2);
                pos = close == std::string_view::npos ? n : close + 2;
                dropped = true;
            } else {
                ++pos;
            }
            break;
        case scStar:
            if (pos + 1 < n && s[pos + 1] == '/') {
                pos += 2; // a comment end without start
                dropped = true;
            } else {
                ++pos;
            }
            break;
        case scMacroStart:
            ++pos;
            while (pos < n) {
                const char c = s[pos++];
                if (c == ']' || c == ' ') // a blank ends the reference and belongs to it
                    break;
            }
            break;
        default: // operators, other single characters, macro ends
            ++pos;
            break;
        }
        if (dropped)
            continue;
        if (t.cls[u[start]] != scLineFeed)
            out.take(start, pos);
        if (pos < n && (s[pos] == ' ' || s[pos] == '\t')) {
            if (s[pos] == ' ')
                out.take(pos, pos + 1);
            else
                out.put(' ', pos + 1);
        }
        if (s[start] == ';')
            endStatement();
    }
    endStatement();
}

QString StatementList::Statement(std::size_t i) const
{
    const std::string_view v = at(i);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

QStringList StatementList::ToStringList() const
{
    QStringList result;
    result.reserve(qsizetype(m_spans.size()));
    for (std::size_t i = 0; i < m_spans.size(); ++i)
        result << Statement(i);
    return result;
}

void SplitStatements(QStringList &list)
{
    QString joined;
    qsizetype total = 0;
    for (const QString &line : list)
        total += line.size() + 2;
    joined.reserve(total);
    for (const QString &line : list) {
        joined += line;
        joined += QLatin1String("\r\n");
    }
    const QByteArray text = joined.toUtf8();
    joined.clear();
    list = StatementList(std::string_view(text.constData(), std::size_t(text.size()))).ToStringList();
}

QStringList SplitStatementsOf(const QString &script)
{
    const QByteArray text = script.toUtf8();
    return StatementList(std::string_view(text.constData(), std::size_t(text.size()))).ToStringList();
}

std::vector<std::string> SplitStatementsTokenwise(std::string_view script)
{
    std::vector<std::string> result;
    std::string statement;
    auto endStatement = [&] {
        std::size_t b = 0, e = statement.size();
        while (b < e && static_cast<unsigned char>(statement[b]) <= 32)
            ++b;
        while (e > b && static_cast<unsigned char>(statement[e - 1]) <= 32)
            --e;
        if (e > b)
            result.push_back(statement.substr(b, e - b));
        statement.clear();
    };
    TBasicParser parser(script);
    parser.ConfigureForSql();
    for (;;) {
        const int kind = parser.NextToken(false);
        if (kind == tkEnd)
            break;
        if (kind == tkLineComment || kind == tkBlockComment || kind == tkCommentEnd)
            continue;
        statement += parser.TokenView();
        const char next = parser.CharAfterToken();
        if (next == ' ' || next == '\t')
            statement += ' ';
        if (kind == tkSemicolon)
            endStatement();
    }
    endStatement();
    return result;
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
    return int(QDate(year, month, day).toJulianDay() - dayOneJulian + 1);
}

int timeOfDay(int hour, int minute, int second, bool &valid)
{
    valid = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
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
    TTimeStamp result = ParseDate(ExtractToken(1, text, blank));
    if (result.HasDate())
        result.Time = ParseTime(ExtractToken(2, text, blank)).Time;
    return result;
}

TTimeStamp ParseTimestamp(const QString &text)
{
    if (text.contains(QLatin1Char('-')) || text.contains(QLatin1Char(':')))
        return ParseDateTime(text);
    auto part = [&](qsizetype from, qsizetype length) {
        return digitsOrZero(QStringView(text).mid(std::min(from, text.size()), length));
    };
    auto notZero = [](int v) { return v == 0 ? 1 : v; };
    TTimeStamp result;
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
    const int seconds = std::clamp(value.Time, 0, msPerDay - 1) / 1000;
    return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

QString FormatDateTime(const TTimeStamp &value, bool timestampColumn)
{
    const QDate d = value.ToDate();
    if (!d.isValid())
        return {};
    const int seconds = std::clamp(value.Time, 0, msPerDay - 1) / 1000;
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
    const bool plus = p < end && *p == '+';
    if (plus)
        ++p;
    const char *digits = (!plus && p < end && *p == '-') ? p + 1 : p;
    // from_chars would also take "inf" and "nan", which are no numbers here.
    const bool startsLikeNumber = digits < end && ((*digits >= '0' && *digits <= '9') || *digits == '.');
    double value = 0;
    if (startsLikeNumber) {
        const auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
        if (stop == end) {
            if (error == std::errc())
                return value;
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
    if (!bytes || length <= 0)
        return QStringLiteral("NULL");
    static const char digits[] = "0123456789ABCDEF";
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
