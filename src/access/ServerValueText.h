#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Checks and normal forms of value texts typed for a column, in the forms the
// server itself sends: a value text that a column can take comes back in that
// form (so a text exactly as read comes back unchanged), one that it cannot
// take raises EConvertError with a message naming the value. Nothing here
// rounds, clamps or drops a part of a value.
namespace ServerValueText {

// An integer: optional sign and digits (blanks around it allowed), kept as
// written ("0000" of a YEAR stays "0000").
QString Integer(const QString &text);
// A floating-point or decimal number with "." as the decimal separator and
// an optional exponent, kept as written.
QString Number(const QString &text);

// A date yyyy-mm-dd (also with "/", "." or "\" between the parts). Zero parts
// (0000-00-00, 2004-00-00) are kept for the server to judge; a date that no
// calendar has (2003-02-30, month 13) is refused.
QString Date(const QString &text);
// A time of day or a duration [-]h:mm[:ss[.ffffff]] as TIME columns hold it:
// -838:59:59.999999 to 838:59:59.999999, minutes and seconds below 60, at
// most `decimals` fractional digits that are not zero (0..6).
QString Time(const QString &text, int decimals);
// A date with a time yyyy-mm-dd[ hh:mm[:ss[.ffffff]]] (hour below 24), or
// the compact yyyymmdd[hhmmss]; written as yyyy-mm-dd hh:mm:ss[.f...].
QString DateTime(const QString &text, int decimals);

// BIT(bits): the value's text is its unsigned decimal number; the stored
// value is the server's form, big-endian bytes, (bits + 7) / 8 of them.
// BitBytes also takes "0x..." and "b'0101'"; a number the column cannot hold
// is refused.
QString BitText(QByteArrayView bytes);
QByteArray BitBytes(const QString &text, int bits);

} // namespace ServerValueText
