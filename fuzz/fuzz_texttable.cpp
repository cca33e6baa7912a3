// Fuzz target for the text table reader: any file must parse without a crash,
// hang or out-of-bounds read, every stored value must convert safely, and
// writing what was read must settle (a written file reads back and writes
// again as the same bytes).
#include "texttable/AsciiFile.h"
#include "texttable/AsciiFormat.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const AsciiFile::Table table = AsciiFile::parse(bytes, QStringLiteral("fuzz"));

    for (const AsciiFile::Record &record : table.records) {
        if (record.size() != table.columns.size())
            std::abort();
        for (qsizetype c = 0; c < record.size(); ++c) {
            const QString text = QString::fromUtf8(record[c]);
            const QStringView value = AsciiFormat::trimBlanks(text);
            (void)AsciiFormat::parseInteger(value);
            (void)AsciiFormat::parseDouble(value);
            (void)AsciiFormat::parseDate(value);
            (void)AsciiFormat::parseTime(value);
            (void)AsciiFormat::parseDateTime(value);
            (void)AsciiFormat::splitList(text);
        }
    }
    for (const TAsciiFieldInfo &column : table.columns)
        (void)AsciiFormat::splitList(column.values);

    // A table without columns is never written back.
    if (table.columns.isEmpty())
        return 0;
    // Writing must settle. The first write may still change values: an
    // unknown type keyword is read as a number (kept whole) but written as
    // STR, whose values are cut to SIZE on the next write. A name given twice
    // copies the first position's value to the second on every write, so the
    // check needs distinct names.
    QSet<QString> names;
    for (const TAsciiFieldInfo &column : table.columns)
        names.insert(column.name.toCaseFolded());
    if (names.size() != table.columns.size())
        return 0;
    const QByteArray once = AsciiFile::compose(table.columns, table.records);
    const AsciiFile::Table second = AsciiFile::parse(once, QStringLiteral("fuzz"));
    if (second.columns.size() != table.columns.size() || second.records.size() != table.records.size())
        std::abort();
    const QByteArray twice = AsciiFile::compose(second.columns, second.records);
    const AsciiFile::Table third = AsciiFile::parse(twice, QStringLiteral("fuzz"));
    if (AsciiFile::compose(third.columns, third.records) != twice)
        std::abort();
    return 0;
}
