/*
 * Reads dBase tables through shapelib row by row. open records each field's name, type, width and
 * byte offset in a record. next skips deleted records, takes text fields straight from the raw
 * record so that leading blanks survive, and converts dates and logicals. It hands out cells that
 * view into m_values and stay valid until the following call.
 */
#include "formats/readers/DbaseReader.h"

#include "formats/readers/Cp1252.h"
#include "formats/readers/ReaderTexts.h"

#include <QFile>

#include <shapefil.h>

namespace formats {

DbaseReader::~DbaseReader()
{
    if (m_handle)
        DBFClose(static_cast<DBFHandle>(m_handle));
}

void DbaseReader::open(const QString &path, const ReadSettings &)
{
    // A reader can be reopened, so the earlier handle is closed first.
    if (m_handle)
        DBFClose(static_cast<DBFHandle>(m_handle));
    m_handle = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!m_handle)
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, QStringLiteral("dBase")}));
    const auto h = static_cast<DBFHandle>(m_handle);
    m_columns.clear();
    m_types.clear();
    m_offsets.clear();
    m_widths.clear();
    // Offsets add up the widths: fields 10 and 8 wide start at 1 and 11, and the record is 19
    // bytes.
    int offset = 1; // after the deletion flag
    for (int i = 0; i < DBFGetFieldCount(h); ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        DBFGetFieldInfo(h, i, name, &width, nullptr);
        m_columns << QString::fromUtf8(Utf8OrCp1252(name));
        m_types.push_back(DBFGetNativeFieldType(h, i));
        m_offsets.push_back(offset);
        m_widths.push_back(width);
        offset += width;
    }
    m_recordLength = offset;
    m_records = DBFGetRecordCount(h);
    // Starts before the first record, so the increment in next lands on 0 and position counts from
    // 1.
    m_record = -1;
}

QString DbaseReader::position() const
{
    return ReaderText(ReaderTextId::Line, {QString::number(m_record + 1)});
}

bool DbaseReader::next(Row &row)
{
    const auto h = static_cast<DBFHandle>(m_handle);
    if (!h)
        return false;
    do {
        if (++m_record >= m_records)
            return false;
    } while (DBFIsRecordDeleted(h, m_record));
    const size_t n = size_t(m_columns.size());
    m_values.resize(n);
    m_cells.resize(n);
    // The record as the file holds it: the library trims blanks on both
    // sides of a text, but only those on the right are padding.
    const char *raw = DBFReadTuple(h, m_record);
    for (size_t i = 0; i < n; ++i) {
        const int f = int(i);
        if (DBFIsAttributeNULL(h, m_record, f)) {
            m_cells[i] = {{}, true};
            continue;
        }
        // The raw bytes are used only when the field lies inside the record length computed in
        // open; otherwise the library's trimmed string is used.
        if (m_types[i] == 'C' && raw && m_offsets[i] + m_widths[i] <= m_recordLength) {
            QByteArrayView field(raw + m_offsets[i], m_widths[i]);
            while (!field.isEmpty() && (field.back() == ' ' || field.back() == '\0'))
                field.chop(1);
            m_values[i] = Utf8OrCp1252(field);
            m_cells[i] = {QByteArrayView(m_values[i]), false};
            continue;
        }
        const char *text = DBFReadStringAttribute(h, m_record, f);
        QByteArray value = text ? QByteArray(text) : QByteArray();
        switch (m_types[i]) {
        case 'D':
            // YYYYMMDD becomes YYYY-MM-DD; a value of any other length is passed on unchanged.
            if (value.size() == 8)
                value = value.left(4) + '-' + value.mid(4, 2) + '-' + value.mid(6, 2);
            break;
        case 'L': {
            const char c = value.isEmpty() ? '?' : value[0];
            if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
                value = "1";
            else if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
                value = "0";
            else {
                // A logical that is blank, ? or any other letter becomes NULL.
                m_cells[i] = {{}, true};
                continue;
            }
            break;
        }
        default:
            // Numbers and the other types also go through the UTF-8-or-Windows-1252 check.
            value = Utf8OrCp1252(value);
            break;
        }
        m_values[i] = value;
        m_cells[i] = {QByteArrayView(m_values[i]), false};
    }
    row = Row(m_cells);
    return true;
}

} // namespace formats
