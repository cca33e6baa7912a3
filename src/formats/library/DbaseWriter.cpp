#include "formats/library/LibraryValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

// A dBase table through shapelib's DBF API. Field types follow the columns:
// numbers N (DECIMAL with its digits and decimals, the server's digits
// written as they are), dates D, flags L, everything else C. A value the
// field cannot hold (text over 254 bytes, a zero date, characters outside
// the code page) is reported with its row and column, never cut. DBF has
// no NULL for text: NULL and '' both read back empty. The text is UTF-8,
// named in a .cpg file beside the table, or Windows-1252 (marked in the
// header) when the settings ask for it.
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
        const QByteArray ldid =
            settings.encoding.compare(QLatin1String("Windows-1252"), Qt::CaseInsensitive) == 0
                ? QByteArray("LDID/87")
                : QByteArray();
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
                f = {'N', 24, c.scale > 0 && c.scale <= 15 ? c.scale : 0};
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
        if (m_utf8) {
            QFile cpg(codePageFile());
            if (!cpg.open(QIODevice::WriteOnly) || cpg.write("UTF-8\n") != 6 || !cpg.flush())
                FailWrite(cpg.fileName(), cpg.errorString());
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

    // The .cpg file belongs beside the final file, not the temporary one the
    // caller renames (".<name>.<8 hex digits>.part" beside it).
    QString codePageFile() const
    {
        const QFileInfo info(m_path);
        static const QRegularExpression temporary(QStringLiteral("^\\.(.+)\\.[0-9a-f]{8}\\.part$"));
        const QRegularExpressionMatch m = temporary.match(info.fileName());
        const QString finalName = m.hasMatch() ? m.captured(1) : info.fileName();
        const qsizetype dot = finalName.lastIndexOf(QLatin1Char('.'));
        return info.dir().filePath((dot > 0 ? finalName.left(dot) : finalName) + QStringLiteral(".cpg"));
    }

    QString m_path, m_work, m_codePage;
    std::vector<Column> m_columns;
    std::vector<Field> m_fields;
    DBFHandle m_dbf = nullptr;
    bool m_utf8 = true;
    qint64 m_rows = 0;
};

} // namespace

void AddDbaseWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back(
        {QStringLiteral("dbase"), QStringLiteral("dBase (DBF)"), QStringLiteral("dbf"),
         QStringLiteral("Field names are cut to 10 characters; text fields hold 254 bytes, and "
                        "longer values are reported, not cut. UTF-8 text is named in a .cpg file."),
         [] { return std::make_unique<DbaseWriter>(); }});
}

} // namespace formats
