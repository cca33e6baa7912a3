#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// Locale-independent conversions shared by the fields and the default value
// forms of TDataSet. Conversion failures raise EConvertError
// ("'x' is not a valid integer value", "... floating point value").
namespace ValueConvert {

// The zero date-time of the classic date representation: 1899-12-30 00:00.
QDate ZeroDate();

// Removes bytes 0..32 at both ends.
QString TrimBlanks(const QString &text);

// Integer / float from a typed value or a text (trimmed; "." decimals,
// exponent allowed). Raise "'x' is not a valid integer value" /
// "'x' is not a valid floating point value".
qint64 ToInt64(const QVariant &value);
double ToDouble(const QVariant &value);
// "True"/"False" (any case), "T"/"F", "Y"/"N", "J"/"N", numbers (0 = false).
bool ToBool(const QVariant &value);

// Dates and times from a typed value or a text: the text is cut into runs
// of characters other than "-", "/", "\", ".", ":" and blank; date runs are
// year, month, day, time runs hour, minute, second (missing runs count 0);
// a date-time text is a date, blanks, a time. An impossible date reads as
// ZeroDate(), an impossible time as midnight.
QDate ToDate(const QVariant &value);
QTime ToTime(const QVariant &value);
QDateTime ToDateTime(const QVariant &value); // Qt::UTC
QDate ParseDate(const QString &text);
QTime ParseTime(const QString &text);
QDateTime ParseDateTime(const QString &text);

// Canonical texts: "yyyy-MM-dd", "hh:mm:ss", "yyyy-MM-dd hh:mm:ss".
QString DateText(const QDate &date);
QString TimeText(const QTime &time);
QString DateTimeText(const QDateTime &dateTime);

// The text form of a binary value: the bytes themselves when they are UTF-8
// text without control characters that does not itself look like a hex
// literal, otherwise "0x" and two upper-case hex digits per byte. BytesOfText
// reads that form back (a text "0x" + pairs of hex digits is bytes, any other
// text its UTF-8 bytes), so BytesOfText(BytesText(b)) == b for every b.
QString BytesText(QByteArrayView bytes);
QByteArray BytesOfText(const QString &text);

// The first maxChars characters (code points) of the text: a surrogate pair
// is never cut apart. maxChars <= 0 keeps everything.
QString LeftCodePoints(const QString &text, qsizetype maxChars);

// The shortest text that reads back as the same double ("." decimals,
// exponent where shorter); NaN and infinities as FormatFloatDot.
QString FloatTextExact(double value);

} // namespace ValueConvert
