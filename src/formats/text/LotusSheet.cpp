/*
 * Writes WK1 or WQ1 worksheets as a sequence of little-endian records: a BOF record whose version
 * tells the two formats apart, a dimensions record, then number and label cells, and an END
 * record. begin writes the header and the optional title row, and writeRow appends the records of
 * one row. finish writes END and then patches the last row number into the dimensions record on
 * disk, because the row count is known only at that point. m_sheetRow is the sheet row put into
 * each cell and counts the title row, while m_row counts result rows for messages. DecodeLmbcs
 * reads back the label text that appendLmbcs writes.
 */
#include "formats/text/LotusSheet.h"

#include "core/LayerTexts.h"
#include "formats/FileSink.h"
#include "formats/text/TextValues.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace formats::text {

namespace {

enum : quint16 { Bof = 0x00, End = 0x01, Dimensions = 0x06, Number = 0x0E, Label = 0x0F };
constexpr quint8 DefaultFormat = 0xFF;
// Compared with m_sheetRow, so a title row takes up one of these rows.
constexpr qint64 MaxRows = 8192;
constexpr size_t MaxColumns = 256;
constexpr qsizetype MaxLabel = 239; // bytes after the alignment prefix

// Code points of the bytes 0x80..0xFF of LMBCS group 1 (code page 850),
// the labels' default character set.
constexpr char16_t Group1[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// Text in LMBCS, the sheets' character set: ASCII as it is, code page 850
// in one byte, every other character of the Basic Multilingual Plane as
// group 0x14 (UCS-2, high byte first). Characters beyond it (emoji) and NUL
// have no form: false.
bool appendLmbcs(QByteArray &out, QByteArrayView utf8)
{
    // NUL, surrogate code points and code points above U+FFFF make the whole text unwritable. A
    // code point found at index k of Group1 becomes the single byte 0x80 + k.
    for (char32_t c : QString::fromUtf8(utf8).toUcs4()) {
        if (c == 0 || c > 0xFFFF || (c >= 0xD800 && c < 0xE000))
            return false;
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        const char16_t *hit = std::find(std::begin(Group1), std::end(Group1), char16_t(c));
        if (hit != std::end(Group1)) {
            out += char(0x80 + (hit - std::begin(Group1)));
            continue;
        }
        // A code point absent from Group1 is written as the group byte 0x14 followed by its high
        // and low byte, so U+20AC gives 0x14 0x20 0xAC.
        out += '\x14';
        out += char(c >> 8);
        out += char(c & 0xFF);
    }
    return true;
}

// Cells in records: numbers a double holds as number cells, every other
// value as a left-aligned label in LMBCS. NULL is no cell. What the sheet cannot hold
// (a label over 239 bytes, more than 8,192 rows or 256 columns) stops the
// export with a message instead of a cut value.
class LotusSheet : public TableWriter
{
public:
    explicit LotusSheet(bool quattro) : m_quattro(quattro) {}

    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        // Throws before the sink is opened.
        if (columns.size() > MaxColumns)
            tooLarge(QString::number(MaxColumns));
        m_path = path;
        m_columns = columns;
        m_format.emplace(DisplayFormat::Plain(settings));
        m_sink.open(path);
        m_record.clear();
        record(Bof, 2);
        put16(m_quattro ? 0x5120 : 0x0406);
        record(Dimensions, 8);
        // The buffer is the first thing written, so this is the dimensions payload's file offset.
        // The last-row field lies 6 bytes further on, after the first column, the first row and
        // the last column.
        m_dimensionsOffset = m_record.size();
        put16(0);
        put16(0);
        // Last column index, which is 0 for no columns. The last-row field that follows is written
        // as 0 here and patched in finish.
        put16(quint16(columns.empty() ? 0 : columns.size() - 1));
        put16(0);
        m_sink.append(m_record);
        if (settings.titleRow) {
            m_record.clear();
            for (size_t i = 0; i < columns.size(); ++i)
                label(i, columns[i].name.toUtf8(), 0);
            m_sink.append(m_record);
            // The title labels took sheet row 0, so data starts at row 1.
            ++m_sheetRow;
        }
    }

    void writeRow(Row row) override
    {
        ++m_row;
        // The limit is tested before writing, so sheet row 8191 is the last that fits and the next
        // row throws.
        if (m_sheetRow >= MaxRows)
            tooLarge(QString::number(MaxRows));
        m_record.clear();
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const Cell &c = row[i];
            if (c.null)
                continue;
            const ValueKind kind = m_columns[i].kind;
            // A numeric value that a double cannot hold falls through to a label holding its text.
            // Booleans become the numbers 1 and 0.
            if (IsNumeric(kind) && FitsDouble(c.bytes))
                number(i, c.bytes.toDouble());
            else if (kind == ValueKind::Boolean)
                number(i, DisplayFormat::IsTrue(c) ? 1 : 0);
            else
                label(i, m_format->text(m_columns[i], c), m_row);
        }
        m_sink.append(m_record);
        ++m_sheetRow;
    }

    void finish() override
    {
        m_record.clear();
        record(End, 0);
        m_sink.append(m_record);
        m_sink.close();
        // After the sink is closed, the last sheet row index overwrites the placeholder. A title
        // row plus 3 data rows leaves m_sheetRow at 4, so the field gets 3; an empty sheet gets 0.
        QByteArray last(2, '\0');
        qToLittleEndian<quint16>(quint16(std::max<qint64>(m_sheetRow - 1, 0)), last.data());
        PatchFile(m_path, m_dimensionsOffset + 6, last);
    }

private:
    void put16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_record.append(b, 2);
    }
    void record(quint16 type, quint16 length)
    {
        put16(type);
        put16(length);
    }
    // Every cell payload starts with the format byte, the column and the row, 5 bytes in all, so a
    // number record is 5 + 8 = 13.
    void cellHead(quint16 type, quint16 length, size_t column)
    {
        record(type, length);
        m_record += char(DefaultFormat);
        put16(quint16(column));
        put16(quint16(m_sheetRow));
    }
    void number(size_t column, double value)
    {
        cellHead(Number, 13, column);
        char b[8];
        qToLittleEndian(value, b);
        m_record.append(b, 8);
    }
    // The payload is 5 for the cell head, 1 for the prefix, the text and a closing NUL, so a
    // 10-byte text gives 17. The limit counts LMBCS bytes, not characters: a group-0x14 character
    // takes 3 of them.
    void label(size_t column, const QByteArray &utf8, qint64 row)
    {
        m_text.clear();
        if (!appendLmbcs(m_text, utf8) || m_text.size() > MaxLabel)
            CannotHold(row, m_columns[column].name,
                       m_quattro ? QStringLiteral("WQ1") : QStringLiteral("WK1"));
        cellHead(Label, quint16(5 + 1 + m_text.size() + 1), column);
        // The apostrophe prefix makes the label left-aligned.
        m_record += '\'';
        m_record += m_text;
        m_record += '\0';
    }
    [[noreturn]] void tooLarge(const QString &limit)
    {
        throw FormatError(
            LayerTexts::TextOr(9206,
                               "The format %s holds at most %s rows and 256 columns; the result "
                               "is larger. Nothing has been saved.",
                               {m_quattro ? QStringLiteral("WQ1") : QStringLiteral("WK1"), limit}));
    }

    bool m_quattro;
    QString m_path;
    std::vector<Column> m_columns;
    std::optional<DisplayFormat> m_format;
    qint64 m_dimensionsOffset = 0;
    qint64 m_sheetRow = 0;
    qint64 m_row = 0;
    QByteArray m_record;
    QByteArray m_text;
    FileSink m_sink;
};

} // namespace

// Reverses appendLmbcs. 0x14 takes the next two bytes as one UTF-16 unit, high byte first. 0x01 is
// followed by one byte that is read as ASCII or through Group1, and every other byte is read that
// way directly. A group byte with too few bytes after it is read as a plain byte.
QString DecodeLmbcs(QByteArrayView bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = quint8(bytes[i]);
        if (b == 0x14 && i + 2 < bytes.size()) {
            text += QChar(char16_t(quint8(bytes[i + 1]) << 8 | quint8(bytes[i + 2])));
            i += 2;
        } else if (b == 0x01 && i + 1 < bytes.size()) {
            const auto c = quint8(bytes[++i]);
            text += c < 0x80 ? QChar(c) : QChar(Group1[c - 0x80]);
        } else {
            text += b < 0x80 ? QChar(b) : QChar(Group1[b - 0x80]);
        }
    }
    return text;
}

// quattro selects the WQ1 version in the BOF record and the format name shown in messages.
std::unique_ptr<TableWriter> MakeLotusSheet(bool quattro)
{
    return std::make_unique<LotusSheet>(quattro);
}

} // namespace formats::text
