/*
 * Converts between the settings file's colour numbers, their text form and painted QColor values.
 * ColorToString and StringToColor both search the name table in order, so the first matching entry
 * wins. Numbers without a name are written in the "$" hexadecimal form. System colours keep their
 * index in the low byte and become palette colours only in ToQColor, which reads the current
 * application palette on each call.
 */
#include "core/Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace Colors {
namespace {

struct NamedColor
{
    const char *name;
    TColor value;
};

// Fixed colours first, then the system colours by index.
constexpr NamedColor kNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", 0x80000000},
    {"clBackground", 0x80000001},
    {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003},
    {"clMenu", 0x80000004},
    {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},
    {"clMenuText", 0x80000007},
    {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009},
    {"clActiveBorder", 0x8000000A},
    {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C},
    {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F},
    {"clBtnShadow", 0x80000010},
    {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},
    {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014},
    {"cl3DDkShadow", 0x80000015},
    {"cl3DLight", 0x80000016},
    {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018},
    {"clHotLight", 0x8000001A},
    {"clGradientActiveCaption", 0x8000001B},
    {"clGradientInactiveCaption", 0x8000001C},
    {"clMenuHighlight", 0x8000001D},
    {"clMenuBar", 0x8000001E},
};

// Rejects empty text and more digits than 32 bits can need (8 hexadecimal, 10 decimal). A
// ten-digit decimal such as 4294967296 passes the length test and then fails the range test.
bool parseUnsigned(QStringView digits, int base, TColor &out)
{
    if (digits.isEmpty() || digits.size() > (base == 16 ? 8 : 10))
        return false;
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok, base);
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    for (QChar ch : digits) // toULongLong accepts blanks and signs; we do not
        if (!ch.isDigit() && !(base == 16 && QStringLiteral("abcdefABCDEF").contains(ch)))
            return false;
    out = TColor(v);
    return true;
}

} // namespace

bool IsSystemColor(TColor c)
{
    // Only the top byte decides: 0x80000005 is a system colour, while 0x00FFFFFF and 0x81000005
    // are not.
    return (c & 0xFF000000u) == 0x80000000u;
}

QString ColorToString(TColor c)
{
    for (const NamedColor &n : kNames)
        if (n.value == c)
            return QString::fromLatin1(n.name);
    // 0x00123456 has no name and gives "$00123456"; the width of eight keeps leading zeros.
    return QStringLiteral("$%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
}

bool StringToColor(const QString &text, TColor &c)
{
    const QString s = text.trimmed();
    // Names are compared without regard to case, so "CLWINDOW" gives 0x80000005.
    for (const NamedColor &n : kNames)
        if (s.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            c = n.value;
            return true;
        }
    if (s.startsWith(QLatin1Char('$')))
        return parseUnsigned(QStringView(s).mid(1), 16, c);
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return parseUnsigned(QStringView(s).mid(2), 16, c);
    // "-1" gives 0xFFFFFFFF. The limit lets "-2147483648" through, giving 0x80000000, the lowest
    // value a 32-bit signed int holds.
    if (s.startsWith(QLatin1Char('-'))) {
        TColor magnitude = 0;
        if (!parseUnsigned(QStringView(s).mid(1), 10, magnitude) || magnitude > 0x80000000u)
            return false;
        c = TColor(0u - magnitude);
        return true;
    }
    // "255" gives 0x000000FF, which is pure red in the 00BBGGRR layout.
    return parseUnsigned(s, 10, c);
}

QColor ToQColor(TColor c)
{
    // The low byte is red, so 0x0000FF gives QColor(255, 0, 0).
    if (!IsSystemColor(c))
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    const QPalette pal = QGuiApplication::palette();
    // The system index is the low byte of the value.
    switch (c & 0xFF) {
    case 0x05:
        return pal.color(QPalette::Base); // clWindow
    case 0x07:
        return pal.color(QPalette::WindowText); // clMenuText
    case 0x08:
        return pal.color(QPalette::Text); // clWindowText
    case 0x02:                            // clActiveCaption
    case 0x0D:                            // clHighlight
    case 0x1B:                            // clGradientActiveCaption
    case 0x1D:
        return pal.color(QPalette::Highlight); // clMenuHighlight
    case 0x09:                                 // clCaptionText
    case 0x0E:
        return pal.color(QPalette::HighlightedText); // clHighlightText
    case 0x00:                                       // clScrollBar
    case 0x0F:                                       // clBtnFace
    case 0x1E:
        return pal.color(QPalette::Button); // clMenuBar
    case 0x10:
        return pal.color(QPalette::Mid); // clBtnShadow
    case 0x11:
        return pal.color(QPalette::Disabled, QPalette::Text); // clGrayText
    case 0x12:
        return pal.color(QPalette::ButtonText); // clBtnText
    case 0x14:
        return pal.color(QPalette::Light); // clBtnHighlight
    case 0x06:                             // clWindowFrame
    case 0x15:
        return pal.color(QPalette::Shadow); // cl3DDkShadow
    case 0x03:                              // clInactiveCaption
    case 0x1C:                              // clGradientInactiveCaption
    case 0x16:
        return pal.color(QPalette::Midlight); // cl3DLight
    case 0x17:
        return pal.color(QPalette::ToolTipText); // clInfoText
    case 0x18:
        return pal.color(QPalette::ToolTipBase); // clInfoBk
    case 0x0C:
        return pal.color(QPalette::Dark); // clAppWorkSpace
    case 0x1A:
        return pal.color(QPalette::Link); // clHotLight
    // Indices without a case, such as 0x01 (clBackground) or 0x04 (clMenu), take the palette's
    // Window colour.
    default:
        return pal.color(QPalette::Window);
    }
}

TColor FromQColor(const QColor &c)
{
    // Colours held in another spec, such as HSV, are converted first so that the channels can be
    // read.
    const QColor rgb = c.toRgb();
    // This is the reverse of the packing in ToQColor: QColor(255, 128, 0) gives 0x000080FF. The
    // top byte stays zero, so the result is never a system colour.
    return TColor(rgb.red()) | (TColor(rgb.green()) << 8) | (TColor(rgb.blue()) << 16);
}

} // namespace Colors
