// Fuzz target for the text reader: any bytes, read with the settings the
// first bytes choose (delimiter, quote, title row, encoding, fixed width),
// must give rows of exactly the columns found or a FormatError, never a
// crash, hang or out-of-bounds read.
#include "formats/readers/TextReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t mode = data[0];
    formats::ReadSettings s;
    s.delimiter = QLatin1Char(";,\t|"[mode & 3]);
    s.quote = (mode & 4) ? QChar() : QLatin1Char('"');
    s.titleRow = mode & 8;
    s.encoding = (mode & 16) ? QStringLiteral("Windows-1252") : QStringLiteral("UTF-8");
    s.fixedWidth = mode & 32;
    s.fieldWidths = {1 + data[1] % 7, 3, 0, 5};
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    formats::TextReader reader;
    try {
        reader.openBytes(bytes, s);
        const qsizetype columns = reader.columns().size();
        formats::Row row;
        while (reader.next(row)) {
            if (qsizetype(row.size()) != columns)
                std::abort();
            for (const formats::Cell &c : row)
                if (!c.null)
                    (void)QString::fromUtf8(c.bytes);
            (void)reader.position();
        }
    } catch (const formats::FormatError &) {
    }
    return 0;
}
