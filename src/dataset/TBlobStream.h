#pragma once

#include "dataset/DataSetTypes.h"

#include <QByteArray>

// A byte stream over the value of a blob or memo field of the active record.
// The default implementation reads the field's stored bytes once and, when
// it was written, stores the whole value back through the field on
// destruction (or Flush) and sets the field's Modified flag. Record sets
// with their own rules derive from it and override the virtuals.
class TBlobStream
{
public:
    enum TSeekOrigin { soBeginning, soCurrent, soEnd };

    // Writing modes raise EDatabaseError "Field is readonly" for a read-only
    // field and "Dataset not in edit or insert mode" outside edit/insert;
    // bmWrite empties the value at once.
    TBlobStream(TField *field, TBlobStreamMode mode);
    virtual ~TBlobStream();
    TBlobStream(const TBlobStream &) = delete;
    TBlobStream &operator=(const TBlobStream &) = delete;

    virtual qint64 Read(char *buffer, qint64 count);
    virtual qint64 Write(const char *buffer, qint64 count);
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin);
    virtual qint64 Size() const;
    qint64 Position() const { return m_position; }

    QByteArray ReadAll();
    qint64 Write(const QByteArray &bytes) { return Write(bytes.constData(), bytes.size()); }
    // Default stream: stores the written value now (also done on destruction).
    virtual void Flush();

    TField *Field() const { return m_field; }
    TBlobStreamMode Mode() const { return m_mode; }

protected:
    // For subclasses that implement every virtual themselves: no checks,
    // nothing read, nothing stored back.
    struct Bare
    {
    };
    TBlobStream(TField *field, TBlobStreamMode mode, Bare);

    TField *m_field;
    TBlobStreamMode m_mode;
    qint64 m_position = 0;
    bool m_written = false;

private:
    bool m_default = true;
    QByteArray m_bytes;
};
