// Fuzz target for the XML rows reader: any bytes give rows of exactly the
// columns found or a FormatError, never a crash, hang or out-of-bounds read.
// The reader opens files by name (it reads a plain file twice), so each
// input is written to a scratch file first.
#include "formats/readers/XmlReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("rows.xml"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        formats::XmlReader reader;
        reader.open(path, {});
        const qsizetype columns = reader.columns().size();
        formats::Row row;
        while (reader.next(row)) {
            if (qsizetype(row.size()) != columns)
                std::abort();
            (void)reader.position();
        }
    } catch (const formats::FormatError &) {
    }
    return 0;
}
