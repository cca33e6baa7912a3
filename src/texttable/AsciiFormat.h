#pragma once

#include "texttable/AsciiTypes.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTime>
#include <optional>

// The text table format: comma lists, the schema line, value texts and their
// conversions. Pure functions without file access; AsciiFile reads and writes
// whole files with them.
namespace AsciiFormat {

// ---- List syntax --------------------------------------------------------

// Joins items with commas. An item holding a character 0..32, a double quote
// or a comma is quoted (inner quotes doubled); a list of one empty item is "".
QString joinList(const QStringList &items);
// Splits a comma list. Characters 1..32 separate items like a comma; ",,"
// yields an empty item, a trailing comma none. An unterminated quoted item
// runs to the end of the text.
QStringList splitList(QStringView line);

// ---- Schema line --------------------------------------------------------

// Reads a schema line: one descriptor per item in order. positions (optional)
// receives, per column, the index of the value on record lines: the first
// item with the same name, case ignored.
QList<TAsciiFieldInfo> parseSchema(QStringView line, const QString &tableName,
                                   QList<int> *positions = nullptr);
// The schema item of one column as the dataset writes it on every save.
QString canonicalItem(const TAsciiFieldInfo &column);
QString canonicalSchema(const QList<TAsciiFieldInfo> &columns);

// A column as its owner declares it before the file exists.
struct DeclaredColumn
{
    enum class Kind {
        String,
        EnumString,
        SetString,
        SmallInt,
        Word,
        Integer,
        LargeInt,
        AutoInc,
        Float,
        Currency,
        Date,
        Time,
        DateTime,
        Blob,
        Memo,
        Other,
    };
    QString name;
    Kind kind = Kind::String;
    int size = 20;
    QString defaultText;
    QStringList values;     // members of an ENUM/SET string column
    bool dataColumn = true; // false for calculated and lookup fields
};
QString declaredSchema(const QList<DeclaredColumn> &columns);

// ---- Value texts ---------------------------------------------------------

// Shortest form with at most 15 significant digits, "." as separator, fixed
// notation for magnitudes from 0.00001 below 1E15, otherwise 1E20 / 1.5E-7.
QString formatDouble(double value);
QString formatDate(QDate date);
QString formatTime(QTime time);
QString formatDateTime(const QDateTime &dateTime);
// "0x" and two upper-case digits per byte; empty for an empty value.
QString hexBlob(const QByteArray &bytes);
// A stored binary blob item: "0x..." is decoded (either case; a character that
// is not a hex digit counts as 0), anything else is taken as its UTF-8 bytes.
QByteArray decodeBlobItem(QStringView item);

// Cuts a text to at most size characters (never splitting a surrogate pair);
// a size of 0 or less leaves the text whole.
QString cutToSize(const QString &text, int size);

// ---- Conversions of stored texts ------------------------------------------

// Removes characters 0..32 at both ends.
QStringView trimBlanks(QStringView text);
// Decimal integer with optional sign. nullopt when malformed or out of range.
std::optional<qint64> parseInteger(QStringView text);
// Decimal number with "." and optional exponent, independent of the locale;
// nullopt when malformed or beyond the range of a double.
std::optional<double> parseDouble(QStringView text);

// The date-time that stands for "no valid date": 1899-12-30 00:00:00.
QDateTime zeroDateTime();
// Runs separated by "-", "/", "\", ".", ":" or space give year, month, day;
// an invalid combination gives the date of zeroDateTime(). Two-digit years
// are read as 2000..2049 and 1950..1999.
QDate parseDate(QStringView text);
// The same cutting gives hour, minute, second; invalid gives midnight.
QTime parseTime(QStringView text);
// Date before the first run of spaces, time after it.
QDateTime parseDateTime(QStringView text);

// True when the text holds a CR or LF, which no line of the format can carry.
bool hasLineBreak(QStringView text);

} // namespace AsciiFormat
