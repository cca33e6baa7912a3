/*
 * Packs result rows into large byte blocks, each row a run of length-prefixed column values, and
 * keeps one pointer per row in m_rows. Writers first work out a row's total size, take that many
 * bytes from reserve, then write the headers and values; readers walk a row's headers to reach a
 * column. Rows are never moved or freed one by one: replaced and removed rows leave their bytes in
 * place until clear releases every block.
 */
#include "access/MySQLRowStore.h"

#include <cstring>

namespace {

constexpr unsigned char NullMark = 251;
constexpr unsigned char Len16 = 252;
constexpr unsigned char Len32 = 253;

inline size_t headerSize(size_t length)
{
    // Header cost of a value: a length of 250 still fits in one byte, 251 to 65535 need three, and
    // longer values need five.
    return length <= 250 ? 1 : length <= 0xFFFF ? 3 : 5;
}

inline unsigned char *putValue(unsigned char *p, const char *data, size_t length)
{
    if (length <= 250) {
        *p++ = (unsigned char)length;
    } else if (length <= 0xFFFF) {
        *p++ = Len16;
        *p++ = (unsigned char)(length & 0xFF);
        *p++ = (unsigned char)(length >> 8);
    } else {
        *p++ = Len32;
        // The 32-bit length is copied in host byte order, the order readValue copies it back in;
        // 16-bit lengths go low byte first, so 300 is stored as 252, 0x2C, 0x01.
        const quint32 l = quint32(length);
        std::memcpy(p, &l, 4);
        p += 4;
    }
    if (length)
        std::memcpy(p, data, length);
    return p + length;
}

// Reads the header at p: sets data/size of the value (data null for NULL) and
// returns the start of the next column.
inline const unsigned char *readValue(const unsigned char *p, TMySQLValueView &v)
{
    const unsigned char h = *p++;
    if (h == NullMark) {
        v = {};
        return p;
    }
    size_t length = h;
    if (h == Len16) {
        length = size_t(p[0]) | (size_t(p[1]) << 8);
        p += 2;
    } else if (h == Len32) {
        quint32 l;
        std::memcpy(&l, p, 4);
        length = l;
        p += 4;
    }
    v.data = reinterpret_cast<const char *>(p);
    v.size = quint32(length);
    return p + length;
}

inline const unsigned char *skipValue(const unsigned char *p)
{
    TMySQLValueView v;
    return readValue(p, v);
}

} // namespace

void MySQLRowStore::reset(int columnCount)
{
    clear();
    m_columns = columnCount;
}

void MySQLRowStore::clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_blocks.clear();
    m_blockSizes.clear();
    m_free = nullptr;
    m_left = 0;
}

unsigned char *MySQLRowStore::reserve(size_t bytes)
{
    if (bytes > m_left) {
        // A row larger than a quarter block gets a block of its own, so that
        // big values do not waste the rest of a shared block.
        if (bytes > BlockSize / 4) {
            // The private block is sized exactly, and m_free and m_left are left alone, so smaller
            // rows keep filling the current shared block.
            m_blocks.emplace_back(new unsigned char[bytes]);
            m_blockSizes.push_back(bytes);
            return m_blocks.back().get();
        }
        // A new shared block replaces the current one; whatever was left in the old block is never
        // used.
        m_blocks.emplace_back(new unsigned char[BlockSize]);
        m_blockSizes.push_back(BlockSize);
        m_free = m_blocks.back().get();
        m_left = BlockSize;
    }
    unsigned char *p = m_free;
    m_free += bytes;
    m_left -= bytes;
    return p;
}

void MySQLRowStore::appendLibraryRow(const char *const *values, const unsigned long *lengths)
{
    // A stack copy of the effective lengths keeps this a two-pass loop without
    // any allocation for ordinary column counts.
    constexpr int Small = 64;
    size_t lengthsSmall[Small];
    std::vector<size_t> lengthsBig;
    size_t *len = lengthsSmall;
    if (m_columns > Small) {
        lengthsBig.resize(size_t(m_columns));
        len = lengthsBig.data();
    }
    size_t total = 0;
    for (int c = 0; c < m_columns; ++c) {
        // A NULL costs only its one header byte: for "abc", NULL and a 300-byte value, the total
        // is 4 + 1 + 303 = 308 bytes.
        if (!values[c]) {
            len[c] = 0;
            total += 1;
            continue;
        }
        // Without a lengths array, each value is taken up to its first NUL byte.
        const size_t l = lengths ? lengths[c] : std::strlen(values[c]);
        len[c] = l;
        total += headerSize(l) + l;
    }
    // With no columns the total is zero; one byte is still reserved so the row gets its own
    // address.
    unsigned char *start = reserve(total ? total : 1);
    unsigned char *p = start;
    for (int c = 0; c < m_columns; ++c) {
        if (!values[c])
            *p++ = NullMark;
        else
            p = putValue(p, values[c], len[c]);
    }
    m_rows.push_back(start);
}

const unsigned char *MySQLRowStore::encode(const TMySQLRowValues &values)
{
    size_t total = 0;
    for (int c = 0; c < m_columns; ++c) {
        // Columns past the end of values are written as NULL; extra entries in values are ignored.
        const auto &v = size_t(c) < values.size() ? values[size_t(c)] : std::nullopt;
        total += v ? headerSize(size_t(v->size())) + size_t(v->size()) : 1;
    }
    unsigned char *start = reserve(total ? total : 1);
    unsigned char *p = start;
    for (int c = 0; c < m_columns; ++c) {
        const auto &v = size_t(c) < values.size() ? values[size_t(c)] : std::nullopt;
        if (!v)
            *p++ = NullMark;
        else
            p = putValue(p, v->constData(), size_t(v->size()));
    }
    return start;
}

void MySQLRowStore::insert(qint64 index, const TMySQLRowValues &values)
{
    const unsigned char *row = encode(values);
    m_rows.insert(m_rows.begin() + index, row);
}

void MySQLRowStore::replace(qint64 index, const TMySQLRowValues &values)
{
    // Only the pointer changes; the old encoding stays in its block until clear.
    m_rows[size_t(index)] = encode(values);
}

void MySQLRowStore::remove(qint64 index)
{
    m_rows.erase(m_rows.begin() + index);
}

TMySQLValueView MySQLRowStore::value(qint64 index, int column) const
{
    const unsigned char *p = m_rows[size_t(index)];
    // Columns have no offsets, so reaching column c walks the c headers before it, and the cost
    // grows with the column index.
    for (int c = 0; c < column; ++c)
        p = skipValue(p);
    TMySQLValueView v;
    readValue(p, v);
    return v;
}

qint64 MySQLRowStore::allocatedBytes() const
{
    // Counts the row list's capacity and full block sizes, unused and abandoned bytes included.
    qint64 n = qint64(m_rows.capacity() * sizeof(void *));
    for (size_t s : m_blockSizes)
        n += qint64(s);
    return n;
}

void MySQLRowStore::appendFrom(MySQLRowStore &&other)
{
    // An empty store takes over other's vectors and current block by swapping, keeping its own
    // column count; other.clear() then frees only the empty vectors it got back.
    if (m_rows.empty() && m_blocks.empty()) {
        const int columns = m_columns;
        std::swap(m_rows, other.m_rows);
        std::swap(m_blocks, other.m_blocks);
        std::swap(m_blockSizes, other.m_blockSizes);
        std::swap(m_free, other.m_free);
        std::swap(m_left, other.m_left);
        m_columns = columns;
        other.clear();
        return;
    }
    // Rows point into their blocks, which move without being copied; this
    // store keeps filling its own current block.
    m_rows.insert(m_rows.end(), other.m_rows.begin(), other.m_rows.end());
    // Each block's ownership moves over, so the row pointers copied above stay valid; other's
    // unused space in its current block is not reused.
    for (auto &block : other.m_blocks)
        m_blocks.push_back(std::move(block));
    m_blockSizes.insert(m_blockSizes.end(), other.m_blockSizes.begin(), other.m_blockSizes.end());
    other.clear();
}
