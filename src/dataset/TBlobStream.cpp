/*
 * Default blob stream: the constructor checks the field and state, then loads the field's bytes
 * into a private buffer, or for bmWrite starts empty. Read, Write and Seek touch only that buffer
 * and one position. Flush, which the destructor also runs, stores the whole buffer through
 * SetAsBytes after a write. The Bare constructor turns Flush and the destructor into no-ops.
 */
#include "dataset/TBlobStream.h"

#include "dataset/DatabaseError.h"
#include "dataset/TDataSet.h"

#include <cstring>

TBlobStream::TBlobStream(TField *field, TBlobStreamMode mode) : m_field(field), m_mode(mode)
{
    TDataSet *ds = field ? field->DataSet() : nullptr;
    if (!ds)
        throw EDatabaseError(QStringLiteral("Field has no dataset"));
    if (mode != bmRead) {
        if (field->ReadOnly())
            throw EDatabaseError(QStringLiteral("Field is readonly"));
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    if (mode == bmWrite) {
        m_written = true;
        // Marking the empty buffer as written and flushing clears the stored value at once, even
        // if nothing is written later.
        Flush();
    } else {
        m_bytes = field->AsBytes();
    }
}

TBlobStream::TBlobStream(TField *field, TBlobStreamMode mode, Bare)
    : m_field(field), m_mode(mode), m_default(false)
{}

TBlobStream::~TBlobStream()
{
    if (!m_default)
        return;
    try {
        Flush();
    } catch (...) {
        // A destructor must not throw; Flush explicitly to see the error.
    }
}

qint64 TBlobStream::Read(char *buffer, qint64 count)
{
    // A position past the end, which Seek allows, reads nothing: with size 10 and position 12 the
    // result is 0.
    const qint64 n = qBound<qint64>(0, count, Size() - m_position);
    if (n > 0)
        std::memcpy(buffer, m_bytes.constData() + m_position, size_t(n));
    m_position += n;
    return n;
}

qint64 TBlobStream::Write(const char *buffer, qint64 count)
{
    if (m_mode == bmRead || count <= 0)
        return 0;
    // Writing past the end pads the gap with zeros: size 4, position 6 and count 2 grow the buffer
    // to 8.
    if (m_bytes.size() < m_position + count)
        m_bytes.resize(m_position + count, '\0');
    std::memcpy(m_bytes.data() + m_position, buffer, size_t(count));
    m_position += count;
    m_written = true;
    return count;
}

qint64 TBlobStream::Seek(qint64 offset, TSeekOrigin origin)
{
    switch (origin) {
    case soBeginning:
        m_position = offset;
        break;
    case soCurrent:
        m_position += offset;
        break;
    case soEnd:
        m_position = Size() + offset;
        break;
    }
    if (m_position < 0)
        m_position = 0;
    return m_position;
}

qint64 TBlobStream::Size() const
{
    return m_bytes.size();
}

QByteArray TBlobStream::ReadAll()
{
    QByteArray out(Size() - qMin(m_position, Size()), Qt::Uninitialized);
    out.resize(Read(out.data(), out.size()));
    return out;
}

void TBlobStream::Flush()
{
    if (!m_default || !m_written)
        return;
    m_written = false;
    m_field->SetAsBytes(m_bytes);
    if (auto *blob = dynamic_cast<TBlobField *>(m_field))
        blob->SetModified(true);
}
