#pragma once

#include "formats/TableFormat.h"

#include <QDate>
#include <QString>

#include <optional>

// Reading the server's value texts for the formats that store typed values,
// and the messages those writers raise.
namespace formats::library {

// "<file>: the value in row <row>, column <name> <reason>"; row counts the
// data rows from 1.
[[noreturn]] void FailCell(const QString &format, qint64 row, const Column &column, const QString &reason);
// The library reported a failure writing path.
[[noreturn]] void FailWrite(const QString &path, const QString &reason);

enum class Unit { Characters, Bytes };
QString TooLong(qint64 limit, Unit unit);       // "is longer than the <limit> <unit> ..."
QString NotInCodePage(const QString &codePage); // "has characters that code page ... cannot hold"
QString NotADate();
QString NotExact(); // a number the field would round
QString
Beyond64Bits(); // an integer beyond the 64-bit range                             // zero dates and the like
QString TooManyRows(qint64 limit); // a sheet's row limit

struct DateTimeValue
{
    QDate date;
    int hour = 0, minute = 0, second = 0, microsecond = 0;
};

// YYYY-MM-DD; nothing for zero and invalid dates.
std::optional<QDate> ParseDate(QByteArrayView text);
// YYYY-MM-DD[ HH:MM:SS[.ffffff]]; nothing for zero and invalid ones.
std::optional<DateTimeValue> ParseDateTime(QByteArrayView text);
// [-]HHH:MM:SS[.ffffff] in seconds.
std::optional<double> TimeSeconds(QByteArrayView text);

// The value of a decimal text when a double holds exactly the digits the
// text has (trailing zeros after the point aside); nothing otherwise.
std::optional<double> ExactDouble(QByteArrayView text);
// Any number text (FLOAT, DOUBLE may use an exponent) as a double.
std::optional<double> AnyDouble(QByteArrayView text);

// BIT(1) arrives as one byte 0/1, TINYINT(1) as the digit.
bool IsTrue(QByteArrayView value);

// text in the given encoding, or nothing when a character has no place in
// it (encoders substitute silently; this finds out by decoding again).
std::optional<QByteArray> Encoded(const QString &text, const QString &encoding);

// Bytes as "0x" followed by upper-case hex digits.
QByteArray Hex(QByteArrayView bytes);

// Whether every value a column of this type can hold fits a double exactly:
// integers up to 2^53 and decimals of at most 15 digits.
bool DoubleHoldsColumn(const Column &column);

// The value as text for formats that only show text: Binary as hex,
// Boolean through the settings' texts, the rest as the server wrote it.
QString DisplayText(const Column &column, const Cell &cell, const Settings &settings);

// Characters XML 1.0 cannot carry (controls other than tab, LF, CR) become
// U+FFFD, so the document stays readable.
QString XmlSafe(const QString &text);

} // namespace formats::library
