#include "formats/library/LibraryValues.h"

#include <QFile>

// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <cstring>
#include <set>

namespace formats {

namespace {

using namespace library;

const QString Paradox = QStringLiteral("Paradox");
constexpr int AlphaMax = 255;
// Paradox dates count days from 1 January of year 1 (Julian day 1721425).
constexpr long ParadoxEpoch = 1721425;

// A Paradox table through pxlib. Types follow the columns: numbers are
// Number (a double) where every value fits one exactly (a value that does
// not is reported), dates Date, DATETIME Timestamp, flags Logical. A number
// column a double cannot hold (BIGINT, DECIMAL over 15 digits) is an Alpha
// field with the exact digits, as are TIME (beyond a day's 24 hours) and
// BLOB (hex). Text is code page 1252, Paradox's own: a character it cannot
// hold, or a value over 255 bytes, is reported with row and column. NULL is
// an empty field; Alpha has no NULL distinct from ''.
class ParadoxWriter : public TableWriter
{
public:
    ~ParadoxWriter() override
    {
        if (m_doc) {
            PX_close(m_doc);
            PX_delete(m_doc);
        }
    }

    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_path = path;
        m_columns = columns;
        m_doc = PX_new();
        if (!m_doc)
            FailWrite(path, QStringLiteral("out of memory"));
        auto *fields =
            static_cast<pxfield_t *>(m_doc->malloc(m_doc, sizeof(pxfield_t) * columns.size(), "fields"));
        std::set<QByteArray> taken;
        int recordSize = 0;
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column &c = columns[i];
            char type = pxfAlpha;
            int len = std::clamp(c.length, 1, AlphaMax);
            switch (c.kind) {
            case ValueKind::Integer:
                // The reported length is the display width (INT(3) holds
                // what INT holds), so it cannot choose Short or Long safely.
                if (DoubleHoldsColumn(c))
                    type = pxfNumber, len = 8;
                else
                    len = 21;
                break;
            case ValueKind::Year:
                type = pxfShort, len = 2;
                break;
            case ValueKind::Decimal:
                if (DoubleHoldsColumn(c))
                    type = pxfNumber, len = 8;
                else
                    len = std::clamp(c.precision + 2, 3, AlphaMax);
                break;
            case ValueKind::Float:
                type = pxfNumber, len = 8;
                break;
            case ValueKind::Date:
                type = pxfDate, len = 4;
                break;
            case ValueKind::DateTime:
                type = pxfTimestamp, len = 8;
                break;
            case ValueKind::Boolean:
                type = pxfLogical, len = 1;
                break;
            case ValueKind::Time:
                len = std::clamp(c.length, 10, AlphaMax);
                break;
            case ValueKind::Binary:
                len = std::clamp(2 + 2 * c.length, 4, AlphaMax);
                break;
            default:
                break;
            }
            const QByteArray name = fieldName(c.name, taken);
            fields[i].px_fname = PX_strdup(m_doc, name.constData());
            fields[i].px_ftype = type;
            fields[i].px_flen = len;
            fields[i].px_fdc = 0;
            m_offsets.push_back(recordSize);
            recordSize += len;
        }
        m_record.resize(recordSize);
        if (PX_create_file(m_doc, fields, int(columns.size()), QFile::encodeName(path).constData(),
                           pxfFileTypNonIndexDB) < 0)
            FailWrite(path, QStringLiteral("cannot create the table"));
        PX_set_value(m_doc, "codepage", 1252);
        const QByteArray table =
            (settings.tableName.isEmpty() ? QStringLiteral("export") : settings.tableName)
                .toLatin1()
                .left(79);
        PX_set_parameter(m_doc, "tablename", table.constData());
    }

    void writeRow(Row row) override
    {
        ++m_rows;
        std::memset(m_record.data(), 0, size_t(m_record.size()));
        pxfield_t *fields = PX_get_fields(m_doc);
        for (size_t i = 0; i < row.size(); ++i)
            if (!row[i].null)
                put(m_record.data() + m_offsets[i], fields[i], m_columns[i], row[i].bytes);
        if (PX_put_record(m_doc, m_record.data()) < 0)
            FailWrite(m_path, QStringLiteral("cannot add a record"));
    }

    void finish() override
    {
        PX_close(m_doc);
        PX_delete(m_doc);
        m_doc = nullptr;
        // pxlib reports no write errors: a short file is caught here.
        if (QFile(m_path).size() < 2048)
            FailWrite(m_path, QStringLiteral("incomplete file"));
    }

private:
    static QByteArray fieldName(const QString &name, std::set<QByteArray> &taken)
    {
        QByteArray base = name.toLatin1().left(25);
        base.replace('?', '_');
        if (base.isEmpty())
            base = "Field";
        QByteArray candidate = base;
        for (int n = 2; taken.count(candidate.toUpper()); ++n) {
            const QByteArray suffix = QByteArray::number(n);
            candidate = base.left(25 - suffix.size()) + suffix;
        }
        taken.insert(candidate.toUpper());
        return candidate;
    }

    void put(char *data, const pxfield_t &f, const Column &c, QByteArrayView b)
    {
        switch (f.px_ftype) {
        case pxfShort:
            PX_put_data_short(m_doc, data, 2, short(QByteArray(b.data(), b.size()).toShort()));
            return;
        case pxfNumber:
            if (const std::optional<double> v = c.kind == ValueKind::Float ? AnyDouble(b) : ExactDouble(b)) {
                PX_put_data_double(m_doc, data, 8, *v);
                return;
            }
            FailCell(Paradox, m_rows, c, NotExact());
        case pxfLogical:
            PX_put_data_byte(m_doc, data, 1, IsTrue(b) ? 1 : 0);
            return;
        case pxfDate: {
            const std::optional<QDate> d = ParseDate(b);
            if (!d)
                FailCell(Paradox, m_rows, c, NotADate());
            PX_put_data_long(m_doc, data, 4,
                             int(PX_GregorianToSdn(d->year(), d->month(), d->day()) - ParadoxEpoch));
            return;
        }
        case pxfTimestamp: {
            const std::optional<DateTimeValue> v = ParseDateTime(b);
            if (!v)
                FailCell(Paradox, m_rows, c, NotADate());
            const long days =
                PX_GregorianToSdn(v->date.year(), v->date.month(), v->date.day()) - ParadoxEpoch;
            const double ms = double(days) * 86400000.0 +
                              (v->hour * 3600.0 + v->minute * 60.0 + v->second) * 1000.0 +
                              v->microsecond / 1000;
            PX_put_data_double(m_doc, data, 8, ms);
            return;
        }
        default:
            break;
        }
        const std::optional<QByteArray> encoded =
            Encoded(QString::fromUtf8(c.kind == ValueKind::Binary ? Hex(b) : b.toByteArray()),
                    QStringLiteral("windows-1252"));
        if (!encoded)
            FailCell(Paradox, m_rows, c, NotInCodePage(QStringLiteral("1252")));
        QByteArray text = *encoded;
        if (text.size() > f.px_flen)
            FailCell(Paradox, m_rows, c, TooLong(f.px_flen, Unit::Bytes));
        PX_put_data_alpha(m_doc, data, f.px_flen, text.data());
    }

    QString m_path;
    std::vector<Column> m_columns;
    std::vector<int> m_offsets;
    QByteArray m_record;
    pxdoc_t *m_doc = nullptr;
    qint64 m_rows = 0;
};

} // namespace

void AddParadoxWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back(
        {QStringLiteral("paradox"), QStringLiteral("Paradox"), QStringLiteral("db"),
         QStringLiteral("Text is written in code page 1252; values with other characters, or over "
                        "255 bytes, are reported."),
         [] { return std::make_unique<ParadoxWriter>(); }});
}

} // namespace formats
