/*
 * Opens Lotus and Quattro Pro worksheet files through libwps. The whole file is read into memory,
 * checked for kind and encryption, and then parsed while SheetCollector receives the librevenge
 * spreadsheet callbacks and passes each cell of the chosen sheet to setCell. For the DOS formats
 * the bytes are also walked record by record beforehand: a file without its record of type 1 is
 * refused before parsing, and labels taken from the records overwrite the cells the library gave.
 * finishOpen runs last, after all cells are set.
 */
#include "formats/readers/LegacyReaders.h"
#include "formats/readers/LegacyTexts.h"
#include "formats/readers/ReaderTexts.h"
#include "formats/text/LotusSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>
#include <libwps/libwps.h>

#include <map>

namespace formats {

namespace {

// Beyond the largest sheet any of these programs writes: a cell further
// out comes from a damaged file, not from a sheet.
constexpr int MaxRows = 1 << 20;
// Together with MaxRows: 1 << 20 = 1048576 rows and 1 << 14 = 16384 columns.
constexpr int MaxColumns = 1 << 14;

// Zero-pads on the left without cutting: Digits(7, 2) is 07, and Digits(123, 2) stays 123.
QByteArray Digits(int value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

// Collects the cells of one sheet as the import reads them: numbers as
// C-locale digits, dates and times as ISO text, texts as UTF-8.
class SheetCollector : public librevenge::RVNGSpreadsheetInterface
{
public:
    using Store = std::function<void(int row, int column, QByteArray value)>;
    // Store receives row, column and value for each stored cell; wanted is a sheet name, empty for
    // the first sheet.
    SheetCollector(QString wanted, Store store) : m_wanted(std::move(wanted)), m_store(std::move(store)) {}

    // Names of all sheets met, in order, whether their cells are read or not.
    QStringList sheets;
    // Whether any sheet met was the wanted one.
    bool found = false;
    // Set when a cell with a value fell outside the row and column limits.
    bool tooLarge = false;

    void openSheet(const librevenge::RVNGPropertyList &p) override
    {
        const librevenge::RVNGProperty *name = p["librevenge:sheet-name"];
        // A sheet without a name gets its 1-based position, counted before the name is added.
        sheets << (name ? QString::fromUtf8(name->getStr().cstr()) : QString::number(sheets.size() + 1));
        // Only the active sheet's cells are kept: the first sheet when no name was asked for,
        // otherwise every sheet with that name.
        m_active = m_wanted.isEmpty() ? sheets.size() == 1 : sheets.last() == m_wanted;
        found = found || m_active;
        // Set to -1 so that the first row opened is row 0.
        m_row = -1;
    }
    void closeSheet() override { m_active = false; }
    void openSheetRow(const librevenge::RVNGPropertyList &p) override
    {
        ++m_row;
        m_column = 0;
        // A repeat count below 1 is read as 1.
        m_rowRepeat =
            p["table:number-rows-repeated"] ? std::max(1, p["table:number-rows-repeated"]->getInt()) : 1;
    }
    // Skips the repeated rows: a row at 4 repeated 3 times puts the next row at 7.
    void closeSheetRow() override { m_row += m_rowRepeat - 1; }
    void openSheetCell(const librevenge::RVNGPropertyList &p) override
    {
        m_inCell = m_active;
        if (!m_inCell)
            return;
        m_text.clear();
        m_value.reset();
        const auto number = [&](const char *key, int fallback) {
            return p[key] ? p[key]->getInt() : fallback;
        };
        // Explicit row and column properties win over the running position. The next cell defaults
        // to the column after this cell's repeats: a cell at column 2 repeated 3 times is stored
        // at 2, 3 and 4, and the next one at 5.
        m_cellRow = number("librevenge:row", m_row);
        m_cellColumn = number("librevenge:column", m_column);
        m_repeat = std::max(1, number("table:number-columns-repeated", 1));
        m_column = m_cellColumn + m_repeat;
        const librevenge::RVNGProperty *type = p["librevenge:value-type"];
        const std::string kind = type ? type->getStr().cstr() : "";
        if (kind == "date" || kind == "time") {
            QByteArray text;
            // A year starts the date part, with month and day defaulting to 1. Hours add a time
            // part after a space, so a time alone gives HH:MM:SS.
            if (p["librevenge:year"])
                text = Digits(number("librevenge:year", 0), 4) + '-' +
                       Digits(number("librevenge:month", 1), 2) + '-' +
                       Digits(number("librevenge:day", 1), 2);
            if (p["librevenge:hours"]) {
                if (!text.isEmpty())
                    text += ' ';
                text += Digits(number("librevenge:hours", 0), 2) + ':' +
                        Digits(number("librevenge:minutes", 0), 2) + ':' +
                        Digits(number("librevenge:seconds", 0), 2);
            }
            if (!text.isEmpty())
                m_value = text;
        } else if (const librevenge::RVNGProperty *value = p["librevenge:value"]) {
            // A typed value wins over any text inserted later; booleans become 1 or 0, taken
            // either from the value or from the bool property.
            m_value = kind == "boolean" ? QByteArray(value->getDouble() != 0 ? "1" : "0")
                                        : NumberText(value->getDouble());
        } else if (kind == "boolean" && p["librevenge:bool"]) {
            m_value = QByteArray(p["librevenge:bool"]->getInt() ? "1" : "0");
        }
    }
    void closeSheetCell() override
    {
        if (!m_inCell)
            return;
        m_inCell = false;
        // Text is used only when no typed value was set; a cell with neither is not stored.
        if (!m_value && !m_text.isEmpty())
            m_value = m_text;
        if (!m_value)
            return;
        // Negative or out-of-range positions are not stored but flagged, and open then refuses the
        // file as damaged.
        if (m_cellRow < 0 || m_cellColumn < 0 || m_cellRow >= MaxRows ||
            m_cellColumn + m_repeat > MaxColumns) {
            tooLarge = true;
            return;
        }
        for (int i = 0; i < m_repeat; ++i)
            m_store(m_cellRow, m_cellColumn + i, *m_value);
    }
    // Text is gathered only inside a cell of the active sheet; spaces, tabs and line breaks arrive
    // as separate calls and are appended as characters.
    void insertText(const librevenge::RVNGString &text) override
    {
        if (m_inCell)
            m_text += text.cstr();
    }
    void insertSpace() override { append(' '); }
    void insertTab() override { append('\t'); }
    void insertLineBreak() override { append('\n'); }

    // Nothing else of the document matters to the import.
    void setDocumentMetaData(const librevenge::RVNGPropertyList &) override {}
    void startDocument(const librevenge::RVNGPropertyList &) override {}
    void endDocument() override {}
    void definePageStyle(const librevenge::RVNGPropertyList &) override {}
    void defineEmbeddedFont(const librevenge::RVNGPropertyList &) override {}
    void openPageSpan(const librevenge::RVNGPropertyList &) override {}
    void closePageSpan() override {}
    void openHeader(const librevenge::RVNGPropertyList &) override {}
    void closeHeader() override {}
    void openFooter(const librevenge::RVNGPropertyList &) override {}
    void closeFooter() override {}
    void defineSheetNumberingStyle(const librevenge::RVNGPropertyList &) override {}
    void defineChartStyle(const librevenge::RVNGPropertyList &) override {}
    void openChart(const librevenge::RVNGPropertyList &) override {}
    void closeChart() override {}
    void openChartTextObject(const librevenge::RVNGPropertyList &) override {}
    void closeChartTextObject() override {}
    void openChartPlotArea(const librevenge::RVNGPropertyList &) override {}
    void closeChartPlotArea() override {}
    void insertChartAxis(const librevenge::RVNGPropertyList &) override {}
    void openChartSerie(const librevenge::RVNGPropertyList &) override {}
    void closeChartSerie() override {}
    void defineParagraphStyle(const librevenge::RVNGPropertyList &) override {}
    void openParagraph(const librevenge::RVNGPropertyList &) override {}
    void closeParagraph() override {}
    void defineCharacterStyle(const librevenge::RVNGPropertyList &) override {}
    void openSpan(const librevenge::RVNGPropertyList &) override {}
    void closeSpan() override {}
    void openLink(const librevenge::RVNGPropertyList &) override {}
    void closeLink() override {}
    void defineSectionStyle(const librevenge::RVNGPropertyList &) override {}
    void openSection(const librevenge::RVNGPropertyList &) override {}
    void closeSection() override {}
    void insertField(const librevenge::RVNGPropertyList &) override {}
    void openOrderedListLevel(const librevenge::RVNGPropertyList &) override {}
    void openUnorderedListLevel(const librevenge::RVNGPropertyList &) override {}
    void closeOrderedListLevel() override {}
    void closeUnorderedListLevel() override {}
    void openListElement(const librevenge::RVNGPropertyList &) override {}
    void closeListElement() override {}
    void openFootnote(const librevenge::RVNGPropertyList &) override {}
    void closeFootnote() override {}
    void openComment(const librevenge::RVNGPropertyList &) override {}
    void closeComment() override {}
    void openFrame(const librevenge::RVNGPropertyList &) override {}
    void closeFrame() override {}
    void insertBinaryObject(const librevenge::RVNGPropertyList &) override {}
    void openTextBox(const librevenge::RVNGPropertyList &) override {}
    void closeTextBox() override {}
    void openTable(const librevenge::RVNGPropertyList &) override {}
    void openTableRow(const librevenge::RVNGPropertyList &) override {}
    void closeTableRow() override {}
    void openTableCell(const librevenge::RVNGPropertyList &) override {}
    void closeTableCell() override {}
    void insertCoveredTableCell(const librevenge::RVNGPropertyList &) override {}
    void closeTable() override {}
    void openGroup(const librevenge::RVNGPropertyList &) override {}
    void closeGroup() override {}
    void defineGraphicStyle(const librevenge::RVNGPropertyList &) override {}
    void drawRectangle(const librevenge::RVNGPropertyList &) override {}
    void drawEllipse(const librevenge::RVNGPropertyList &) override {}
    void drawPolygon(const librevenge::RVNGPropertyList &) override {}
    void drawPolyline(const librevenge::RVNGPropertyList &) override {}
    void drawPath(const librevenge::RVNGPropertyList &) override {}
    void drawConnector(const librevenge::RVNGPropertyList &) override {}
    void insertEquation(const librevenge::RVNGPropertyList &) override {}

private:
    void append(char c)
    {
        if (m_inCell)
            m_text += c;
    }

    QString m_wanted;
    Store m_store;
    // Whether the sheet being read is the wanted one.
    bool m_active = false;
    // Whether the cell being read belongs to the active sheet; text outside such a cell is
    // dropped.
    bool m_inCell = false;
    // m_row and m_column track the running position for cells that name none.
    int m_row = -1;
    int m_rowRepeat = 1;
    int m_column = 0;
    int m_cellRow = 0;
    int m_cellColumn = 0;
    int m_repeat = 1;
    QByteArray m_text;
    // Empty until the cell gives a typed value or, at its close, text.
    std::optional<QByteArray> m_value;
};

// The DOS sheets (WKS, WK1, WQ1) are read by their records as well: the
// library drops the first character of every Quattro Pro label and does
// not decode the Unicode group of LMBCS, and it takes a file cut off before
// its end record for a whole one.
struct DosSheet
{
    // dos means the header matched one of the accepted versions, quattro the Quattro Pro one, and
    // complete that the record of type 1 was reached before the bytes ran out.
    bool dos = false;
    bool quattro = false;
    bool complete = false;
    // Labels kept from the records, keyed by row and column.
    std::map<std::pair<int, int>, QByteArray> labels; // (row, column): UTF-8
};

DosSheet ScanDosSheet(const QByteArray &bytes)
{
    DosSheet sheet;
    // Reads a little-endian 16-bit value at a byte offset.
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    // The file must begin with a record of type 0 and length 2; anything else leaves every flag
    // false.
    if (bytes.size() < 6 || u16(0) != 0 || u16(2) != 2)
        return sheet;
    // The header value is Quattro Pro at 0x5120 and DOS from 0x0404 to 0x0406; any other value
    // leaves dos false, so the library's cells stand alone.
    const quint16 version = u16(4);
    sheet.quattro = version == 0x5120;
    sheet.dos = sheet.quattro || (version >= 0x0404 && version <= 0x0406);
    if (!sheet.dos)
        return sheet;
    // Each record is a 16-bit type, a 16-bit length and that many bytes: a record at 6 with length
    // 10 has its data at 10 and the next record at 20. A record running past the end stops the
    // scan with complete still false.
    for (qsizetype pos = 0; pos + 4 <= bytes.size();) {
        const quint16 type = u16(pos);
        const qsizetype length = u16(pos + 2);
        const qsizetype data = pos + 4;
        if (data + length > bytes.size())
            return sheet;
        if (type == 0x01) {
            sheet.complete = true;
            return sheet;
        }
        // Label: format, column, row, alignment prefix, text, NUL.
        if (type == 0x0F && length >= 6) {
            // Only the low byte of the column is read; a negative row is skipped below.
            const int column = quint8(bytes[data + 1]);
            const int row = qint16(u16(data + 3));
            QByteArrayView text(bytes.constData() + data + 6, length - 6);
            // The text ends at the first NUL, or at the record's end when there is none.
            if (const qsizetype end = text.indexOf('\0'); end >= 0)
                text = text.first(end);
            // Quattro labels are all kept; Lotus labels are kept only when they hold byte 0x14,
            // and the rest are left as the library read them.
            if (row >= 0 && (sheet.quattro || text.contains('\x14')))
                sheet.labels[{row, column}] = text::DecodeLmbcs(text).toUtf8();
        }
        pos = data + length;
    }
    return sheet;
}

} // namespace

void WorksheetReader::open(const QString &path, const ReadSettings &settings)
{
    // Clears what an earlier open left.
    reset();
    const QFileInfo info(path);
    const QString format = QStringLiteral("Lotus / Quattro Pro");
    QFile file(path);
    // A directory or an unreadable path fails here.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, format}));
    const QByteArray bytes = file.readAll();
    file.close();
    // Detection and parsing both read this in-memory stream, so the file is read from disk once.
    librevenge::RVNGStringStream stream(reinterpret_cast<const unsigned char *>(bytes.constData()),
                                        unsigned(bytes.size()));
    libwps::WPSKind kind = libwps::WPS_TEXT;
    libwps::WPSCreator creator = libwps::WPS_MSWORKS;
    bool needsEncoding = false;
    const libwps::WPSConfidence confidence =
        libwps::WPSDocument::isFileFormatSupported(&stream, kind, creator, needsEncoding);
    // Detection must find a spreadsheet or a database; unknown, encrypted and text documents are
    // refused, each with its own message.
    if (confidence == libwps::WPS_CONFIDENCE_NONE)
        throw FormatError(LegacyText(LegacyTextId::NotFormat, {path, format}));
    if (confidence == libwps::WPS_CONFIDENCE_SUPPORTED_ENCRYPTION)
        throw FormatError(LegacyText(LegacyTextId::Encrypted, {path}));
    if (kind != libwps::WPS_SPREADSHEET && kind != libwps::WPS_DATABASE)
        throw FormatError(LegacyText(LegacyTextId::NoSpreadsheet, {path}));
    // Runs before parsing, so a DOS file missing its type 1 record fails before any cell is
    // stored.
    const DosSheet dos = ScanDosSheet(bytes);
    if (dos.dos && !dos.complete)
        throw FormatError(LegacyText(LegacyTextId::Damaged, {path, format}));

    // Each cell of the wanted sheet goes straight to setCell, with row and column as indexes.
    SheetCollector collector(settings.part, [this](int row, int column, QByteArray value) {
        setCell(size_t(row), size_t(column), std::move(value));
    });
    // Detection has moved the stream, so it is rewound for the parse.
    stream.seek(0, librevenge::RVNG_SEEK_SET);
    const libwps::WPSResult result = libwps::WPSDocument::parse(&stream, &collector);
    if (result == libwps::WPS_ENCRYPTION_ERROR)
        throw FormatError(LegacyText(LegacyTextId::Encrypted, {path}));
    // A cell out of range fails the whole file even when parsing succeeded.
    if (result != libwps::WPS_OK || collector.tooLarge)
        throw FormatError(LegacyText(LegacyTextId::Damaged, {path, format}));
    m_sheets = collector.sheets;
    if (m_sheets.isEmpty())
        throw FormatError(LegacyText(LegacyTextId::NoSpreadsheet, {path}));
    // Sheets exist, but none matched settings.part.
    if (!collector.found)
        throw FormatError(LegacyText(LegacyTextId::NoSheet, {path, settings.part}));
    // A DOS file holds one sheet: its labels as the records have them.
    for (const auto &[at, text] : dos.labels)
        setCell(size_t(at.first), size_t(at.second), text);
    // Called last, once every cell, labels included, is set.
    finishOpen(settings);
}

} // namespace formats
