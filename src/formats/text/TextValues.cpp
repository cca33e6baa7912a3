/*
 * Turns the server's textual values into the text a file shows, and turns UTF-8 text into the
 * chosen character set. DisplayFormat sends each cell by column kind to number, date and time
 * helpers that rewrite separators in one pass over the bytes; Plain is a fixed variant that a
 * machine can read back. Encoder picks one of three character sets once, from a name, and then
 * checks and converts each character of a value, failing on the first one the set lacks. Free
 * helpers check number precision, write binary values as hex, test sheet dates, patch bytes into a
 * written file and default the record separator.
 */
#include "formats/text/TextValues.h"

#include "core/LayerTexts.h"

#include <QFile>

namespace formats::text {

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; 0 where the code
// page has no character.
constexpr char16_t Cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool allAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Only the digits before any exponent decide: a digit 1 to 9 means nonzero, while signs, points
// and zeros are ignored. So "-0.00" and "0e5" are zero, and an empty view is zero too.
bool isZero(QByteArrayView number)
{
    for (char c : number) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            return false;
    }
    return true;
}

} // namespace

bool IsNumeric(ValueKind kind)
{
    return kind == ValueKind::Integer || kind == ValueKind::Decimal || kind == ValueKind::Float ||
           kind == ValueKind::Year;
}

bool FitsDouble(QByteArrayView number)
{
    int significant = 0;
    bool leading = true;
    for (char c : number) {
        // An exponent ends the count at once: the value fits when it converts to a nonzero double
        // or its digits before the exponent are all zero, as in "0.0E3".
        if (c == 'e' || c == 'E')
            return number.toDouble() != 0 || isZero(number); // a float the server printed: a double already
        if (c < '0' || c > '9')
            continue;
        if (leading && c == '0')
            continue;
        leading = false;
        ++significant;
    }
    // Trailing zeros after the point (DECIMAL's scale) cost no precision.
    const qsizetype point = number.indexOf('.');
    // Example: "-00123.4500" counts 1,2,3,4,5,0,0 as seven digits, then drops the two trailing
    // zeros after the point, leaving five. "1000" has no point and keeps all four. The significant
    // > 0 bound keeps "0.000" at zero.
    if (point >= 0) {
        for (qsizetype i = number.size() - 1; i > point && number[i] == '0' && significant > 0; --i)
            --significant;
    }
    return significant <= 15;
}

QByteArray HexText(QByteArrayView bytes)
{
    return "0x" + QByteArray(bytes.data(), bytes.size()).toHex().toUpper();
}

DisplayFormat::DisplayFormat(const Settings &settings)
    : m_thousands(settings.thousandsSeparator.toUtf8()), m_decimal(settings.decimalSeparator.toUtf8()),
      m_dateSeparator(QString(settings.dateSeparator).toUtf8()),
      m_timeSeparator(QString(settings.timeSeparator).toUtf8()), m_true(settings.trueText.toUtf8()),
      m_false(settings.falseText.toUtf8()), m_fourDigitYears(settings.fourDigitYears),
      m_blankZeros(settings.blankZeros)
{
    // An empty decimal setting falls back to "."; an empty thousands separator is kept, so groups
    // are joined with nothing.
    if (m_decimal.isEmpty())
        m_decimal = ".";
}

DisplayFormat DisplayFormat::Plain(const Settings &settings)
{
    DisplayFormat f(settings);
    f.m_thousands.clear();
    f.m_decimal = ".";
    f.m_dateSeparator = "-";
    f.m_timeSeparator = ":";
    f.m_fourDigitYears = true;
    f.m_blankZeros = false;
    // m_plain makes appendNumber copy numbers exactly as received, so the decimal and thousands
    // fields set above are never used for numbers.
    f.m_plain = true;
    return f;
}

bool DisplayFormat::IsTrue(const Cell &cell)
{
    // A single byte is true only for 0x01 or '1'; any other single byte is false. Longer values
    // are true when any byte is neither '\0' nor '0', so "10" is true and "00" false. An empty
    // value is false.
    if (cell.bytes.size() == 1 && (cell.bytes[0] == '\1' || cell.bytes[0] == '1'))
        return true;
    if (cell.bytes.size() == 1)
        return false;
    for (char c : cell.bytes)
        if (c != '\0' && c != '0')
            return true;
    return false;
}

void DisplayFormat::append(QByteArray &out, const Column &column, const Cell &cell) const
{
    if (cell.null)
        return;
    switch (column.kind) {
    case ValueKind::Integer:
    case ValueKind::Decimal:
    case ValueKind::Float:
        appendNumber(out, cell.bytes, true);
        return;
    case ValueKind::Year:
        appendNumber(out, cell.bytes, false);
        return;
    case ValueKind::Date:
        appendDate(out, cell.bytes);
        return;
    case ValueKind::Time:
        appendTime(out, cell.bytes);
        return;
    case ValueKind::DateTime: {
        // A date-time is split at its first space: the part before goes through appendDate and the
        // rest through appendTime. Without a space, the whole value is treated as a date.
        const qsizetype space = cell.bytes.indexOf(' ');
        if (space < 0) {
            appendDate(out, cell.bytes);
            return;
        }
        appendDate(out, cell.bytes.first(space));
        out += ' ';
        appendTime(out, cell.bytes.sliced(space + 1));
        return;
    }
    case ValueKind::Boolean:
        out += IsTrue(cell) ? m_true : m_false;
        return;
    case ValueKind::Binary:
        out += HexText(cell.bytes);
        return;
    case ValueKind::Text:
        out.append(cell.bytes.data(), cell.bytes.size());
        return;
    }
}

void DisplayFormat::appendNumber(QByteArray &out, QByteArrayView value, bool group) const
{
    if (m_blankZeros && isZero(value))
        return;
    if (m_plain) {
        out.append(value.data(), value.size());
        return;
    }
    qsizetype i = 0;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        out += value[i++];
    qsizetype digitsEnd = i;
    while (digitsEnd < value.size() && value[digitsEnd] >= '0' && value[digitsEnd] <= '9')
        ++digitsEnd;
    const bool exponent = value.indexOf('e') >= 0 || value.indexOf('E') >= 0;
    const qsizetype digits = digitsEnd - i;
    for (qsizetype d = 0; d < digits; ++d) {
        // A separator goes before a digit when the digits left, this one included, are a multiple
        // of three. "-1234567.89" has seven integer digits, so separators go before the 2nd and
        // 5th, giving "-1,234,567".
        if (group && !exponent && d > 0 && (digits - d) % 3 == 0)
            out += m_thousands;
        out += value[i + d];
    }
    // The rest is copied with each '.' replaced by the decimal separator, so ".89" becomes ",89"
    // with a comma setting; an exponent part passes unchanged.
    for (qsizetype k = digitsEnd; k < value.size(); ++k) {
        if (value[k] == '.')
            out += m_decimal;
        else
            out += value[k];
    }
}

void DisplayFormat::appendDate(QByteArray &out, QByteArrayView value) const
{
    // YYYY-MM-DD; anything else is passed on as the server wrote it.
    if (value.size() != 10 || value[4] != '-' || value[7] != '-') {
        out.append(value.data(), value.size());
        return;
    }
    // The year is bytes 0 to 3, or only bytes 2 and 3 without four-digit years. Month and day come
    // from the fixed positions 5 and 8, each preceded by the date separator.
    out.append(m_fourDigitYears ? value.data() : value.data() + 2, m_fourDigitYears ? 4 : 2);
    out += m_dateSeparator;
    out.append(value.data() + 5, 2);
    out += m_dateSeparator;
    out.append(value.data() + 8, 2);
}

void DisplayFormat::appendTime(QByteArray &out, QByteArrayView value) const
{
    for (char c : value) {
        if (c == ':')
            out += m_timeSeparator;
        else
            out += c;
    }
}

Encoder::Encoder(const QString &encoding)
{
    // The name is trimmed and lowercased first, so " CP1252 " selects Windows-1252. An empty name
    // means UTF-8, and any other unlisted name throws FormatError with text 9202.
    const QString e = encoding.trimmed().toLower();
    if (e.isEmpty() || e == QLatin1String("utf-8") || e == QLatin1String("utf8"))
        m_kind = Kind::Utf8;
    else if (e == QLatin1String("windows-1252") || e == QLatin1String("cp1252") || e == QLatin1String("ansi"))
        m_kind = Kind::Windows1252;
    else if (e == QLatin1String("iso-8859-1") || e == QLatin1String("latin1"))
        m_kind = Kind::Latin1;
    else
        throw FormatError(LayerTexts::TextOr(9202, "The character set %s is not known.", {encoding}));
}

QString Encoder::declaredName() const
{
    switch (m_kind) {
    case Kind::Utf8:
        return QStringLiteral("UTF-8");
    case Kind::Windows1252:
        return QStringLiteral("windows-1252");
    case Kind::Latin1:
        return QStringLiteral("ISO-8859-1");
    }
    return {};
}

bool Encoder::holds(char32_t c) const
{
    switch (m_kind) {
    case Kind::Utf8:
        return true;
    case Kind::Latin1:
        return c < 0x100;
    case Kind::Windows1252:
        // Code points below 0x80 and from 0xA0 to 0xFF are their own bytes; the range in between
        // is reached only through the table, and its zero entries are skipped so that a hole never
        // matches.
        if (c < 0x80 || (c >= 0xA0 && c < 0x100))
            return true;
        for (char16_t h : Cp1252High)
            if (h != 0 && h == c)
                return true;
        return false;
    }
    return false;
}

char Encoder::byteOf(char32_t c) const
{
    // Only Windows-1252 code points at or above 0x100 are looked up, and a hit at table index i
    // becomes byte 0x80 + i. Everything else is cut to its low byte, which holds only for
    // characters holds() accepted.
    if (m_kind == Kind::Windows1252 && c >= 0x100) {
        for (int i = 0; i < 32; ++i)
            if (Cp1252High[i] == c)
                return char(0x80 + i);
    }
    return char(c);
}

void Encoder::append(QByteArray &out, QByteArrayView utf8, qint64 row, const QString &column) const
{
    if (m_kind == Kind::Utf8 || allAscii(utf8)) {
        out.append(utf8.data(), utf8.size());
        return;
    }
    const QString text = QString::fromUtf8(utf8);
    // Characters are converted one at a time, so when one fails, the bytes of the earlier
    // characters of this value are already in out.
    for (char32_t c : text.toUcs4()) {
        if (!holds(c)) {
            // Row 0 is named by text 9201; the code point is printed as uppercase hex padded to
            // four digits, so 0xE9 shows as U+00E9.
            const QString where = row == 0 ? LayerTexts::TextOr(9201, "the title row") : QString::number(row);
            throw FormatError(LayerTexts::TextOr(
                9200,
                "Row %s, column %s: the character %s (U+%s) cannot be written in the character set %s. "
                "Nothing "
                "has been saved; choose UTF-8 to keep every character.",
                {where, column, QString::fromUcs4(&c, 1),
                 QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')),
                 declaredName()}));
        }
        out += byteOf(c);
    }
}

bool IsSheetDate(QByteArrayView value)
{
    if (value.size() != 10 && value.size() != 19)
        return false;
    const QByteArrayView date = value.first(10);
    if (date[4] != '-' || date[7] != '-')
        return false;
    const int year = date.first(4).toInt();
    const int month = date.sliced(5, 2).toInt();
    const int day = date.sliced(8, 2).toInt();
    return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

void CannotHold(qint64 row, const QString &column, const QString &format)
{
    throw FormatError(
        LayerTexts::TextOr(9205,
                           "Row %s, column %s: the format %s cannot hold this value (a character "
                           "outside its character set, a line break or control character, or more "
                           "text than it allows). Nothing has been saved.",
                           {QString::number(row), column, format}));
}

void PatchFile(const QString &path, qint64 offset, QByteArrayView bytes)
{
    QFile file(path);
    // ReadWrite opens the file without truncating it, so the rest of it stays. A failed open, seek
    // or flush, or a short write, throws FileNotSaved with the path and the file's error text.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) ||
        file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush())
        throw FormatError(LayerTexts::Text(LayerTexts::Id::FileNotSaved, {path, file.errorString()}));
}

QByteArray RecordSeparator(const Settings &settings)
{
    return settings.recordSeparator.isEmpty() ? QByteArray("\r\n") : settings.recordSeparator;
}

} // namespace formats::text
