#pragma once

// SQL text utilities of the access layer: a string list with a configurable
// line separator, token extraction, the value texts read from and written to
// the server, and the SQL literal forms of values (the statement splitter has
// its own header, included here for the callers that reach it through this one).
// Stateless; nothing here knows about connections (escaping goes through
// TMySQLServer::EscapeString on the handle the statement is sent on).

#include "access/BasicParser.h"
#include "access/StatementSplitter.h"
#include "dataset/DatabaseError.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A string list whose text form uses a changeable line separator (CR LF for a
// new list). With an empty separator the text is the plain concatenation of
// the lines.
class TSBStringList : public QStringList
{
public:
    using QStringList::QStringList;
    TSBStringList(const QStringList &lines) : QStringList(lines) {}

    const QString &LineSeparator() const { return m_separator; }
    void SetLineSeparator(const QString &separator) { m_separator = separator; }

    // Every line followed by the separator, the last one too.
    QString Text() const;
    // Replaces the lines: a line ends at a NUL (which also ends the text) or at
    // any character of the separator; the run of separator characters after it
    // is skipped, so empty lines vanish, except that a text starting with a
    // separator character gives one empty first line.
    void SetText(const QString &text);

private:
    QString m_separator = QStringLiteral("\r\n");
};

// Token number index (counted from 1) of text, where the tokens are the
// maximal runs of characters not in delimiters; empty when there is no such
// token. ExtractToken(2, "enum('a','b')", "()") is "'a','b'".
QString ExtractToken(int index, const QString &text, const QString &delimiters);

// A value read as a day number and the milliseconds into that day. Day 1 is
// 0001-01-01 (proleptic Gregorian calendar); Date 0 means no valid date.
struct TTimeStamp
{
    int Time = 0; // milliseconds since midnight, 0 .. 86'399'999
    int Date = 0;

    bool operator==(const TTimeStamp &) const = default;
    bool HasDate() const { return Date > 0; }
    // Invalid QDate for Date 0.
    QDate ToDate() const;
    QTime ToTime() const { return QTime::fromMSecsSinceStartOfDay(Time); }
    static TTimeStamp FromDate(const QDate &date, const QTime &time = QTime(0, 0));
};

// Value texts as the server sends them. None of these raises; an impossible
// value gives Date 0 and Time 0.
// Year, month and day are tokens 1 to 3 at "-/\.: "; a missing or non-integer
// part is 0, and 0 becomes 1 (so 0000-00-00 reads as 0001-01-01). Time is 0.
TTimeStamp ParseDate(const QString &text);
// Hour, minute and second are tokens 1 to 3 at "-/\.: "; a missing or
// non-integer part is 0. Only Time is set (Date is 0).
TTimeStamp ParseTime(const QString &text);
// The date of token 1 and the time of token 2 of the text split at blanks.
// Without a valid date the result is Date 0, Time 0.
TTimeStamp ParseDateTime(const QString &text);
// A TIMESTAMP value in the compact form yyyymmddhhnnss (characters 1-4 the
// year, 5-6 the month, and so on); a missing or non-numeric part is 0, and
// year, month and day 0 become 1. A text with "-" or ":" in it (the form
// servers from 4.1 send) is read by ParseDateTime.
TTimeStamp ParseTimestamp(const QString &text);

// Value texts written into records; the date forms are empty for Date 0.
QString FormatDate(const TTimeStamp &value); // yyyy-mm-dd
QString FormatTime(const TTimeStamp &value); // hh:nn:ss
// yyyymmddhhnnss for a TIMESTAMP column, otherwise yyyy-mm-dd hh:nn:ss.
QString FormatDateTime(const TTimeStamp &value, bool timestampColumn);

// The text as a number with "." as the decimal separator whatever the user's
// locale; blanks around it are allowed, a value too small for a double reads
// as 0. Raises EConvertError (dataset/DatabaseError.h) for a text that is no
// number or too large for a double.
double StrToFloatDot(const QString &text);
// The shortest general form with up to 15 significant digits and "." as the
// decimal separator: fixed notation without trailing zeros when the rounded
// magnitude is at least 0.00001 and it has at most 15 digits before the point,
// otherwise scientific (1E20, 1.5E-7). NaN and infinities give "NAN", "INF", "-INF".
QString FloatToStrDot(double value);

// SQL literals. QuoteString wraps an already escaped value text in single
// quotes; it does not escape.
QString QuoteString(const QString &escapedText);
// "0x" and two upper-case hexadecimal digits per byte; "NULL" for no bytes.
QString HexLiteral(const char *bytes, qsizetype length);
inline QString HexLiteral(const QByteArray &bytes)
{
    return HexLiteral(bytes.constData(), bytes.size());
}
