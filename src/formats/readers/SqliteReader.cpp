/*
 * Reads one table of an SQLite database row by row through a prepared statement. open() opens the
 * file read-only, lists the user tables as parts, prepares SELECT * on the chosen or first table,
 * and takes the column names from it. next() steps that statement and turns each column into
 * bytes. close() releases the statement first and then the database. m_record counts the rows
 * stepped, for position() and error messages.
 */
#include "formats/readers/SqliteReader.h"

#include "formats/readers/ReaderTexts.h"

#include <charconv>
#include <sqlite3.h>

namespace formats {

namespace {

// A name as SQLite reads it: in double quotes, inner ones doubled.
QByteArray quoted(const QString &name)
{
    // For example, a"b becomes "a""b", so any table name fits in the SELECT.
    return '"' + name.toUtf8().replace("\"", "\"\"") + '"';
}

} // namespace

SqliteReader::~SqliteReader()
{
    close();
}

void SqliteReader::close()
{
    // The statement is finalized before the database is closed, because sqlite3_close refuses a
    // connection with live statements.
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

void SqliteReader::fail(const QString &what) const
{
    throw FormatError(ReaderText(ReaderTextId::AtLine, {QString::number(m_record), what}));
}

void SqliteReader::open(const QString &path, const ReadSettings &settings)
{
    close();
    // sqlite3_open_v2 can leave a handle even on failure, so its message is read before close()
    // releases it.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        close();
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, reason}));
    }
    m_tables.clear();
    sqlite3_stmt *list = nullptr;
    // Tables named sqlite_... are SQLite's own and are left out; the rest are listed in
    // sqlite_master's rowid order.
    if (sqlite3_prepare_v2(m_db,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                           "ORDER BY rowid",
                           -1, &list, nullptr) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        close();
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, reason}));
    }
    while (sqlite3_step(list) == SQLITE_ROW)
        m_tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    // An empty part picks the first table. With no tables, table is empty, no statement is
    // prepared, and next() returns false.
    const QString table = settings.part.isEmpty() ? m_tables.value(0) : settings.part;
    m_columns.clear();
    m_record = 0;
    if (table.isEmpty())
        return;
    const QByteArray sql = "SELECT * FROM " + quoted(table);
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
        close();
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, reason}));
    }
    for (int i = 0; i < sqlite3_column_count(m_stmt); ++i)
        m_columns << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString SqliteReader::position() const
{
    return ReaderText(ReaderTextId::Line, {QString::number(m_record)});
}

bool SqliteReader::next(Row &row)
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE)
        return false;
    // The count rises before the error check, so a failing row is reported by its own number.
    ++m_record;
    if (rc != SQLITE_ROW)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    const size_t n = size_t(m_columns.size());
    m_values.resize(n);
    m_cells.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const int c = int(i);
        switch (sqlite3_column_type(m_stmt, c)) {
        case SQLITE_NULL:
            m_cells[i] = {{}, true};
            continue;
        case SQLITE_FLOAT: {
            char buffer[64];
            // to_chars writes the shortest text that reads back as the same double.
            const auto end =
                std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(m_stmt, c)).ptr;
            m_values[i] = QByteArray(buffer, end - buffer);
            break;
        }
        case SQLITE_BLOB: {
            const void *data = sqlite3_column_blob(m_stmt, c);
            m_values[i] = QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_stmt, c));
            break;
        }
        // Integers and texts both come through sqlite3_column_text. The byte count is taken after
        // that call, so it matches the text form.
        default: {
            const unsigned char *text = sqlite3_column_text(m_stmt, c);
            m_values[i] = QByteArray(reinterpret_cast<const char *>(text), sqlite3_column_bytes(m_stmt, c));
            break;
        }
        }
        // The cell views m_values[i], which the next call to next() overwrites.
        m_cells[i] = {QByteArrayView(m_values[i]), false};
    }
    row = Row(m_cells);
    return true;
}

} // namespace formats
