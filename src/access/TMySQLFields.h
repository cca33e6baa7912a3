#pragma once

#include "dataset/TBlobStream.h"
#include "dataset/TField.h"

#include <QStringList>

class TMySQLDatasetBase;

// The string field of a TMySQLDatasetBase: knows whether its column is an
// ENUM or SET and offers the column's allowed values (read from the server
// when the record set reads AllFieldValues). Accepts any size.
class TMySQLStringField : public TStringField
{
public:
    explicit TMySQLStringField(int size = 20) : TStringField(size) {}

    // stSet / stEnum / stNormal from the field's column; the stored value
    // for a field without column.
    TStringTypes StringType() const;
    void SetStringType(TStringTypes value) { m_stringType = value; }
    // The allowed values of an ENUM or SET column (kept when the column has none).
    QStringList StringValues() const;
    void SetStringValues(const QStringList &values);

    TValueListKind ValueListKind() const override;
    QStringList ValueList() const override { return StringValues(); }

    // Items of a comma text with double-quoted values ("a","b,c" gives a and b,c).
    static QStringList SplitQuotedCommaText(const QString &text);

private:
    const TMySQLDatasetBase *MySQLDataSet() const;
    mutable TStringTypes m_stringType = stNormal;
    mutable QStringList m_stringValues;
};

// The large-integer field of a TMySQLDatasetBase: BIGINT UNSIGNED values
// beyond the signed 64-bit range keep their digits.
class TMySQLLargeintField : public TLargeintField
{
public:
    QString TextOfValue(const QVariant &value) const override;
};

// A byte stream over a blob or memo field of the active record of a
// TMySQLDatasetBase. Reads see the current value; writes go straight into the
// edit buffer (marking the column modified). Without an active record the
// stream is closed and reads and writes nothing.
class TMySQLBlobStream : public TBlobStream
{
public:
    // Writing modes raise "Field is readonly" / "Dataset not in edit or
    // insert mode"; bmWrite empties the value at once.
    TMySQLBlobStream(TField *field, TBlobStreamMode mode);
    // When written: sets the blob field's Modified flag and sends the
    // field-change notification.
    ~TMySQLBlobStream() override;

    qint64 Read(char *buffer, qint64 count) override;
    qint64 Write(const char *buffer, qint64 count) override;
    // Seeking is the base's, which keeps the position at 0 or beyond.
    qint64 Size() const override;
    void Flush() override {}

private:
    QByteArray currentBytes() const;
    TMySQLDatasetBase *m_dataSet;
    bool m_opened = false;
    bool m_wroteBytes = false;
};
