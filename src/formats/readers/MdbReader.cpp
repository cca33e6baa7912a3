/*
 * Reads one table of an Access database through libmdb. open checks the file header, opens the
 * file, and lists the user tables as parts. It then reads the chosen table's definition and binds
 * a buffer and a length for each column. next() fetches a row into those buffers and turns each
 * one into bytes according to its column type. close frees the table definition and the handle. It
 * is called on reopen, in the destructor, and before each error that open raises after the file is
 * opened. m_record counts the rows fetched.
 */
#include "formats/readers/MdbReader.h"

#include "formats/readers/DatabaseReaderTexts.h"
#include "formats/readers/NumberText.h"
#include "formats/readers/ReaderTexts.h"

#include <QFile>

#include <charconv>
#include <mdbtools.h>

namespace formats {

namespace {

MdbHandle *handle(void *p)
{
    return static_cast<MdbHandle *>(p);
}

// libmdb reads whatever pages a file names; a file that does not even have
// the header of a Jet or ACE database, or is shorter than its first pages,
// is refused before it gets there.
bool looksLikeAccess(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 32 bytes are needed: a 4-byte start, then a 15-byte name at offset 4.
    const QByteArray head = file.read(0x20);
    const QByteArray magic = head.mid(4, 15);
    if (!head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) ||
        (magic != "Standard Jet DB" && magic != "Standard ACE DB"))
        return false;
    // A zero at byte 0x14 means 2048-byte pages, and anything else means 4096. The file must hold
    // at least three whole pages and nothing more. For example, with 4096-byte pages, a 12288-byte
    // file passes and a 12289-byte file fails.
    const qint64 page = head.size() > 0x14 && head.at(0x14) == 0 ? 2048 : 4096;
    return file.size() >= 3 * page && file.size() % page == 0;
}

} // namespace

MdbReader::~MdbReader()
{
    close();
}

void MdbReader::close()
{
    if (m_table)
        mdb_free_tabledef(m_table);
    m_table = nullptr;
    if (m_mdb)
        mdb_close(handle(m_mdb));
    m_mdb = nullptr;
}

void MdbReader::open(const QString &path, const ReadSettings &settings)
{
    close();
    m_tables.clear();
    m_columns.clear();
    m_record = 0;
    // The handle is closed before the error is returned, so a failed open leaves nothing open.
    const auto notAccess = [&] {
        close();
        return FormatError(DatabaseReaderText(DatabaseReaderTextId::NotAccessFile, {path}));
    };
    if (!QFile::exists(path))
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, QString()}));
    if (!looksLikeAccess(path))
        throw notAccess();
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        throw notAccess();
    m_mdb = mdb;
    // Dates are set to ISO form and booleans to numbers for libmdb's bound text.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb, "%Y-%m-%d");
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        throw notAccess();
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            m_tables << QString::fromUtf8(entry->object_name);
    }
    // With no part chosen, the first user table is read. A file with no user tables opens with no
    // columns, and next() returns false because m_table is null.
    const QString name = settings.part.isEmpty() ? m_tables.value(0) : settings.part;
    if (name.isEmpty())
        return;
    const auto cannotRead = [&] {
        close();
        return FormatError(DatabaseReaderText(DatabaseReaderTextId::AccessFailed, {name, path}));
    };
    MdbCatalogEntry *entry = mdb_get_catalogentry_by_name(mdb, name.toUtf8().constData());
    // The name must be one of the listed user tables, so a system table cannot be read by naming
    // it.
    if (!entry || !m_tables.contains(name))
        throw cannotRead();
    m_table = mdb_read_table(entry);
    if (!m_table || !mdb_read_columns(m_table))
        throw cannotRead();
    mdb_rewind_table(m_table);
    const unsigned n = m_table->num_cols;
    // Each column gets a buffer of bind_size+1 bytes and a length, which libmdb fills on each
    // mdb_fetch_row.
    m_bound.assign(n, std::vector<char>(mdb->bind_size + 1));
    m_lengths.assign(n, 0);
    m_values.assign(n, QByteArray());
    m_cells.assign(n, Cell());
    for (unsigned i = 0; i < n; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, i));
        m_columns << QString::fromUtf8(col->name);
        mdb_bind_column(m_table, int(i) + 1, m_bound[i].data(), &m_lengths[i]);
    }
}

QString MdbReader::position() const
{
    return ReaderText(ReaderTextId::Line, {QString::number(m_record)});
}

bool MdbReader::next(Row &row)
{
    if (!m_table || !mdb_fetch_row(m_table))
        return false;
    ++m_record;
    MdbHandle *mdb = handle(m_mdb);
    for (size_t i = 0; i < m_cells.size(); ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, guint(i)));
        const int length = m_lengths[i];
        // A length of zero or less means NULL, except for booleans.
        if (length <= 0 && col->col_type != MDB_BOOL) {
            m_cells[i] = {{}, true};
            continue;
        }
        QByteArray &value = m_values[i];
        const char *bound = m_bound[i].data();
        switch (col->col_type) {
        case MDB_OLE: {
            size_t size = 0;
            // OLE data is read in full by its own call, copied, and freed with g_free.
            void *data = mdb_ole_read_full(mdb, col, &size);
            value = QByteArray(static_cast<const char *>(data), qsizetype(size));
            g_free(data);
            break;
        }
        // The raw value (still in the page buffer) rather than libmdb's
        // text, which follows the process locale and rounds.
        case MDB_FLOAT:
            // The raw value is used when its width fits the type: 4 bytes for a single, 8 for a
            // double. Otherwise the bound text is used, with any decimal comma changed to a point.
            value = col->cur_value_len == 4 ? shortestNumberText(mdb_pg_get_single(mdb, col->cur_value_start))
                                            : QByteArray(bound, length).replace(',', '.');
            break;
        case MDB_DOUBLE:
            value = col->cur_value_len == 8 ? shortestNumberText(mdb_pg_get_double(mdb, col->cur_value_start))
                                            : QByteArray(bound, length).replace(',', '.');
            break;
        case MDB_MONEY:
        case MDB_NUMERIC:
            // The bound text is used, with any decimal comma changed to a point.
            value = QByteArray(bound, length).replace(',', '.');
            break;
        case MDB_BINARY:
            value = QByteArray(bound, length);
            break;
        default:
            // The text stops at the first zero byte within the length.
            value = QByteArray(bound, qsizetype(qstrnlen(bound, size_t(length))));
            break;
        }
        // Each cell views m_values, which the next call overwrites.
        m_cells[i] = {QByteArrayView(value), false};
    }
    row = Row(m_cells);
    return true;
}

} // namespace formats
