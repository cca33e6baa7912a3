#pragma once

#include "formats/TableFormat.h"

#include <QByteArray>
#include <QString>

// What the writers of our own code share: values turned into the text a
// reader of the file sees, and text turned into the file's character set.
namespace formats::text {

// Kinds a spreadsheet or JSON takes as numbers.
bool IsNumeric(ValueKind kind);

// A number whose digits a double (the number cell of the classic sheet
// formats) holds exactly: at most 15 significant digits, no exponent beyond
// a double's range. Others are written as text so that no digit is lost.
bool FitsDouble(QByteArrayView number);

// Uppercase hex of bytes with a leading "0x" (binary values in text files).
QByteArray HexText(QByteArrayView bytes);

// The display form of values by the settings: numbers with the thousands
// and decimal separators (blank when zero and blankZeros is on), dates and
// times with their separators in year-month-day order (two-digit years when
// fourDigitYears is off), booleans as trueText/falseText, binary values as
// hex, text unchanged. NULL gives an empty text. Everything is UTF-8.
class DisplayFormat
{
public:
    explicit DisplayFormat(const Settings &settings);
    // The form a machine reads back: numbers with ".", no grouping, ISO
    // dates; booleans and binary values as above.
    static DisplayFormat Plain(const Settings &settings);

    void append(QByteArray &out, const Column &column, const Cell &cell) const;
    QByteArray text(const Column &column, const Cell &cell) const
    {
        QByteArray out;
        append(out, column, cell);
        return out;
    }
    // The server's flag value (BIT(1) byte or "0"/"1" text) as true/false.
    static bool IsTrue(const Cell &cell);

private:
    void appendNumber(QByteArray &out, QByteArrayView value, bool group) const;
    void appendDate(QByteArray &out, QByteArrayView value) const;
    void appendTime(QByteArray &out, QByteArrayView value) const;

    QByteArray m_thousands;
    QByteArray m_decimal;
    QByteArray m_dateSeparator;
    QByteArray m_timeSeparator;
    QByteArray m_true;
    QByteArray m_false;
    bool m_fourDigitYears = true;
    bool m_blankZeros = false;
    bool m_plain = false;
};

// Converts UTF-8 text into the file's character set. A character the set
// cannot hold raises FormatError naming the row and the column, as the
// value is converted: the export stops before a replacement is written.
class Encoder
{
public:
    explicit Encoder(const QString &encoding);
    bool isUtf8() const { return m_kind == Kind::Utf8; }
    // The name for a file's own declaration ("UTF-8", "windows-1252").
    QString declaredName() const;
    // row counts from 1 (0: the title row).
    void append(QByteArray &out, QByteArrayView utf8, qint64 row, const QString &column) const;
    // Whether the set holds the character (RTF and HTML write the others as
    // escapes of their own).
    bool holds(char32_t c) const;
    char byteOf(char32_t c) const; // for characters holds() accepts, below 256

private:
    enum class Kind { Utf8, Windows1252, Latin1 };
    Kind m_kind = Kind::Utf8;
};

// Text escaped for HTML and XML content (& < > " and line breaks as <br>),
// characters the encoding lacks as numeric references: nothing is lost.
void AppendHtml(QByteArray &out, QByteArrayView utf8, const Encoder &encoder);

// A date or date-time the sheet formats can take as a date: a real
// calendar date (no zero month or day), at most whole seconds.
bool IsSheetDate(QByteArrayView value);

// The failure for a value the format has no way to hold (a line break in a
// SYLK cell, an emoji or a too long label in a worksheet): never written
// changed.
[[noreturn]] void CannotHold(qint64 row, const QString &column, const QString &format);

// Overwrites bytes at offset of a closed file (counts that a header holds
// and that are known only at the end). Raises FormatError.
void PatchFile(const QString &path, qint64 offset, QByteArrayView bytes);

// Settings the file writers take as given: an empty record separator means
// CR LF; an unknown character set raises FormatError.
QByteArray RecordSeparator(const Settings &settings);

} // namespace formats::text
