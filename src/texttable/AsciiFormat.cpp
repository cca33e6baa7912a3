/*
 * Defines the text-table line syntax and the value texts. A line is a list of items separated by
 * commas or blanks, with double quotes around items that hold blanks, control characters, quotes
 * or commas. The first line of a file is the schema, one item per column in the form
 * "Name:KEY=value:...", which parseSchema reads into TAsciiFieldInfo and canonicalItem or
 * declaredSchema write. The remaining helpers convert numbers, dates, times and blobs to and from
 * their texts, where malformed input gives std::nullopt, the zero date or midnight rather than an
 * error.
 */
#include "texttable/AsciiFormat.h"

#include "dataset/TDataSet.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

// The AutoIncrement flag overrides the type. A VarString of size 2048 is a String and one of 2049
// a Memo; a Blob is a Blob only with the Binary flag; any type without a case, such as Unknown,
// reads as Float.
AsciiKind TAsciiFieldInfo::kind() const
{
    if (flags & AsciiFlag::AutoIncrement)
        return AsciiKind::AutoInc;
    switch (type) {
    case AsciiType::VarString:
        return size > 2048 ? AsciiKind::Memo : AsciiKind::String;
    case AsciiType::Tiny:
        return (flags & AsciiFlag::Unsigned) ? AsciiKind::Word : AsciiKind::SmallInt;
    case AsciiType::Long:
        return (flags & AsciiFlag::Unsigned) ? AsciiKind::LargeInt : AsciiKind::Integer;
    case AsciiType::LongLong:
        return AsciiKind::LargeInt;
    case AsciiType::Float:
        return AsciiKind::Float;
    case AsciiType::Date:
        return AsciiKind::Date;
    case AsciiType::Time:
        return AsciiKind::Time;
    case AsciiType::DateTime:
        return AsciiKind::DateTime;
    case AsciiType::Enum:
        return AsciiKind::Enum;
    case AsciiType::Set:
        return AsciiKind::Set;
    case AsciiType::Blob:
        return (flags & AsciiFlag::Binary) ? AsciiKind::Blob : AsciiKind::Memo;
    default:
        return AsciiKind::Float;
    }
}

namespace AsciiFormat {

namespace {

// NUL is not a blank here, unlike in needsQuotes and trimBlanks.
bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// Blanks and control characters must be quoted because splitList ends an unquoted item at any of
// them.
bool needsQuotes(const QString &item)
{
    for (QChar c : item)
        if (c.unicode() <= 32 || c == u'"' || c == u',')
            return true;
    return false;
}

// A number attribute of the schema line; the default when absent or malformed.
template <typename T> T numberOr(QStringView text, T fallback)
{
    // The range check keeps the cast lossless: for quint32, "-1" or "4294967296" gives the
    // fallback.
    const std::optional<qint64> v = parseInteger(text);
    if (!v || *v < std::numeric_limits<T>::min() || *v > std::numeric_limits<T>::max())
        return fallback;
    return static_cast<T>(*v);
}

struct TypeRule
{
    const char *keyword;
    quint8 type;
    quint32 flags;
};

// Matching is case-insensitive and stops at the first equal keyword; the rule's flags are added to
// those already read from FLAGS.
constexpr TypeRule typeRules[] = {
    {"VARCHAR", AsciiType::VarString, 0},
    {"STRING", AsciiType::VarString, 0},
    {"STR", AsciiType::VarString, 0},
    {"BYTE", AsciiType::Tiny, 0},
    {"WORD", AsciiType::Tiny, 0},
    {"YEAR", AsciiType::Tiny, 0},
    {"INT", AsciiType::Long, 0},
    {"INTEGER", AsciiType::Long, 0},
    {"BIGINT", AsciiType::LongLong, 0},
    {"LARGEINT", AsciiType::LongLong, 0},
    {"AUTOINC", AsciiType::LongLong, AsciiFlag::AutoIncrement},
    {"DECIMAL", AsciiType::Float, 0},
    {"FLOAT", AsciiType::Float, 0},
    {"REAL", AsciiType::Float, 0},
    {"CURRENCY", AsciiType::Float, 0},
    {"DATE", AsciiType::Date, 0},
    {"TIME", AsciiType::Time, 0},
    {"DATETIME", AsciiType::DateTime, 0},
    {"TIMESTAMP", AsciiType::DateTime, 0},
    {"NEWDATE", AsciiType::DateTime, 0},
    {"ENUM", AsciiType::Enum, 0},
    {"SET", AsciiType::Set, 0},
    {"BLOB", AsciiType::Blob, AsciiFlag::Blob | AsciiFlag::Binary},
    {"MEMO", AsciiType::Blob, AsciiFlag::Blob},
};

void applyTypeKeyword(TAsciiFieldInfo &column, QStringView keyword)
{
    for (const TypeRule &rule : typeRules) {
        if (keyword.compare(QLatin1String(rule.keyword), Qt::CaseInsensitive) == 0) {
            column.type = rule.type;
            column.flags |= rule.flags;
            return;
        }
    }
    // An unknown keyword keeps the column's flags and sets the type to Unknown.
    column.type = AsciiType::Unknown;
}

// The column name of a schema item: the text before the first colon, or
// "Field" and the item's position when that is empty.
QString itemName(QStringView item, qsizetype position)
{
    const qsizetype colon = item.indexOf(u':');
    const QStringView name = colon < 0 ? item : item.left(colon);
    // Example: an empty item at position 3 is named "Field3".
    return name.isEmpty() ? QStringLiteral("Field%1").arg(position) : name.toString();
}

// Cuts date and time texts into their numeric runs.
bool isDateSeparator(QChar c)
{
    return c == u'-' || c == u'/' || c == u'\\' || c == u'.' || c == u':' || c == u' ';
}

// The first three runs as numbers; missing runs are 0. False when a run is
// not a plain non-negative number. firstDigits receives the length of the
// first run.
bool threeRuns(QStringView text, int out[3], qsizetype *firstDigits = nullptr)
{
    // Separators at the start or end, and repeated ones, are skipped, and runs after the third are
    // not read. Example: "12:5" gives 12, 5 and 0, with firstDigits 2.
    out[0] = out[1] = out[2] = 0;
    if (firstDigits)
        *firstDigits = 0;
    int n = 0;
    qsizetype i = 0;
    while (i < text.size() && n < 3) {
        while (i < text.size() && isDateSeparator(text[i]))
            ++i;
        if (i >= text.size())
            break;
        const qsizetype start = i;
        while (i < text.size() && !isDateSeparator(text[i]))
            ++i;
        const QStringView run = text.mid(start, i - start);
        if (n == 0 && firstDigits)
            *firstDigits = run.size();
        int value = 0;
        for (QChar c : run) {
            // One run with a non-digit, such as "3a", makes the whole text fail.
            if (c < u'0' || c > u'9')
                return false;
            // Stopping once the value passes 100000 keeps value * 10 + 9 within int.
            if (value > 100000)
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        out[n++] = value;
    }
    return true;
}

} // namespace

// ---- List syntax --------------------------------------------------------

QString joinList(const QStringList &items)
{
    // A single empty item is written as "" because an empty line would split into no items at all.
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QString line;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            line += u',';
        const QString &item = items[i];
        if (needsQuotes(item)) {
            line += u'"';
            for (QChar c : item) {
                // Quotes inside an item are doubled, so a"b is written as "a""b".
                if (c == u'"')
                    line += u'"';
                line += c;
            }
            line += u'"';
        } else {
            line += item;
        }
    }
    return line;
}

QStringList splitList(QStringView line)
{
    QStringList items;
    const qsizetype n = line.size();
    qsizetype i = 0;
    // Blanks (characters 1 to 32) around items and around commas are skipped.
    auto skipBlanks = [&] {
        while (i < n && isBlank(line[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (line[i] == u'"') {
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    // Inside quotes a doubled quote stands for one quote and a single quote ends
                    // the item; without a closing quote the item runs to the line end.
                    if (i + 1 < n && line[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += line[i++];
            }
        } else {
            const qsizetype start = i;
            // An unquoted item ends at a blank or a comma, so "a b" splits into two items just as
            // "a,b" does; consecutive commas give an empty item, but a trailing comma adds none.
            while (i < n && !isBlank(line[i]) && line[i] != u',')
                ++i;
            item = line.mid(start, i - start).toString();
        }
        items.append(item);
        skipBlanks();
        if (i < n && line[i] == u',') {
            ++i;
            skipBlanks();
        }
    }
    return items;
}

// ---- Schema line --------------------------------------------------------

QList<TAsciiFieldInfo> parseSchema(QStringView line, const QString &tableName, QList<int> *positions)
{
    const QStringList items = splitList(line);
    QList<TAsciiFieldInfo> columns;
    columns.reserve(items.size());
    QStringList names;
    names.reserve(items.size());
    for (qsizetype pos = 0; pos < items.size(); ++pos) {
        const QString &item = items[pos];
        TAsciiFieldInfo column;
        column.name = itemName(item, pos);
        column.tableName = tableName;
        // A column without a TYPE attribute is a VARCHAR.
        QStringView typeKeyword = u"VARCHAR";
        // Pieces after the first colon are KEY=value attributes with case-insensitive keys; a
        // piece without "=" has an empty value, unknown keys are ignored, and a later repeat of a
        // key overrides the earlier one.
        const QList<QStringView> pieces = QStringView(item).split(u':');
        for (qsizetype p = 1; p < pieces.size(); ++p) {
            const QStringView piece = pieces[p];
            const qsizetype eq = piece.indexOf(u'=');
            const QStringView key = eq < 0 ? piece : piece.left(eq);
            const QStringView value = eq < 0 ? QStringView() : piece.mid(eq + 1);
            auto is = [&](const char *name) {
                return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
            };
            // Malformed numbers fall back: SIZE to 20, FLAGS and MAXSIZE to 0, AUTOINC to 1.
            if (is("TYPE"))
                typeKeyword = value;
            else if (is("SIZE"))
                column.size = numberOr<qint32>(value, 20);
            else if (is("DEFAULT"))
                column.defaultText = value.toString();
            else if (is("VALUES"))
                column.values = value.toString();
            else if (is("FLAGS"))
                column.flags = numberOr<quint32>(value, 0);
            else if (is("AUTOINC"))
                column.autoInc = numberOr<qint64>(value, 1);
            else if (is("FORMAT"))
                column.format = value.toString();
            else if (is("MAXSIZE"))
                column.maxSize = numberOr<qint32>(value, 0);
        }
        // The keyword is applied after all pieces have been read, so its flags are added to FLAGS
        // whatever the order of the pieces.
        applyTypeKeyword(column, typeKeyword);
        // The Enum and Set flags override the type keyword; Set wins when both are present.
        if (column.flags & AsciiFlag::Enum)
            column.type = AsciiType::Enum;
        if (column.flags & AsciiFlag::Set)
            column.type = AsciiType::Set;
        names.append(column.name);
        columns.append(std::move(column));
    }
    if (positions) {
        positions->clear();
        positions->reserve(columns.size());
        for (const TAsciiFieldInfo &column : columns) {
            // Each column's position is the first item whose name matches ignoring case; with
            // distinct names that is the column's own index, while a repeated name reads from its
            // first item.
            int found = 0;
            for (qsizetype j = 0; j < names.size(); ++j) {
                if (names[j].compare(column.name, Qt::CaseInsensitive) == 0) {
                    found = int(j);
                    break;
                }
            }
            positions->append(found);
        }
    }
    return columns;
}

QString canonicalItem(const TAsciiFieldInfo &column)
{
    // Tiny, Long and LongLong columns with the AutoIncrement flag are all written as AUTOINC,
    // which reads back as LongLong, and Tiny otherwise becomes WORD. FORMAT and MAXSIZE are not
    // written.
    const bool autoInc = column.flags & AsciiFlag::AutoIncrement;
    const QString size = QString::number(column.size);
    QString item = column.name + QStringLiteral(":TYPE=");
    switch (column.type) {
    case AsciiType::Tiny:
        item += autoInc ? QStringLiteral("AUTOINC") : QStringLiteral("WORD");
        break;
    case AsciiType::Long:
        item += autoInc ? QStringLiteral("AUTOINC") : QStringLiteral("INT");
        break;
    case AsciiType::LongLong:
        item += autoInc ? QStringLiteral("AUTOINC") : QStringLiteral("LARGEINT");
        break;
    case AsciiType::Float:
        item += QStringLiteral("FLOAT");
        break;
    case AsciiType::Date:
        item += QStringLiteral("DATE");
        break;
    case AsciiType::Time:
        item += QStringLiteral("TIME");
        break;
    case AsciiType::DateTime:
        item += QStringLiteral("DATETIME");
        break;
    case AsciiType::Enum:
        item += QStringLiteral("ENUM:SIZE=") + size;
        break;
    case AsciiType::Set:
        item += QStringLiteral("SET:SIZE=") + size;
        break;
    case AsciiType::Blob:
        item += ((column.flags & AsciiFlag::Binary) ? QStringLiteral("BLOB:SIZE=")
                                                    : QStringLiteral("MEMO:SIZE=")) +
                size;
        break;
    // VarString and every other type are written as STR with their size.
    default:
        item += QStringLiteral("STR:SIZE=") + size;
        break;
    }
    if (!column.defaultText.isEmpty())
        item += QStringLiteral(":DEFAULT=") + column.defaultText;
    if (!column.values.isEmpty())
        item += QStringLiteral(":VALUES=") + column.values;
    // FLAGS is written whenever any flag is set, so flags such as Enum, Set or Binary come back on
    // reading.
    if (column.flags != 0)
        item += QStringLiteral(":FLAGS=") + QString::number(column.flags);
    if (autoInc)
        item += QStringLiteral(":AUTOINC=") + QString::number(column.autoInc);
    return item;
}

QString canonicalSchema(const QList<TAsciiFieldInfo> &columns)
{
    QStringList items;
    items.reserve(columns.size());
    for (const TAsciiFieldInfo &column : columns)
        items.append(canonicalItem(column));
    return joinList(items);
}

QString declaredSchema(const QList<DeclaredColumn> &columns)
{
    using Kind = DeclaredColumn::Kind;
    QStringList items;
    items.reserve(columns.size());
    for (const DeclaredColumn &column : columns) {
        // A column that is not a data column gets an empty item, which keeps later items at their
        // positions; parseSchema names it "Field" plus its position and treats it as a VARCHAR.
        if (!column.dataColumn) {
            items.append(QString());
            continue;
        }
        const QString size = QString::number(column.size);
        QString item = column.name + QStringLiteral(":TYPE=");
        switch (column.kind) {
        case Kind::EnumString:
        case Kind::SetString:
            // The values are joined in list syntax, and an item that then holds commas or blanks
            // is quoted again as a whole by the final joinList.
            item += (column.kind == Kind::EnumString ? QStringLiteral("ENUM:SIZE=")
                                                     : QStringLiteral("SET:SIZE=")) +
                    size + QStringLiteral(":VALUES=") + joinList(column.values);
            break;
        case Kind::SmallInt:
        case Kind::Word:
            item += QStringLiteral("WORD");
            break;
        case Kind::Integer:
            item += QStringLiteral("INT");
            break;
        case Kind::Float:
        case Kind::Currency:
            item += QStringLiteral("FLOAT");
            break;
        case Kind::Date:
            item += QStringLiteral("DATE");
            break;
        case Kind::Time:
            item += QStringLiteral("TIME");
            break;
        case Kind::DateTime:
            item += QStringLiteral("DATETIME");
            break;
        case Kind::AutoInc:
            item += QStringLiteral("AUTOINC");
            break;
        case Kind::Blob:
            item += QStringLiteral("BLOB:SIZE=") + size;
            break;
        case Kind::Memo:
            item += QStringLiteral("MEMO:SIZE=") + size;
            break;
        case Kind::LargeInt:
            item += QStringLiteral("LARGEINT");
            break;
        case Kind::String:
        case Kind::Other:
            item += QStringLiteral("STR:SIZE=") + size;
            break;
        }
        if (!column.defaultText.isEmpty())
            item += QStringLiteral(":DEFAULT=") + column.defaultText;
        items.append(item);
    }
    return joinList(items);
}

// ---- Value texts ---------------------------------------------------------

QString formatDouble(double value)
{
    return FormatFloatDot(value);
}

QString formatDate(QDate date)
{
    // Each field is zero-padded, the year to four digits and month and day to two.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString formatTime(QTime time)
{
    // Example: 7 hours, 5 minutes and 9 seconds give "07:05:09".
    return QStringLiteral("%1:%2:%3")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

QString formatDateTime(const QDateTime &dateTime)
{
    return formatDate(dateTime.date()) + u' ' + formatTime(dateTime.time());
}

QString hexBlob(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    // Example: the bytes 0x01 and 0xAB give "0x01AB"; empty bytes give an empty text, matching "no
    // value".
    return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray decodeBlobItem(QStringView item)
{
    // Only a lowercase "0x" prefix marks hex; any other item is taken as the blob's text in UTF-8.
    if (!item.startsWith(u"0x"))
        return item.toUtf8();
    auto nibble = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        return 0;
    };
    const QStringView hex = item.mid(2);
    // Every two digits make one byte, so with an odd count the last digit is dropped.
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    return bytes;
}

QString cutToSize(const QString &text, int size)
{
    // size counts UTF-16 units, and 0 or less means no limit; a cut that would split a surrogate
    // pair takes one unit less, so "ab" followed by an emoji, cut to size 3, gives "ab".
    if (size <= 0 || text.size() <= size)
        return text;
    qsizetype cut = size;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return text.left(cut);
}

// ---- Conversions ---------------------------------------------------------

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every character up to 32, NUL included, is trimmed.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

std::optional<qint64> parseInteger(QStringView text)
{
    QStringView t = text;
    bool negative = false;
    if (!t.isEmpty() && (t[0] == u'+' || t[0] == u'-')) {
        negative = t[0] == u'-';
        t = t.mid(1);
    }
    // More than 20 digits is refused outright, as is a sign with no digits after it.
    if (t.isEmpty() || t.size() > 20)
        return std::nullopt;
    quint64 magnitude = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c.unicode() - u'0';
        // The check before multiplying keeps magnitude within quint64.
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    if (negative) {
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        // The negative range is one larger: "-9223372036854775808" gives the qint64 minimum, while
        // the same digits without a sign are refused.
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return qint64(magnitude);
}

std::optional<double> parseDouble(QStringView text)
{
    QStringView t = text;
    bool negative = false;
    // The sign is taken off here because std::from_chars does not accept a leading "+".
    if (!t.isEmpty() && (t[0] == u'+' || t[0] == u'-')) {
        negative = t[0] == u'-';
        t = t.mid(1);
    }
    // A second sign is refused, since from_chars would read "-1" left after the first "-" and
    // "--1" would come out as 1.
    if (t.isEmpty() || t[0] == u'+' || t[0] == u'-' || t.size() > 400)
        return std::nullopt;
    std::string ascii;
    ascii.reserve(size_t(t.size()));
    for (QChar c : t) {
        // Characters outside ASCII, such as other digit forms, are refused before the conversion.
        if (c.unicode() > 127)
            return std::nullopt;
        ascii += char(c.unicode());
    }
    double value = 0;
    // std::from_chars ignores the locale, so the decimal separator is always "."; trailing text
    // such as "1.5x" fails the end check below.
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // Out of range either way (1E999, 1E-999) counts as malformed.
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return negative ? -value : value;
}

QDateTime zeroDateTime()
{
    // The zero date-time stands for dates that cannot be read.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QDate parseDate(QStringView text)
{
    int runs[3];
    qsizetype yearDigits = 0;
    if (!threeRuns(text, runs, &yearDigits))
        return zeroDateTime().date();
    int year = runs[0];
    // A one- or two-digit first run is a short year: 7 becomes 2007, 49 becomes 2049 and 50
    // becomes 1950. Empty text has no first run and gives the zero date.
    if (yearDigits > 0 && yearDigits <= 2) // a two-digit year of a hand-edited file
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, runs[1], runs[2]);
    // Impossible days such as February 30 also give the zero date.
    if (!date.isValid() || year < 1 || year > 9999)
        return zeroDateTime().date();
    return date;
}

QTime parseTime(QStringView text)
{
    int runs[3];
    // Missing runs are 0, so "7" is 07:00:00; text that does not parse, or an invalid time such as
    // 25:00, gives midnight.
    if (!threeRuns(text, runs))
        return QTime(0, 0);
    const QTime time(runs[0], runs[1], runs[2]);
    return time.isValid() ? time : QTime(0, 0);
}

QDateTime parseDateTime(QStringView text)
{
    // Only the first two space-separated parts count, date then time, and anything after them is
    // ignored; "x 12:30" keeps the time with the zero date.
    const QStringView t = trimBlanks(text);
    qsizetype i = 0;
    while (i < t.size() && t[i] != u' ')
        ++i;
    const QStringView datePart = t.left(i);
    while (i < t.size() && t[i] == u' ')
        ++i;
    qsizetype j = i;
    while (j < t.size() && t[j] != u' ')
        ++j;
    const QStringView timePart = t.mid(i, j - i);
    return QDateTime(parseDate(datePart), parseTime(timePart));
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace AsciiFormat
