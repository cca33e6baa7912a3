#include "formats/FileSink.h"
#include "formats/library/LibraryValues.h"

#include "core/LayerTexts.h"

#include <QFile>

#include <shapefil.h>

#include <set>

namespace formats {

namespace {

using namespace library;

const QString Dbase = QStringLiteral("dBase");

// DBF field names: at most 10 ASCII letters, digits and underscores, unique.
QByteArray fieldName(const QString &name, std::set<QByteArray> &taken)
{
    QByteArray base;
    for (const QChar c : name)
        base +=
            (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'))) ? char(c.unicode()) : '_';
    base = base.left(10);
    if (base.isEmpty())
        base = "FIELD";
    QByteArray candidate = base;
    for (int n = 2; taken.count(candidate.toUpper()); ++n) {
        const QByteArray suffix = QByteArray::number(n);
        candidate = base.left(10 - suffix.size()) + suffix;
    }
    taken.insert(candidate.toUpper());
    return candidate;
}

// The language driver id (code-page byte) dBase readers know for an
// encoding; none for the others, UTF-8 among them.
QByteArray languageDriver(const QString &encoding)
{
    if (encoding.compare(QLatin1String("Windows-1252"), Qt::CaseInsensitive) == 0)
        return "LDID/87";
    return {};
}

// A dBase table through shapelib's DBF API. Field types follow the columns:
// numbers N (DECIMAL with its digits and decimals, FLOAT and DOUBLE with
// decimals so that readers take them as fractions, the server's digits
// written as they are), dates D, flags L, everything else C. A value the
// field cannot hold (text over 254 bytes, a zero date, characters outside
// the code page) is reported with its row and column, never cut. DBF has
// no NULL for text: NULL and '' both read back empty. The text's encoding
// is marked in the header where dBase has a code-page byte for it
// (Windows-1252); the others (UTF-8) are named only in a .cpg file beside
// the table, a companion of the table's temporary file.
class DbaseWriter : public TableWriter
{
public:
    ~DbaseWriter() override
    {
        if (m_dbf)
            DBFClose(m_dbf);
        if (!m_work.isEmpty())
            QFile::remove(m_work);
    }

    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_path = path;
        m_columns = columns;
        m_utf8 = settings.encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        if (!m_utf8 && !Encoded(QString(), settings.encoding))
            FailWrite(path, settings.encoding);
        m_codePage = m_utf8 ? QStringLiteral("UTF-8") : settings.encoding;
        // shapelib names the file itself: the name up to its last dot, then
        // ".dbf". This name survives that; finish renames it to path.
        m_work = path + QStringLiteral(".dbf");
        const QByteArray ldid = languageDriver(m_codePage);
        m_namedByCpg = ldid.isEmpty();
        m_dbf =
            DBFCreateEx(QFile::encodeName(m_work).constData(), ldid.isEmpty() ? nullptr : ldid.constData());
        if (!m_dbf)
            FailWrite(path, QStringLiteral("cannot create the table"));
        std::set<QByteArray> taken;
        for (const Column &c : columns) {
            const QByteArray name = fieldName(c.name, taken);
            Field f;
            switch (c.kind) {
            case ValueKind::Integer:
                // Room for every 64-bit value: the reported length is the
                // display width, which INT(3) and the like do not keep to.
                f = {'N', 20, 0};
                break;
            case ValueKind::Decimal:
                f = {'N', std::clamp(c.precision + 2, 3, 255), std::clamp(c.scale, 0, 99)};
                break;
            case ValueKind::Float:
                // Readers take a field without decimals for a whole number
                // (and refuse 0.1); a FLOAT or DOUBLE without a fixed scale
                // gets the digits a double has.
                f = {'N', 24, c.scale > 0 && c.scale <= 15 ? c.scale : 15};
                break;
            case ValueKind::Year:
                f = {'N', 4, 0};
                break;
            case ValueKind::Date:
                f = {'D', 8, 0};
                break;
            case ValueKind::Boolean:
                f = {'L', 1, 0};
                break;
            case ValueKind::Time:
                f = {'C', std::clamp(c.length, 10, 254), 0};
                break;
            case ValueKind::DateTime:
                f = {'C', std::clamp(c.length, 19, 254), 0};
                break;
            case ValueKind::Binary:
                f = {'C', std::clamp(2 + 2 * c.length, 4, 254), 0};
                break;
            default:
                f = {'C', std::clamp(c.length, 1, 254), 0};
                break;
            }
            if (DBFAddNativeFieldType(m_dbf, name.constData(), f.type, f.width, f.decimals) < 0)
                FailWrite(path, QStringLiteral("cannot add the field %1").arg(QString::fromLatin1(name)));
            m_fields.push_back(f);
        }
    }

    void writeRow(Row row) override
    {
        const int record = int(m_rows++);
        for (size_t i = 0; i < row.size(); ++i) {
            if (!write(record, int(i), m_columns[i], m_fields[i], row[i]))
                FailWrite(m_path, QStringLiteral("write error"));
        }
    }

    void finish() override
    {
        DBFClose(m_dbf);
        m_dbf = nullptr;
        QFile::remove(m_path);
        if (!QFile::rename(m_work, m_path))
            FailWrite(m_path, QStringLiteral("cannot rename the table"));
        m_work.clear();
        if (m_namedByCpg) {
            FileSink cpg;
            cpg.open(CompanionPath(m_path, QStringLiteral("cpg")));
            cpg.append(QByteArrayView(m_codePage.toLatin1() + '\n'));
            cpg.close();
        }
    }

private:
    struct Field
    {
        char type = 'C';
        int width = 1;
        int decimals = 0;
    };

    bool write(int record, int index, const Column &c, const Field &f, const Cell &cell)
    {
        if (cell.null)
            return DBFWriteNULLAttribute(m_dbf, record, index);
        const QByteArrayView b = cell.bytes;
        switch (f.type) {
        case 'N': {
            // Right-aligned digits as the server wrote them: a double would
            // round a DECIMAL(30,10) or a BIGINT UNSIGNED.
            if (b.size() > f.width)
                FailCell(Dbase, m_rows, c, TooLong(f.width, Unit::Characters));
            QByteArray text = QByteArray(f.width - b.size(), ' ') + QByteArray(b.data(), b.size());
            return DBFWriteAttributeDirectly(m_dbf, record, index, text.data());
        }
        case 'D': {
            const std::optional<QDate> d = ParseDate(b);
            if (!d)
                FailCell(Dbase, m_rows, c, NotADate());
            QByteArray text = d->toString(QStringLiteral("yyyyMMdd")).toLatin1();
            return DBFWriteAttributeDirectly(m_dbf, record, index, text.data());
        }
        case 'L':
            return DBFWriteLogicalAttribute(m_dbf, record, index, IsTrue(b) ? 'T' : 'F');
        default:
            break;
        }
        QByteArray text = c.kind == ValueKind::Binary ? Hex(b) : QByteArray(b.data(), b.size());
        if (!m_utf8) {
            const std::optional<QByteArray> encoded = Encoded(QString::fromUtf8(text), m_codePage);
            if (!encoded)
                FailCell(Dbase, m_rows, c, NotInCodePage(m_codePage));
            text = *encoded;
        }
        if (text.size() > f.width)
            FailCell(Dbase, m_rows, c, TooLong(f.width, Unit::Bytes));
        return DBFWriteStringAttribute(m_dbf, record, index, text.constData());
    }

    QString m_path, m_work, m_codePage;
    std::vector<Column> m_columns;
    std::vector<Field> m_fields;
    DBFHandle m_dbf = nullptr;
    bool m_utf8 = true;
    bool m_namedByCpg = false;
    qint64 m_rows = 0;
};

} // namespace

void AddDbaseWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back(
        {QStringLiteral("dbase"), QStringLiteral("dBase (DBF)"), QStringLiteral("dbf"),
         QStringLiteral("Field names are cut to 10 characters; text fields hold 254 bytes, and "
                        "longer values are reported, not cut. Windows-1252 is marked in the table, "
                        "other character sets only in a .cpg file beside it."),
         [] { return std::make_unique<DbaseWriter>(); },
         [](const Settings &settings) {
             if (!languageDriver(settings.encoding).isEmpty())
                 return QString();
             return LayerTexts::TextOr(9600,
                                       "dBase has no code-page mark for %s: only the .cpg file beside the "
                                       "table names it, and a reader that does not look there shows other "
                                       "characters. Windows-1252 is marked in the table itself.",
                                       {settings.encoding});
         }});
}

} // namespace formats
