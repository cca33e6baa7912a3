#pragma once

#include <QByteArrayView>
#include <QString>

// What a grid cell shows of a value and what its tooltip holds. Text shows
// its first line (the view elides it to the column); binary values show as
// hex (or as text when the bytes are plain UTF-8 text, as binary strings
// read everywhere), and values longer than kMaxHexBytes as a size marker.
// The tooltip holds the whole value, cut at kMaxTooltipChars.
namespace CellText {

inline constexpr qsizetype kMaxHexBytes = 256;
inline constexpr qsizetype kMaxTooltipChars = 4000;

// The first line of text; an ellipsis marks that more lines follow.
QString FirstLine(const QString &text);
// A binary value as a cell shows it.
QString Binary(QByteArrayView bytes);
// The marker of a binary value too long to show, with its size ("(BLOB) n
// bytes"). The shell sets the text in the interface language ("%s" is the
// size); until then it is English. GUI thread only.
QString LargeBinary(qsizetype size);
void SetLargeBinaryText(const QString &text);
// The tooltip of a value: the whole text, cut with an ellipsis when longer
// than kMaxTooltipChars.
QString Tooltip(const QString &text);

} // namespace CellText
