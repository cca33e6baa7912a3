#include "formats/library/LibraryValues.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QFileInfo>

#include <xlsxwriter.h>

namespace formats {

namespace {

using namespace library;

// XLSX through libxlsxwriter in its constant-memory mode: each row goes to
// a temporary file as soon as the next one starts, so memory stays flat.
// The first row holds the column names. Numbers are number cells, dates
// date cells; a number whose digits a double cannot hold (long DECIMALs,
// BIGINT UNSIGNED beyond 2^53) is written as a text cell with all its
// digits rather than rounded. NULL leaves the cell empty; the empty text is
// a cell whose formula ="" gives the empty text (the library writes an empty
// text cell as an empty cell), so the two stay apart.
class XlsxWriter : public TableWriter
{
public:
    ~XlsxWriter() override
    {
        if (m_book)
            workbook_close(m_book); // after a failure: the caller removes the file
    }

    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_path = path;
        m_columns = columns;
        m_tmpdir = QFileInfo(path).absolutePath().toUtf8();
        const QByteArray file = path.toUtf8();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpdir.data();
        options.use_zip64 = LXW_TRUE;
        m_book = workbook_new_opt(file.constData(), &options);
        if (!m_book)
            FailWrite(path, QStringLiteral("cannot create the workbook"));
        QByteArray sheetName = settings.tableName.left(31).toUtf8();
        for (const char bad : QByteArray("[]:*?/\\"))
            sheetName.replace(bad, '_');
        m_sheet = workbook_add_worksheet(m_book, sheetName.isEmpty() ? nullptr : sheetName.constData());
        if (!m_sheet)
            m_sheet = workbook_add_worksheet(m_book, nullptr);
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "yyyy-mm-dd");
        m_dateTime = workbook_add_format(m_book);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
        m_time = workbook_add_format(m_book);
        format_set_num_format(m_time, "[h]:mm:ss");
        m_bold = workbook_add_format(m_book);
        format_set_bold(m_bold);
        for (size_t c = 0; c < columns.size(); ++c)
            check(worksheet_write_string(m_sheet, 0, lxw_col_t(c), columns[c].name.toUtf8().constData(),
                                         m_bold),
                  0, columns[c]);
        worksheet_freeze_panes(m_sheet, 1, 0);
    }

    void writeRow(Row row) override
    {
        ++m_row;
        if (m_row >= LXW_ROW_MAX)
            FailCell(QStringLiteral("XLSX"), m_row, m_columns[0], TooManyRows(LXW_ROW_MAX - 1));
        for (size_t c = 0; c < row.size(); ++c)
            if (!row[c].null)
                write(lxw_col_t(c), m_columns[c], row[c].bytes);
    }

    void finish() override
    {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        if (error != LXW_NO_ERROR)
            FailWrite(m_path, QString::fromUtf8(lxw_strerror(error)));
    }

private:
    // libxlsxwriter prints numbers with 16 significant digits: a double
    // that needs 17 would come back changed, so it is kept as text.
    static std::optional<double> survives(std::optional<double> v)
    {
        if (!v)
            return v;
        char text[64];
        std::snprintf(text, sizeof text, "%.16G", *v);
        if (std::strtod(text, nullptr) != *v)
            return std::nullopt;
        return v;
    }

    // The serial number a date cell holds for the value, when the cell gives
    // the value back: sheets count days from 1900 up to 9999-12-31, so
    // earlier, zero and later dates have none; a serial as the file prints
    // it (16 digits) keeps microseconds only for the earlier centuries, and
    // a time shown to the second must not round into a day past the last.
    // Values without a serial stay text with every digit.
    static std::optional<double> sheetSerial(QByteArrayView bytes)
    {
        const std::optional<DateTimeValue> v = ParseDateTime(bytes);
        if (!v || v->date.year() < 1900 || v->date.year() > 9999)
            return std::nullopt;
        lxw_datetime day{v->date.year(), v->date.month(), v->date.day(), 0, 0, 0};
        const double dayStart = lxw_datetime_to_excel_datetime(&day);
        lxw_datetime dt{v->date.year(), v->date.month(), v->date.day(),
                        v->hour,        v->minute,       v->second + v->microsecond / 1e6};
        const double serial = printed(lxw_datetime_to_excel_datetime(&dt));
        constexpr double LastSerial = 2958466; // 10000-01-01, one past the last day
        constexpr double HalfSecond = 0.5 / 86400;
        if (serial + HalfSecond >= LastSerial)
            return std::nullopt;
        const double days = std::floor(serial);
        const qint64 micro = qint64(std::llround((serial - days) * 86400e6));
        const qint64 expected =
            ((qint64(v->hour) * 60 + v->minute) * 60 + v->second) * 1000000 + v->microsecond;
        if (days != dayStart || micro != expected)
            return std::nullopt;
        return serial;
    }

    // The double as the library prints it into the file (16 digits).
    static double printed(double value)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.16G", value);
        return std::strtod(text, nullptr);
    }

    void write(lxw_col_t col, const Column &c, QByteArrayView bytes)
    {
        const lxw_row_t r = lxw_row_t(m_row);
        switch (c.kind) {
        case ValueKind::Integer:
        case ValueKind::Decimal:
        case ValueKind::Year:
            if (const std::optional<double> v = survives(ExactDouble(bytes)))
                return check(worksheet_write_number(m_sheet, r, col, *v, nullptr), m_row, c);
            break;
        case ValueKind::Float:
            if (const std::optional<double> v = survives(AnyDouble(bytes)))
                return check(worksheet_write_number(m_sheet, r, col, *v, nullptr), m_row, c);
            break;
        case ValueKind::Boolean:
            return check(worksheet_write_boolean(m_sheet, r, col, IsTrue(bytes), nullptr), m_row, c);
        case ValueKind::Date:
        case ValueKind::DateTime:
            if (const std::optional<double> serial = sheetSerial(bytes))
                return check(
                    worksheet_write_number(m_sheet, r, col, *serial, bytes.size() > 10 ? m_dateTime : m_date),
                    m_row, c);
            break;
        case ValueKind::Time:
            if (const std::optional<double> s = TimeSeconds(bytes); s && *s >= 0)
                return check(worksheet_write_number(m_sheet, r, col, *s / 86400.0, m_time), m_row, c);
            break;
        case ValueKind::Binary:
            return check(worksheet_write_string(m_sheet, r, col, Hex(bytes).constData(), nullptr), m_row, c);
        default:
            break;
        }
        const QByteArray text(bytes.data(), bytes.size());
        if (text.isEmpty())
            return check(worksheet_write_formula_str(m_sheet, r, col, "=\"\"", nullptr, ""), m_row, c);
        check(worksheet_write_string(m_sheet, r, col, text.constData(), nullptr), m_row, c);
    }

    void check(lxw_error error, qint64 row, const Column &c)
    {
        if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
            FailCell(QStringLiteral("XLSX"), row, c, TooLong(32767, Unit::Characters));
        if (error != LXW_NO_ERROR)
            FailCell(QStringLiteral("XLSX"), row, c, QString::fromUtf8(lxw_strerror(error)));
    }

    QString m_path;
    QByteArray m_tmpdir;
    std::vector<Column> m_columns;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_date = nullptr, *m_dateTime = nullptr, *m_time = nullptr, *m_bold = nullptr;
    qint64 m_row = 0;
};

} // namespace

void AddXlsxWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back(
        {QStringLiteral("xlsx"), QStringLiteral("Excel (XLSX)"), QStringLiteral("xlsx"),
         QStringLiteral("Numbers whose digits a spreadsheet number cannot hold (over 15 digits) are "
                        "written as text cells with all their digits."),
         [] { return std::make_unique<XlsxWriter>(); }});
}

} // namespace formats
