#include "formats/library/LibraryValues.h"

#include <QFile>

#include <charconv>

#include <sqlite3.h>

namespace formats {

namespace {

using namespace library;

// An SQLite database file with one table: columns declared with SQLite's
// own type names, values bound with their storage class (NULL stays NULL,
// BLOBs stay bytes). Rows go in through one prepared statement inside
// transactions of a few thousand rows, so memory stays flat.
class SqliteWriter : public TableWriter
{
public:
    ~SqliteWriter() override { close(); }

    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_path = path;
        m_columns = columns;
        QFile::remove(path);
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            fail();
        // The file is a temporary one until the caller renames it: no
        // journal is needed to keep it consistent.
        exec("PRAGMA journal_mode=OFF");
        exec("PRAGMA synchronous=OFF");
        const QString table = settings.tableName.isEmpty() ? QStringLiteral("export") : settings.tableName;
        QByteArray create = "CREATE TABLE " + quoted(table) + " (";
        QByteArray insert = "INSERT INTO " + quoted(table) + " VALUES (";
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                create += ", ";
                insert += ',';
            }
            create += quoted(columns[i].name) + ' ' + declaredType(columns[i]);
            insert += '?';
        }
        exec(create + ')');
        if (sqlite3_prepare_v2(m_db, (insert + ')').constData(), -1, &m_insert, nullptr) != SQLITE_OK)
            fail();
        exec("BEGIN");
    }

    void writeRow(Row row) override
    {
        ++m_rows;
        for (size_t i = 0; i < row.size(); ++i)
            bind(int(i) + 1, m_columns[i], row[i]);
        if (sqlite3_step(m_insert) != SQLITE_DONE)
            fail();
        sqlite3_reset(m_insert);
        if (m_rows % 5000 == 0) {
            exec("COMMIT");
            exec("BEGIN");
        }
    }

    void finish() override
    {
        exec("COMMIT");
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
        const int closed = sqlite3_close(m_db);
        m_db = nullptr;
        if (closed != SQLITE_OK)
            FailWrite(m_path, QString::fromUtf8(sqlite3_errstr(closed)));
    }

private:
    static QByteArray quoted(const QString &name)
    {
        QByteArray s = name.toUtf8();
        s.replace('"', "\"\"");
        return '"' + s + '"';
    }

    // Numbers whose digits a double cannot hold (BIGINT beyond 2^63 unsigned,
    // long DECIMALs) are kept as their exact text: SQLite would round them
    // into a REAL on the way in.
    static QByteArray declaredType(const Column &c)
    {
        switch (c.kind) {
        case ValueKind::Integer:
            return c.isUnsigned && c.length >= 20 ? "TEXT" : "INTEGER";
        case ValueKind::Year:
        case ValueKind::Boolean:
            return "INTEGER";
        case ValueKind::Decimal:
            return DoubleHoldsColumn(c) ? "NUMERIC" : "TEXT";
        case ValueKind::Float:
            return "REAL";
        case ValueKind::Date:
            return "DATE";
        case ValueKind::DateTime:
            return "DATETIME";
        case ValueKind::Binary:
            return "BLOB";
        default:
            return "TEXT";
        }
    }

    void bind(int index, const Column &c, const Cell &cell)
    {
        if (cell.null) {
            sqlite3_bind_null(m_insert, index);
            return;
        }
        switch (c.kind) {
        case ValueKind::Binary:
            sqlite3_bind_blob64(m_insert, index, cell.bytes.data(), cell.bytes.size(), SQLITE_TRANSIENT);
            return;
        case ValueKind::Boolean:
            sqlite3_bind_int(m_insert, index, IsTrue(cell.bytes) ? 1 : 0);
            return;
        case ValueKind::Float:
            if (const std::optional<double> v = AnyDouble(cell.bytes)) {
                sqlite3_bind_double(m_insert, index, *v);
                return;
            }
            break;
        case ValueKind::Integer: {
            // An INTEGER column would turn a value beyond 64 bits into a
            // rounded REAL; the reported length (a display width) may not
            // have warned of one.
            qint64 v = 0;
            const auto [end, error] =
                std::from_chars(cell.bytes.data(), cell.bytes.data() + cell.bytes.size(), v);
            if (declaredType(c) == "INTEGER" &&
                (error != std::errc() || end != cell.bytes.data() + cell.bytes.size()))
                FailCell(QStringLiteral("SQLite"), m_rows, c, Beyond64Bits());
            break;
        }
        default:
            break;
        }
        // Integers, decimals, dates and text go in as text; the declared
        // type's affinity stores the numbers as numbers.
        sqlite3_bind_text64(m_insert, index, cell.bytes.data(), cell.bytes.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    }

    void exec(const QByteArray &sql)
    {
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }

    [[noreturn]] void fail()
    {
        const QString reason =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        close();
        FailWrite(m_path, reason);
    }

    void close()
    {
        if (m_insert)
            sqlite3_finalize(m_insert);
        m_insert = nullptr;
        if (m_db)
            sqlite3_close(m_db);
        m_db = nullptr;
    }

    QString m_path;
    std::vector<Column> m_columns;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    qint64 m_rows = 0;
};

} // namespace

void AddSqliteWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("sqlite"), QStringLiteral("Access (SQLite database)"),
                       QStringLiteral("sqlite"),
                       QStringLiteral("No library on any platform writes Access .mdb/.accdb files; an SQLite "
                                      "database file, today's desktop database file, is written instead."),
                       [] { return std::make_unique<SqliteWriter>(); }});
}

} // namespace formats
