/*
 * Writes an SPSS .sav through ReadStat in two passes. writeRow serialises each cell into a scratch
 * file beside the target, a presence byte then the text with QDataStream's length prefix, while
 * narrowing each column: m_numeric turns false at the first value numeric() cannot convert and
 * m_width keeps the longest text. finish reads the scratch file back, declares each variable with
 * the type and width now known, and feeds the stored values row by row to ReadStat, whose output
 * reaches m_sink through sinkWrite. The destructor removes the scratch file whether or not finish
 * ran.
 */
#include "formats/FileSink.h"
#include "formats/library/LibraryValues.h"

#include <QDataStream>
#include <QFile>
#include <QScopeGuard>

#include <readstat.h>

#include <cmath>
#include <exception>
#include <limits>
#include <set>

namespace formats {

namespace {

using namespace library;

const QString Spss = QStringLiteral("SPSS");
// The longest text value accepted; a wider one in a text column is reported.
constexpr int MaxStringBytes = 32767;

// SPSS variable names: an ASCII letter first, then letters, digits and
// underscores, at most 64 bytes, unique, none of the reserved words.
QByteArray variableName(const QString &name, std::set<QByteArray> &taken)
{
    // Reserved words are matched in upper case.
    static const std::set<QByteArray> reserved = {"ALL", "AND", "BY",  "EQ", "GE", "GT",  "LE",
                                                  "LT",  "NE",  "NOT", "OR", "TO", "WITH"};
    QByteArray base;
    // Non-ASCII characters and punctuation become '_', so "Größe" gives "Gr__e"; a name not
    // starting with a letter gets 'V' in front, so "2nd" gives "V2nd".
    for (const QChar c : name)
        base +=
            (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'))) ? char(c.unicode()) : '_';
    if (base.isEmpty() || !QChar::isLetter(uchar(base[0])))
        base.prepend('V');
    // Cut to 60 bytes, leaving room for the '1' and "_<n>" suffixes below.
    base = base.left(60);
    // "BY" becomes "BY1".
    if (reserved.count(base.toUpper()))
        base += '1';
    QByteArray candidate = base;
    // Uniqueness ignores case: "a" then "A" give "a" and "A_2".
    for (int n = 2; taken.count(candidate.toUpper()); ++n)
        candidate = base + '_' + QByteArray::number(n);
    taken.insert(candidate.toUpper());
    return candidate;
}

double spssSeconds(const DateTimeValue &v)
{
    // SPSS counts seconds from the start of the Gregorian calendar.
    static const QDate epoch(1582, 10, 14);
    // Days from the epoch times 86400 plus the time of day; one day past the epoch at 01:00:00.5
    // gives 86400 + 3600 + 0.5 = 90000.5.
    return double(epoch.daysTo(v.date)) * 86400.0 + v.hour * 3600.0 + v.minute * 60.0 + v.second +
           v.microsecond / 1e6;
}

// An SPSS .sav file through ReadStat. The file's header carries the row
// count and each text variable's width, so the rows go to a scratch file
// first (memory stays flat) and are written at finish. A column whose
// values all fit a numeric variable exactly becomes one (dates and times
// with SPSS date formats); otherwise it is a text variable with the
// values' exact text. Variable labels hold the column names in full.
// NULL is system-missing in numeric variables; text variables have no
// missing value of their own, so NULL reads back as ''.
class SpssWriter : public TableWriter
{
public:
    ~SpssWriter() override
    {
        // Runs even when begin or finish failed, so the scratch file does not stay behind.
        m_spool.close();
        if (!m_spoolPath.isEmpty())
            QFile::remove(m_spoolPath);
    }

    void begin(const QString &path, const std::vector<Column> &columns, const Settings &) override
    {
        m_path = path;
        m_columns = columns;
        m_spoolPath = path + QStringLiteral(".rows");
        m_spool.setFileName(m_spoolPath);
        if (!m_spool.open(QIODevice::ReadWrite | QIODevice::Truncate))
            FailWrite(m_spoolPath, m_spool.errorString());
        m_out.setDevice(&m_spool);
        // Only kinds with a numeric reading start as candidates; Text and Binary are text from the
        // start.
        m_numeric.assign(columns.size(), true);
        // Width starts at 1, so a text column of only NULL and '' still has a width.
        m_width.assign(columns.size(), 1);
        for (size_t i = 0; i < columns.size(); ++i) {
            const ValueKind k = columns[i].kind;
            m_numeric[i] = k == ValueKind::Integer || k == ValueKind::Decimal || k == ValueKind::Float ||
                           k == ValueKind::Year || k == ValueKind::Boolean || k == ValueKind::Date ||
                           k == ValueKind::DateTime || k == ValueKind::Time;
        }
    }

    void writeRow(Row row) override
    {
        ++m_rows;
        for (size_t i = 0; i < row.size(); ++i) {
            const Cell &cell = row[i];
            // 0 for NULL, 1 otherwise; finish reads the same byte before each value.
            m_out << quint8(cell.null ? 0 : 1);
            if (cell.null)
                continue;
            // Binary is stored already as hex, so finish writes the stored text as it is.
            const QByteArray text = m_columns[i].kind == ValueKind::Binary
                                        ? Hex(cell.bytes)
                                        : QByteArray(cell.bytes.data(), cell.bytes.size());
            m_out.writeBytes(text.constData(), uint(text.size()));
            // One value that does not convert makes the column text for good; every value is
            // stored as text, so earlier rows need no rewriting.
            if (m_numeric[i] && !numeric(m_columns[i], cell.bytes))
                m_numeric[i] = false;
            // Tracked for numeric columns too, so a column that turns text later already knows its
            // width.
            m_width[i] = std::max<qint64>(m_width[i], text.size());
            if (m_width[i] > MaxStringBytes && !m_numeric[i])
                FailCell(Spss, m_rows, m_columns[i], TooLong(MaxStringBytes, Unit::Bytes));
        }
        if (m_out.status() != QDataStream::Ok)
            FailWrite(m_spoolPath, m_spool.errorString());
    }

    void finish() override
    {
        // The rows were written from the start of the scratch file; it is flushed and rewound to
        // read them back.
        if (!m_spool.flush() || !m_spool.seek(0))
            FailWrite(m_spoolPath, m_spool.errorString());
        m_sink.open(m_path);
        readstat_writer_t *writer = readstat_writer_init();
        // Frees the ReadStat writer on every exit, including the exceptions check() throws.
        const auto release = qScopeGuard([&] { readstat_writer_free(writer); });
        readstat_set_data_writer(writer, &SpssWriter::sinkWrite);
        std::vector<readstat_variable_t *> variables;
        std::set<QByteArray> taken;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const Column &c = m_columns[i];
            const QByteArray name = variableName(c.name, taken);
            // A text variable is as wide as the longest stored value.
            readstat_variable_t *v =
                m_numeric[i] ? readstat_add_variable(writer, name.constData(), READSTAT_TYPE_DOUBLE, 0)
                             : readstat_add_variable(writer, name.constData(), READSTAT_TYPE_STRING,
                                                     size_t(m_width[i]));
            // The label keeps the full column name that the variable name may have cut or changed.
            readstat_variable_set_label(v, c.name.toUtf8().constData());
            if (m_numeric[i])
                readstat_variable_set_format(v, format(c).constData());
            variables.push_back(v);
        }
        // The row count must be known here, which is why the rows wait in the scratch file.
        check(readstat_begin_writing_sav(writer, this, long(m_rows)));
        QDataStream in(&m_spool);
        for (qint64 r = 0; r < m_rows; ++r) {
            check(readstat_begin_row(writer));
            for (size_t i = 0; i < m_columns.size(); ++i) {
                quint8 present = 0;
                in >> present;
                if (!present) {
                    // NULL is system-missing in numeric variables and '' in text ones.
                    check(m_numeric[i] ? readstat_insert_missing_value(writer, variables[i])
                                       : readstat_insert_string_value(writer, variables[i], ""));
                    continue;
                }
                char *raw = nullptr;
                uint size = 0;
                // readBytes allocates with new[]; the bytes are copied and the buffer freed.
                in.readBytes(raw, size);
                const QByteArray text(raw, size);
                delete[] raw;
                if (m_numeric[i])
                    check(readstat_insert_double_value(writer, variables[i], *numeric(m_columns[i], text)));
                else
                    check(readstat_insert_string_value(writer, variables[i], text.constData()));
            }
            check(readstat_end_row(writer));
        }
        // The stream status is checked once, after all rows are read.
        if (in.status() != QDataStream::Ok)
            FailWrite(m_spoolPath, m_spool.errorString());
        check(readstat_end_writing(writer));
        m_sink.close();
    }

private:
    static std::optional<double> numeric(const Column &c, QByteArrayView b)
    {
        switch (c.kind) {
        case ValueKind::Boolean:
            return IsTrue(b) ? 1.0 : 0.0;
        case ValueKind::Float: {
            // SPSS keeps the extremes for its missing values (system-missing,
            // LOWEST, HIGHEST): a column with one of them stays text.
            const std::optional<double> v = AnyDouble(b);
            // Magnitudes from the largest double's predecessor upward are refused, e.g. the
            // largest double itself.
            if (v && std::abs(*v) >= std::nextafter(std::numeric_limits<double>::max(), 0.0))
                return std::nullopt;
            return v;
        }
        case ValueKind::Date:
        case ValueKind::DateTime:
            // Dates and date-times become seconds; zero dates fail here and make the column text.
            if (const std::optional<DateTimeValue> v = ParseDateTime(b))
                return spssSeconds(*v);
            return std::nullopt;
        case ValueKind::Time:
            // Negative times are allowed.
            return TimeSeconds(b);
        default:
            // Integer, Decimal and Year become numbers only when a double holds the digits
            // exactly.
            return ExactDouble(b);
        }
    }

    static QByteArray format(const Column &c)
    {
        switch (c.kind) {
        case ValueKind::Date:
            return "DATE11";
        case ValueKind::DateTime:
            return "DATETIME20";
        case ValueKind::Time:
            return "TIME8";
        case ValueKind::Decimal:
            // Width precision + 2 for sign and point, decimals from scale: DECIMAL(10,2) gives
            // F12.2.
            return "F" + QByteArray::number(std::clamp(c.precision + 2, 3, 40)) + '.' +
                   QByteArray::number(std::clamp(c.scale, 0, 16));
        case ValueKind::Float:
            return "F40.16";
        case ValueKind::Integer:
            return "F" + QByteArray::number(std::clamp(c.length, 1, 40)) + ".0";
        default:
            // Year and Boolean use F8.0.
            return "F8.0";
        }
    }

    // ReadStat is C code, so an exception from the sink must not pass through it: it is stored, -1
    // is returned, and check() rethrows it.
    static ssize_t sinkWrite(const void *data, size_t len, void *context)
    {
        auto *self = static_cast<SpssWriter *>(context);
        try {
            self->m_sink.append(QByteArrayView(static_cast<const char *>(data), qsizetype(len)));
        } catch (...) {
            self->m_sinkFailure = std::current_exception();
            return -1;
        }
        return ssize_t(len);
    }

    void check(readstat_error_t error)
    {
        // The sink's own failure goes first, so its error replaces the failure ReadStat reports
        // for the -1.
        if (m_sinkFailure)
            std::rethrow_exception(m_sinkFailure);
        if (error != READSTAT_OK)
            FailWrite(m_path, QString::fromUtf8(readstat_error_message(error)));
    }

    QString m_path, m_spoolPath;
    std::vector<Column> m_columns;
    std::vector<bool> m_numeric;
    std::vector<qint64> m_width;
    QFile m_spool;
    QDataStream m_out;
    FileSink m_sink;
    std::exception_ptr m_sinkFailure;
    qint64 m_rows = 0;
};

} // namespace

void AddSpssWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back(
        {QStringLiteral("spss"), QStringLiteral("SPSS (SAV)"), QStringLiteral("sav"),
         QStringLiteral("Text variables have no missing value: NULL in a text column reads back empty."),
         [] { return std::make_unique<SpssWriter>(); }});
}

} // namespace formats
