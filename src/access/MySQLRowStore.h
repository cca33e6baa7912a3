#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One value of a row as the store hands it out: a view into the store's memory
// (valid until the row is changed, removed or the store is cleared).
struct TMySQLValueView
{
    const char *data = nullptr; // null for SQL NULL
    quint32 size = 0;
    bool isNull() const { return data == nullptr; }
    QByteArray toByteArray() const { return data ? QByteArray(data, qsizetype(size)) : QByteArray(); }
};

// A row outside the store: the edit buffer, the old values, a new record.
// One entry per column; std::nullopt is SQL NULL.
using TMySQLRowValues = std::vector<std::optional<QByteArray>>;

// The buffered rows of a result, stored compactly: rows are packed into large
// byte blocks (one allocation per block, never one per value) and the list of
// rows is a vector of pointers into them. A row is encoded as, per column, a
// length header followed by the value bytes:
//   0..250  the length of the value that follows
//   251     SQL NULL (no bytes follow)
//   252     a 16-bit length follows, then the value
//   253     a 32-bit length follows, then the value
// A row's position in the list is its record index; inserting or removing a
// row renumbers the rows after it. Changing a row re-encodes it at the end of
// the current block (the old bytes stay unused until the store is cleared).
class MySQLRowStore
{
public:
    MySQLRowStore() = default;
    MySQLRowStore(const MySQLRowStore &) = delete;
    MySQLRowStore &operator=(const MySQLRowStore &) = delete;

    // Empties the store and sets the number of columns of every row.
    void reset(int columnCount);
    void clear();
    int columnCount() const { return m_columns; }
    qint64 count() const { return qint64(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }

    // Appends a row straight from the client library: values[i] null is NULL,
    // otherwise lengths[i] bytes are taken as they are (NUL bytes included).
    void appendLibraryRow(const char *const *values, const unsigned long *lengths);
    void append(const TMySQLRowValues &values) { insert(count(), values); }
    // Inserts before the row at index (index == count() appends).
    void insert(qint64 index, const TMySQLRowValues &values);
    void replace(qint64 index, const TMySQLRowValues &values);
    void remove(qint64 index);
    // Moves every row of other (same column count) to the end of this store,
    // without copying the values; other is left empty.
    void appendFrom(MySQLRowStore &&other);

    TMySQLValueView value(qint64 index, int column) const;

    // Bytes held by the store (blocks and the row list), for measurements.
    qint64 allocatedBytes() const;

private:
    unsigned char *reserve(size_t bytes);
    const unsigned char *encode(const TMySQLRowValues &values);

    static constexpr size_t BlockSize = 1 << 20;
    int m_columns = 0;
    std::vector<const unsigned char *> m_rows;
    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    std::vector<size_t> m_blockSizes;
    unsigned char *m_free = nullptr; // next free byte of the current block
    size_t m_left = 0;               // bytes left in the current block
};
