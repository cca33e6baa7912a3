#pragma once

#include <QByteArray>
#include <QString>

// Decoding of the local text files (settings, language file, text tables):
// UTF-8 without or with a leading BOM, and Windows-1252 for files written by
// older programs.
namespace TextDecoding {

// Windows-1252: Latin-1 except 0x80..0x9F; the five unassigned bytes there
// map to the C1 controls of the same value.
QString fromWindows1252(const QByteArray &bytes);

// UTF-8 (a leading BOM dropped) when the bytes are valid UTF-8, otherwise the
// whole text as Windows-1252.
QString utf8OrWindows1252(QByteArray bytes);

// The same choice made for each line on its own (lines end at LF), so one
// line written by an older program does not turn the UTF-8 of all others
// into Windows-1252.
QString utf8OrWindows1252PerLine(QByteArray bytes);

} // namespace TextDecoding
