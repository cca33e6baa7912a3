// Fuzz target for the JSON, JSON Lines and HTML readers: any bytes give rows
// of exactly the columns found or a FormatError, never a crash, hang or
// out-of-bounds read.
#include "formats/readers/HtmlReader.h"
#include "formats/readers/JsonReader.h"

#include <cstdint>
#include <cstdlib>

namespace {

void drain(formats::TableReader &reader)
{
    const qsizetype columns = reader.columns().size();
    formats::Row row;
    while (reader.next(row)) {
        if (qsizetype(row.size()) != columns)
            std::abort();
        (void)reader.position();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        switch (data[0] % 3) {
        case 0: {
            formats::JsonReader reader(false);
            reader.openBytes(bytes);
            drain(reader);
            break;
        }
        case 1: {
            formats::JsonReader reader(true);
            reader.openBytes(bytes);
            drain(reader);
            break;
        }
        default: {
            formats::HtmlReader reader;
            formats::ReadSettings s;
            s.titleRow = data[0] & 4;
            reader.openBytes(bytes, s);
            drain(reader);
            break;
        }
        }
    } catch (const formats::FormatError &) {
    }
    return 0;
}
