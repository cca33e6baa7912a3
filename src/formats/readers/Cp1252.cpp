/*
 * Turns bytes of unknown encoding into text: valid UTF-8 is kept as is, and anything else is read
 * byte by byte as Windows-1252.
 */
#include "formats/readers/Cp1252.h"

#include <QStringDecoder>

namespace formats {

namespace {

const char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString DecodeCp1252(QByteArrayView bytes)
{
    QString decoded(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        // One character per byte: bytes 0x80 to 0x9F go through the table, and every other byte
        // keeps its own value as its code point.
        decoded[i] = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return decoded;
}

QByteArray Utf8OrCp1252(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // The decode only tests validity, and one bad sequence makes the whole input Windows-1252; a
    // lone 0xE9, for example, becomes U+00E9, which is two UTF-8 bytes.
    if (!utf8.hasError())
        return bytes.toByteArray();
    return DecodeCp1252(bytes).toUtf8();
}

} // namespace formats
