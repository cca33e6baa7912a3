#include "formats/readers/LegacyReaders.h"
#include "formats/readers/LegacyTexts.h"
#include "formats/readers/ReaderTexts.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

namespace formats {

namespace {

// The format name put into the error texts.
const QString Excel = QStringLiteral("Excel (XLS)");

// Closes the workbook on every way out of open().
struct Workbook
{
    // Null until freexl_open sets it; the destructor closes it only once it is set.
    const void *handle = nullptr;
    ~Workbook()
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

void XlsReader::open(const QString &path, const ReadSettings &settings)
{
    reset();
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, Excel}));
    Workbook book;
    // QFile::encodeName gives the path in the local file-system encoding that the C library takes.
    const int opened = freexl_open(QFile::encodeName(path).constData(), &book.handle);
    if (opened != FREEXL_OK) {
        // No compound file at all, or one without a workbook: another
        // format; anything else is a damaged or cut-off workbook.
        if (opened == FREEXL_INVALID_CFBF_HEADER || opened == FREEXL_CFBF_INVALID_SIGNATURE ||
            opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND)
            throw FormatError(LegacyText(LegacyTextId::NotFormat, {path, Excel}));
        throw FormatError(LegacyText(LegacyTextId::Damaged, {path, Excel}));
    }
    unsigned int value = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK &&
        value == FREEXL_BIFF_OBFUSCATED)
        throw FormatError(LegacyText(LegacyTextId::Encrypted, {path}));
    unsigned int sheets = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        throw FormatError(LegacyText(LegacyTextId::NoSpreadsheet, {path}));
    // Sheet indices go to FreeXL as unsigned short, so the list stops at 0xFFFF entries whatever
    // the count says.
    for (unsigned int i = 0; i < sheets && i < 0xFFFF; ++i) {
        const char *name = nullptr;
        freexl_get_worksheet_name(book.handle, static_cast<unsigned short>(i), &name);
        // A sheet without a name is listed by its 1-based number, so index 2 becomes "3" and
        // m_sheets keeps one entry per index.
        m_sheets << (name ? QString::fromUtf8(name) : QString::number(i + 1));
    }
    // The returned index is used directly as the FreeXL worksheet index.
    const int sheet = chooseSheet(path, settings);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(book.handle, static_cast<unsigned short>(sheet)) != FREEXL_OK ||
        freexl_worksheet_dimensions(book.handle, &rows, &columns) != FREEXL_OK)
        throw FormatError(LegacyText(LegacyTextId::Damaged, {path, Excel}));
    // Rows and columns are zero-based here and 1-based in the error text, so r = 4 is reported as
    // row 5.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(book.handle, r, c, &cell) != FREEXL_OK)
                throw FormatError(LegacyText(LegacyTextId::BadRecord,
                                             {LegacyText(LegacyTextId::Row, {QString::number(r + 1)})}));
            switch (cell.type) {
            case FREEXL_CELL_INT:
                // Integers are stored as their decimal digits.
                setCell(r, c, QByteArray::number(cell.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                setCell(r, c, NumberText(cell.value.double_value));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // Dates and times are stored from text_value, like plain text.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // A null text pointer is stored as an empty byte array.
                setCell(r, c, QByteArray(cell.value.text_value ? cell.value.text_value : ""));
                break;
            // Empty cells, and types not listed above, get no setCell call.
            default: // FREEXL_CELL_NULL
                break;
            }
        }
    }
    finishOpen(settings);
}

} // namespace formats
