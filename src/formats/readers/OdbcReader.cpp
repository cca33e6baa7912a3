/*
 * Reads one table or view of an ODBC source through the driver manager's wide-character API.
 * open() frees any earlier handles and allocates the environment, connection and statement handles
 * in that order. It lists the tables and views of the current catalog into m_tables with a first
 * statement and frees it. It then runs SELECT * on the chosen table with a second statement that
 * stays open, and records each column's SQL type. next() fetches one row and converts each column
 * by its recorded type into m_values, whose bytes the cells in m_cells view; the following next()
 * overwrites them.
 */
#include "formats/readers/OdbcReader.h"

#include "formats/readers/DatabaseReaderTexts.h"
#include "formats/readers/NumberText.h"
#include "formats/readers/ReaderTexts.h"

#include <charconv>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace formats {

namespace {

// The casts between SQLWCHAR and char16_t in wide(), w() and fromWide() rest on this check, so a
// driver manager with 4-byte wide characters fails to build here instead of garbling text.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");

std::u16string wide(const QString &text)
{
    return text.toStdU16String();
}

// Points into the string's own buffer, so the string must outlive the call that uses the pointer;
// open() keeps each such string in a named local for that reason.
SQLWCHAR *w(std::u16string &text)
{
    return reinterpret_cast<SQLWCHAR *>(text.data());
}

QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

QByteArray twoDigits(int n)
{
    return QByteArray::number(n).rightJustified(2, '0');
}

QByteArray isoDate(int year, int month, int day)
{
    // The year is padded to four digits: year 987, month 3, day 5 gives "0987-03-05".
    return QByteArray::number(year).rightJustified(4, '0') + '-' + twoDigits(month) + '-' + twoDigits(day);
}

// The fraction of a second (nanoseconds) as the server writes it: six
// digits, trailing zeros dropped, nothing when there is none.
QByteArray fraction(unsigned nanoseconds)
{
    // Nanoseconds are cut to microseconds before padding: 123450000 gives 123450, "123450", then
    // ".12345"; 5000 gives ".000005"; 0 gives "000000", which is chopped to nothing, so the result
    // is empty.
    QByteArray digits = QByteArray::number(nanoseconds / 1000).rightJustified(6, '0');
    while (digits.endsWith('0'))
        digits.chop(1);
    return digits.isEmpty() ? QByteArray() : '.' + digits;
}

} // namespace

OdbcReader::~OdbcReader()
{
    close();
}

// Frees children before parents (statement, then the connection after disconnecting, then the
// environment) and resets each pointer, so the destructor and the next open() can both call it
// again.
void OdbcReader::close()
{
    if (m_stmt)
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    m_stmt = nullptr;
    if (m_dbc) {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    }
    m_dbc = nullptr;
    if (m_env)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    m_env = nullptr;
}

QString OdbcReader::ConnectionString(const QString &source, const QString &password)
{
    QString connection = source.trimmed();
    // Text without '=' is taken as a DSN name: " mydsn " with password "a}b" gives
    // "DSN=mydsn;PWD={a}}b}".
    if (!connection.contains(QLatin1Char('=')))
        connection = QStringLiteral("DSN=") + connection;
    if (password.isEmpty())
        return connection;
    // Trailing semicolons are chopped so no empty attribute comes before PWD; a closing brace
    // inside the password is doubled so it cannot end the braced value early.
    while (connection.endsWith(QLatin1Char(';')))
        connection.chop(1);
    QString braced = password;
    braced.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return connection + QStringLiteral(";PWD={") + braced + QLatin1Char('}');
}

// Every diagnostic record of a handle, "[state] message", one per line.
QString OdbcReader::diagnostics(short type, void *handle) const
{
    QStringList lines;
    // Records are numbered from 1, and the loop stops at the first one the call does not return; a
    // null handle, as when the environment could not be allocated, gives an empty text.
    for (SQLSMALLINT i = 1; handle; ++i) {
        SQLWCHAR state[6] = {};
        SQLWCHAR message[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, message,
                                            SQLSMALLINT(std::size(message)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        // The reported length is that of the whole message even when it was cut; clamping it to
        // the buffer minus its terminator keeps fromWide() inside the buffer.
        length = std::min<SQLSMALLINT>(length, SQLSMALLINT(std::size(message) - 1));
        // The state is always five characters, read without its terminator.
        lines << QStringLiteral("[%1] %2").arg(fromWide(state, 5), fromWide(message, length).trimmed());
    }
    return lines.join(QLatin1Char('\n'));
}

void OdbcReader::failRow(const QString &what) const
{
    // m_record already counts the failing row, so the message names it 1-based.
    throw FormatError(ReaderText(ReaderTextId::AtLine, {QString::number(m_record), what}));
}

void OdbcReader::open(const QString &source, const ReadSettings &settings)
{
    close();
    m_tables.clear();
    m_columns.clear();
    m_types.clear();
    m_record = 0;
    // The name shown never carries a password.
    const QString shown = MaskedConnection(source.trimmed());
    // Reads the diagnostics before close() frees the handle they belong to; close() also frees
    // every handle allocated so far. The error is returned, not thrown, so each caller writes
    // throw fail(...).
    const auto fail = [&](short type, void *handle) {
        const QString reason = diagnostics(type, handle);
        close();
        return FormatError(DatabaseReaderText(DatabaseReaderTextId::SourceNotOpened, {shown, reason}));
    };
    // An environment that cannot be allocated leaves no handle to ask, so the reason is empty.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
        throw fail(0, nullptr);
    // ODBC 3 behaviour has to be set on the environment before a connection handle is allocated
    // from it.
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc)))
        throw fail(SQL_HANDLE_ENV, m_env);
    // A source that does not answer gives an error in bounded time.
    SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    SQLSetConnectAttr(m_dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    // Only the driver call gets this string with the password; every message uses the masked
    // shown.
    std::u16string connection = wide(ConnectionString(source, settings.password));
    const SQLRETURN connected =
        SQLDriverConnectW(m_dbc, nullptr, w(connection), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(connected))
        throw fail(SQL_HANDLE_DBC, m_dbc);

    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt)))
        throw fail(SQL_HANDLE_DBC, m_dbc);
    // The tables of the source's current database only (a server's source
    // would otherwise list every database's tables).
    SQLWCHAR catalogBuffer[256] = {};
    SQLINTEGER catalogBytes = 0;
    std::u16string catalog;
    // The length comes back in bytes; it is halved to characters and capped at 255, so fromWide()
    // stays inside the 256-character buffer, whose last character is kept for the terminator.
    if (SQL_SUCCEEDED(SQLGetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, catalogBuffer,
                                         sizeof catalogBuffer - 2, &catalogBytes)) &&
        catalogBytes > 0)
        catalog = fromWide(catalogBuffer, std::min<qsizetype>(catalogBytes / 2, 255)).toStdU16String();
    // The table-type filter as a comma list, so system tables and other kinds are left out.
    std::u16string kinds = u"TABLE,VIEW";
    // Without a known catalog, a null pointer with length 0 means no catalog filter at all.
    if (!SQL_SUCCEEDED(SQLTablesW(m_stmt, catalog.empty() ? nullptr : w(catalog),
                                  catalog.empty() ? 0 : SQL_NTS, nullptr, 0, nullptr, 0, w(kinds), SQL_NTS)))
        throw fail(SQL_HANDLE_STMT, m_stmt);
    QByteArray name;
    // Column 3 of the SQLTables result is TABLE_NAME; rows where it is NULL are skipped.
    while (SQL_SUCCEEDED(SQLFetch(m_stmt)))
        if (getData(3, SQL_C_WCHAR, name))
            m_tables << QString::fromUtf8(name);
    // The listing statement is freed so the SELECT gets a fresh one; if no table is chosen below,
    // m_stmt stays null and next() returns false.
    SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    m_stmt = nullptr;

    // With no part chosen, the first listed table is read; a source without tables returns here
    // with no columns.
    const QString table = settings.part.isEmpty() ? m_tables.value(0) : settings.part;
    if (table.isEmpty())
        return;
    SQLWCHAR quoteBuffer[8] = {};
    SQLSMALLINT quoteLength = 0;
    QString quote;
    // The length is in bytes, so it is halved and capped at 7 characters; the single space a
    // driver reports when it has no quote trims to empty, which leaves the name bare.
    if (SQL_SUCCEEDED(
            SQLGetInfoW(m_dbc, SQL_IDENTIFIER_QUOTE_CHAR, quoteBuffer, sizeof quoteBuffer, &quoteLength)))
        quote = fromWide(quoteBuffer, std::min<qsizetype>(quoteLength / 2, 7)).trimmed();
    QString quoted = table;
    if (!quote.isEmpty())
        quoted = quote + quoted.replace(quote, quote + quote) + quote;
    std::u16string select = wide(QStringLiteral("SELECT * FROM ") + quoted);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt)))
        throw fail(SQL_HANDLE_DBC, m_dbc);
    if (!SQL_SUCCEEDED(SQLExecDirectW(m_stmt, w(select), SQL_NTS)))
        throw fail(SQL_HANDLE_STMT, m_stmt);
    SQLSMALLINT count = 0;
    // If this call fails, count stays 0 and the table has no columns.
    SQLNumResultCols(m_stmt, &count);
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLWCHAR columnName[512] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeColW(m_stmt, i, columnName, SQLSMALLINT(std::size(columnName)), &nameLength, &type, &size,
                        &digits, &nullable);
        // The name length is clamped to the buffer minus its terminator in case the driver had to
        // cut the name.
        m_columns << fromWide(columnName,
                              std::min<qsizetype>(nameLength, qsizetype(std::size(columnName)) - 1));
        m_types.push_back(type);
    }
    // One value buffer and one cell per column, sized once here and reused by every next().
    m_values.assign(size_t(count), QByteArray());
    m_cells.assign(size_t(count), Cell());
}

QString OdbcReader::position() const
{
    return ReaderText(ReaderTextId::Line, {QString::number(m_record)});
}

// The whole value of a column of the current row, fetched in pieces as
// long as the driver has more; false for NULL. Text comes as UTF-16 and is
// handed out as UTF-8.
bool OdbcReader::getData(unsigned short column, short cType, QByteArray &out)
{
    out.clear();
    char buffer[16384];
    // The driver ends each text piece with a terminator (2 bytes for UTF-16, 1 for narrow text,
    // none for binary), so a full piece carries room bytes of data.
    const SQLLEN terminator = cType == SQL_C_WCHAR ? 2 : cType == SQL_C_CHAR ? 1 : 0;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(m_stmt, column, cType, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            failRow(DatabaseReaderText(DatabaseReaderTextId::SourceFailed,
                                       {diagnostics(SQL_HANDLE_STMT, m_stmt)}));
        if (indicator == SQL_NULL_DATA)
            return false;
        const SQLLEN room = SQLLEN(sizeof buffer) - terminator;
        // A piece is partial when the driver warns and the rest is of unknown size or larger than
        // room. For example, 40000 bytes of UTF-16 arrive as 16382, then 16382, then 7236 bytes.
        const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        // An empty value has indicator 0 and appends nothing, but still returns true, so empty
        // text stays apart from NULL.
        out.append(buffer, more ? room : indicator);
        if (!more)
            break;
    }
    // The collected bytes are UTF-16 units, two bytes each.
    if (cType == SQL_C_WCHAR)
        out =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(out.constData()), out.size() / 2).toUtf8();
    return true;
}

bool OdbcReader::next(Row &row)
{
    if (!m_stmt)
        return false;
    const SQLRETURN rc = SQLFetch(m_stmt);
    if (rc == SQL_NO_DATA)
        return false;
    // The row is counted before the failure check, so failRow() names the row that failed.
    ++m_record;
    if (!SQL_SUCCEEDED(rc))
        failRow(
            DatabaseReaderText(DatabaseReaderTextId::SourceFailed, {diagnostics(SQL_HANDLE_STMT, m_stmt)}));
    // Each column is read exactly once, in ascending order, which SQLGetData needs with many
    // drivers.
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const auto column = SQLUSMALLINT(i + 1);
        QByteArray &value = m_values[i];
        // A value of fixed size; false for NULL.
        const auto fixed = [&](SQLSMALLINT cType, void *target, SQLLEN size) {
            SQLLEN indicator = 0;
            if (!SQL_SUCCEEDED(SQLGetData(m_stmt, column, cType, target, size, &indicator)))
                failRow(DatabaseReaderText(DatabaseReaderTextId::SourceFailed,
                                           {diagnostics(SQL_HANDLE_STMT, m_stmt)}));
            return indicator != SQL_NULL_DATA;
        };
        bool present = true;
        // The C type follows the SQL type. Floats and doubles come as binary and are written in
        // their shortest form; dates and timestamps come as structs. Integer, decimal, bit and
        // time columns come as the driver's narrow text, and binary columns as raw bytes. All
        // other types, text or unknown, come as UTF-16 and are turned into UTF-8.
        switch (m_types[i]) {
        case SQL_REAL: {
            SQLREAL v = 0;
            if ((present = fixed(SQL_C_FLOAT, &v, sizeof v)))
                value = shortestNumberText(v);
            break;
        }
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            SQLDOUBLE v = 0;
            if ((present = fixed(SQL_C_DOUBLE, &v, sizeof v)))
                value = shortestNumberText(v);
            break;
        }
        case SQL_DATE:
        case SQL_TYPE_DATE: {
            SQL_DATE_STRUCT d{};
            if ((present = fixed(SQL_C_TYPE_DATE, &d, sizeof d)))
                value = isoDate(d.year, d.month, d.day);
            break;
        }
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP: {
            SQL_TIMESTAMP_STRUCT t{};
            if ((present = fixed(SQL_C_TYPE_TIMESTAMP, &t, sizeof t)))
                value = isoDate(t.year, t.month, t.day) + ' ' + twoDigits(t.hour) + ':' +
                        twoDigits(t.minute) + ':' + twoDigits(t.second) + fraction(t.fraction);
            break;
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            present = getData(column, SQL_C_BINARY, value);
            break;
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_DECIMAL:
        case SQL_NUMERIC:
        case SQL_TIME:
        case SQL_TYPE_TIME:
            present = getData(column, SQL_C_CHAR, value);
            break;
        default:
            present = getData(column, SQL_C_WCHAR, value);
            break;
        }
        // The cell views the bytes of value and is marked NULL when the column was; that view
        // stays valid until the next row reassigns value.
        m_cells[i] = {QByteArrayView(value), !present};
    }
    row = Row(m_cells);
    return true;
}

} // namespace formats
