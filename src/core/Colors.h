#pragma once

#include <QColor>
#include <QString>

// A colour as the settings file stores it: 0x00BBGGRR for a fixed colour, or
// 0x800000nn for the system colour nn (resolved against the application
// palette only when painted), so "clWindow" reads and writes back unchanged.
using TColor = quint32;

namespace Colors {

constexpr TColor clWindow = 0x80000005;
constexpr TColor clBtnFace = 0x8000000F;

bool IsSystemColor(TColor c);

// The colour's name in the colour-name table, or "$" and eight upper-case
// hexadecimal digits of 00BBGGRR when it has none.
QString ColorToString(TColor c);
// Accepts a name of the table (without regard to case), "$" or "0x" followed by
// hexadecimal digits, or a decimal number. False when the text is none of these.
bool StringToColor(const QString &text, TColor &c);

// The colour to paint with; system colours come from the application palette.
QColor ToQColor(TColor c);
// A fixed colour from a painted one (alpha is dropped).
TColor FromQColor(const QColor &c);

} // namespace Colors
