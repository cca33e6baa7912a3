#pragma once

#include <QByteArrayView>
#include <QString>

namespace formats {

// Windows-1252 decoded by our own table (a Qt without ICU lacks the codec);
// the five unassigned bytes keep their C1 code points, as Windows does.
QString DecodeCp1252(QByteArrayView bytes);

// Bytes of a file whose encoding is not told: kept when they are valid
// UTF-8, else read as Windows-1252; returned as UTF-8.
QByteArray Utf8OrCp1252(QByteArrayView bytes);

} // namespace formats
