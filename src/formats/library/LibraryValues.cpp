/*
 * Helpers shared by the library writers. One group builds messages: FailCell and FailWrite throw
 * FormatError, and the other builders return a reason clause for FailCell's message, each taken
 * from LayerTexts with an English fallback. A second group parses the server's text for dates,
 * date-times, times and numbers. These parsers return nullopt on malformed input instead of
 * throwing, so the writer picks the message. The rest convert values: a round-trip encoding check,
 * hex spelling, display text and XML-safe text.
 */
#include "formats/library/LibraryValues.h"

#include "core/LayerTexts.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <charconv>
#include <cmath>

namespace formats::library {

namespace {

// Texts of the formats layer: 9230.. in the language file.
constexpr int CellFailure = 9230;
constexpr int WriteFailure = 9231;
constexpr int LongerThan = 9232;
constexpr int CodePage = 9233;
constexpr int NoDate = 9234;
constexpr int RowLimit = 9235;
constexpr int Characters = 9236;
constexpr int Bytes = 9237;
constexpr int Rounded = 9238;
constexpr int Wide = 9239;

// Reads exactly count decimal digits starting at from. If the range runs past the text or any
// character is not a digit, it sets *ok false and returns 0. It never sets *ok true, so callers
// can chain several calls on one flag and check it once. Example: digits("2024-05-07", 5, 2) gives
// 5.
int digits(QByteArrayView text, qsizetype from, qsizetype count, bool *ok)
{
    int value = 0;
    if (from + count > text.size()) {
        *ok = false;
        return 0;
    }
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            *ok = false;
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Sign, integer digits without leading zeros, fraction without trailing
// zeros: two texts of the same number compare equal.
QByteArray canonical(QByteArrayView text)
{
    // Example: "+007.50" loses its sign, then whole "007" becomes "7" and fraction "50" becomes
    // "5", giving "7.5".
    QByteArray s(text.data(), text.size());
    bool negative = false;
    if (s.startsWith('-') || s.startsWith('+')) {
        negative = s.startsWith('-');
        s.remove(0, 1);
    }
    const qsizetype point = s.indexOf('.');
    QByteArray whole = point < 0 ? s : s.left(point);
    QByteArray fraction = point < 0 ? QByteArray() : s.mid(point + 1);
    while (whole.size() > 1 && whole.startsWith('0'))
        whole.remove(0, 1);
    // A text such as ".5" has no whole digits and becomes "0.5".
    if (whole.isEmpty())
        whole = "0";
    while (fraction.endsWith('0'))
        fraction.chop(1);
    QByteArray out = whole;
    if (!fraction.isEmpty())
        out += '.' + fraction;
    // "-0.0" reduces to "0" and gets no minus sign, so it compares equal to "0".
    if (negative && out != "0")
        out.prepend('-');
    return out;
}

} // namespace

// Always throws. The row is the writer's own count, given as a number.
void FailCell(const QString &format, qint64 row, const Column &column, const QString &reason)
{
    throw FormatError(LayerTexts::TextOr(CellFailure, "%s: the value in row %s, column %s %s.",
                                         {format, QString::number(row), column.name, reason}));
}

void FailWrite(const QString &path, const QString &reason)
{
    throw FormatError(
        LayerTexts::TextOr(WriteFailure, "The file %s could not be written (%s).", {path, reason}));
}

QString TooLong(qint64 limit, Unit unit)
{
    const QString units = unit == Unit::Bytes ? LayerTexts::TextOr(Bytes, "bytes")
                                              : LayerTexts::TextOr(Characters, "characters");
    return LayerTexts::TextOr(LongerThan, "is longer than the %s %s a field of this format holds",
                              {QString::number(limit), units});
}

QString NotInCodePage(const QString &codePage)
{
    return LayerTexts::TextOr(CodePage, "has characters that the code page %s of this format cannot hold",
                              {codePage});
}

QString NotADate()
{
    return LayerTexts::TextOr(NoDate, "is not a date this format can hold");
}

QString NotExact()
{
    return LayerTexts::TextOr(Rounded, "is a number that a field of this format would round");
}

QString Beyond64Bits()
{
    return LayerTexts::TextOr(Wide, "is beyond the 64-bit integers this format holds");
}

QString TooManyRows(qint64 limit)
{
    return LayerTexts::TextOr(RowLimit, "is beyond the %s rows a sheet of this format holds",
                              {QString::number(limit)});
}

std::optional<QDate> ParseDate(QByteArrayView text)
{
    // ok starts false when the length or the dashes are wrong, and the digits calls cannot set it
    // back to true. Text after the tenth character is accepted, so a date-time passes too.
    bool ok = text.size() >= 10 && text[4] == '-' && text[7] == '-';
    const int y = digits(text, 0, 4, &ok), m = digits(text, 5, 2, &ok), d = digits(text, 8, 2, &ok);
    if (!ok)
        return std::nullopt;
    const QDate date(y, m, d);
    // Year 0 is refused even where the month and day are valid. "2024-02-30" fails through
    // isValid.
    if (!date.isValid() || y == 0)
        return std::nullopt;
    return date;
}

std::optional<DateTimeValue> ParseDateTime(QByteArrayView text)
{
    // Only the first ten characters are checked as a date. A text of exactly ten characters is a
    // date without a time.
    const std::optional<QDate> date = ParseDate(text.first(std::min<qsizetype>(10, text.size())));
    if (!date)
        return std::nullopt;
    DateTimeValue v;
    v.date = *date;
    if (text.size() == 10)
        return v;
    // Expects "YYYY-MM-DD HH:MM:SS" with its separators at fixed places, as in "2024-05-07
    // 13:45:09".
    bool ok = text.size() >= 19 && text[10] == ' ' && text[13] == ':' && text[16] == ':';
    v.hour = digits(text, 11, 2, &ok);
    v.minute = digits(text, 14, 2, &ok);
    v.second = digits(text, 17, 2, &ok);
    // Takes up to six fraction digits and ignores the rest, then pads to microseconds: ".5" has n
    // = 1 and becomes 5 * 100000 = 500000.
    if (ok && text.size() > 20 && text[19] == '.') {
        const qsizetype n = std::min<qsizetype>(6, text.size() - 20);
        v.microsecond = digits(text, 20, n, &ok);
        for (qsizetype i = n; i < 6; ++i)
            v.microsecond *= 10;
    }
    if (!ok || v.hour > 23 || v.minute > 59 || v.second > 59)
        return std::nullopt;
    return v;
}

// Hours may have any number of digits. Example: "-838:59:59.5" sets first = 3, h = 838, m = 59, s
// = 59 and a fraction of 0.5, giving -(3016800 + 3540 + 59 + 0.5) = -3020399.5.
std::optional<double> TimeSeconds(QByteArrayView text)
{
    const bool negative = text.startsWith('-');
    if (negative)
        text = text.sliced(1);
    const qsizetype first = text.indexOf(':');
    // first < 1 refuses text with no colon (-1) or with nothing before it. At least MM:SS must
    // follow the hours.
    if (first < 1 || text.size() < first + 6 || text[first + 3] != ':')
        return std::nullopt;
    bool ok = true;
    const int h = digits(text, 0, first, &ok), m = digits(text, first + 1, 2, &ok),
              s = digits(text, first + 4, 2, &ok);
    double fraction = 0;
    if (ok && text.size() > first + 7 && text[first + 6] == '.') {
        const qsizetype n = text.size() - first - 7;
        fraction = digits(text, first + 7, n, &ok) / std::pow(10.0, double(n));
    }
    if (!ok)
        return std::nullopt;
    const double seconds = h * 3600.0 + m * 60.0 + s + fraction;
    return negative ? -seconds : seconds;
}

// std::from_chars does not take a leading '+', so it is skipped. The whole text must be used up,
// and infinities and NaN are refused.
std::optional<double> AnyDouble(QByteArrayView text)
{
    double value = 0;
    const char *begin = text.data();
    if (text.startsWith('+'))
        ++begin;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Accepts a number only if the double spells back to the same digits. "0.1" prints as 0.1 in
// shortest fixed form and matches. "12345678901234567890" becomes 12345678901234567168 and is
// refused. Text with an exponent is always refused.
std::optional<double> ExactDouble(QByteArrayView text)
{
    const std::optional<double> value = AnyDouble(text);
    if (!value || text.contains('e') || text.contains('E'))
        return std::nullopt;
    // The fixed spelling of the largest finite double has 309 integer digits, so it fits.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::fixed);
    if (error != std::errc())
        return std::nullopt;
    if (canonical(QByteArrayView(buffer, end - buffer)) != canonical(text))
        return std::nullopt;
    return value;
}

bool IsTrue(QByteArrayView value)
{
    // A single byte is a BIT(1) raw byte or a one-character text: both 0x00 and '0' are false.
    // Longer values are false only when empty, "0" or "false" in any case.
    if (value.size() == 1)
        return value[0] != 0 && value[0] != '0';
    return !value.isEmpty() && value != "0" &&
           value.compare(QByteArrayView("false"), Qt::CaseInsensitive) != 0;
}

// Encodes the text and decodes it back. Any character the encoder replaced makes the round trip
// differ, which gives nullopt. An encoding name Qt does not know also gives nullopt.
std::optional<QByteArray> Encoded(const QString &text, const QString &encoding)
{
    const QByteArray name = encoding.toUtf8();
    QStringEncoder encoder(name.constData());
    QStringDecoder decoder(name.constData());
    if (!encoder.isValid() || !decoder.isValid())
        return std::nullopt;
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError() || QString(decoder.decode(bytes)) != text)
        return std::nullopt;
    return bytes;
}

QByteArray Hex(QByteArrayView bytes)
{
    // Example: the bytes 0A FF give "0x0AFF".
    return "0x" + QByteArray(bytes.data(), bytes.size()).toHex().toUpper();
}

// A double keeps about 15 significant digits. An INT (at most 11 characters) fits, BIGINT (20)
// does not, and a DECIMAL fits up to precision 15.
bool DoubleHoldsColumn(const Column &column)
{
    switch (column.kind) {
    case ValueKind::Integer:
        // INT and smaller report at most 11 characters, BIGINT 20.
        return column.length < 16;
    case ValueKind::Decimal:
        return column.precision <= 15;
    default:
        return true;
    }
}

// NULL gives an empty string. All kinds except Binary and Boolean keep the server's text as it is:
// the separators and currency in settings are not applied here.
QString DisplayText(const Column &column, const Cell &cell, const Settings &settings)
{
    if (cell.null)
        return {};
    switch (column.kind) {
    case ValueKind::Binary:
        return QString::fromLatin1(Hex(cell.bytes));
    case ValueKind::Boolean:
        return IsTrue(cell.bytes) ? settings.trueText : settings.falseText;
    default:
        return QString::fromUtf8(cell.bytes);
    }
}

// Replaces each UTF-16 unit XML cannot carry with U+FFFD: controls below 0x20 other than tab, LF
// and CR, and U+FFFE and U+FFFF. The length does not change, and surrogate pairs stay as they are.
QString XmlSafe(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF)
            c = QChar(0xFFFD);
    }
    return out;
}

} // namespace formats::library
