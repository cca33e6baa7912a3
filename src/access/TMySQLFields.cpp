/*
 * Gives the string, large-integer and blob fields of a TMySQLDatasetBase their behaviour for that
 * record set. The string field looks up its column's TFieldInfo on each call to learn whether it
 * is an ENUM or SET column and what values it allows, and keeps the last answer in mutable members
 * for use when there is no column. The blob stream works directly on the active record's buffer:
 * each Write copies the whole current value, patches it and stores it back with SetBufferValue,
 * and the destructor announces the change once.
 */
#include "access/TMySQLFields.h"

#include "access/TMySQLDatasetBase.h"

#include <QDebug>

// ---------------------------------------------------------------- TMySQLStringField

const TMySQLDatasetBase *TMySQLStringField::MySQLDataSet() const
{
    // Null when the field belongs to another kind of record set; the callers then return the
    // stored values.
    return dynamic_cast<const TMySQLDatasetBase *>(DataSet());
}

TStringTypes TMySQLStringField::StringType() const
{
    const TMySQLDatasetBase *ds = MySQLDataSet();
    // FieldNo is one-based, so field 1 reads column 0; a number of 0 or below, or one past
    // FieldInfoCount, skips the lookup and returns the stored type.
    const int column = FieldNo() - 1;
    if (ds && column >= 0 && column < ds->FieldInfoCount()) {
        switch (ds->FieldInfo(column).fieldType) {
        case TFieldInfo::SetType:
            // Overwritten on every call that finds a column, so a type set with SetStringType
            // lasts only while no column is found.
            m_stringType = stSet;
            break;
        case TFieldInfo::EnumType:
            m_stringType = stEnum;
            break;
        default:
            m_stringType = stNormal;
            break;
        }
    }
    return m_stringType;
}

QStringList TMySQLStringField::StringValues() const
{
    const TMySQLDatasetBase *ds = MySQLDataSet();
    const int column = FieldNo() - 1;
    if (ds && column >= 0 && column < ds->FieldInfoCount()) {
        const QString &list = ds->FieldInfo(column).valueList;
        // An empty list keeps the previous values, so values set with SetStringValues survive for
        // a column that has none.
        if (!list.isEmpty())
            m_stringValues = SplitQuotedCommaText(list);
    }
    return m_stringValues;
}

void TMySQLStringField::SetStringValues(const QStringList &values)
{
    if (values.join(QLatin1Char('\n')) != m_stringValues.join(QLatin1Char('\n')))
        m_stringValues = values;
}

TValueListKind TMySQLStringField::ValueListKind() const
{
    switch (StringType()) {
    case stEnum:
        return vlEnum;
    case stSet:
        return vlSet;
    default:
        return vlNone;
    }
}

// Quoted items may hold commas and doubled quotes: the text "a""b",c gives a"b and c; ",a" gives
// an empty item and a; "a," gives only a, because a trailing comma ends the loop; an empty text
// gives an empty list.
QStringList TMySQLStringField::SplitQuotedCommaText(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Characters between a closing quote and the next comma are dropped, so "a"x,b gives a
            // and b.
            while (i < n && text[i] != QLatin1Char(','))
                ++i;
        } else {
            while (i < n && text[i] != QLatin1Char(','))
                item += text[i++];
        }
        items << item;
        if (i < n && text[i] == QLatin1Char(','))
            ++i;
    }
    return items;
}

// ---------------------------------------------------------------- TMySQLLargeintField

QString TMySQLLargeintField::TextOfValue(const QVariant &value) const
{
    // An unsigned 64-bit value is printed from its unsigned form, so 18446744073709551615 keeps
    // its digits; every other type goes to the base.
    if (value.typeId() == QMetaType::ULongLong)
        return QString::number(value.toULongLong());
    return TLargeintField::TextOfValue(value);
}

// ---------------------------------------------------------------- TMySQLBlobStream

TMySQLBlobStream::TMySQLBlobStream(TField *field, TBlobStreamMode mode)
    : TBlobStream(field, mode),
      m_dataSet(field ? dynamic_cast<TMySQLDatasetBase *>(field->DataSet()) : nullptr)
{
    // m_opened stays false here, which makes Read, Write and Size return nothing.
    if (!m_dataSet || m_dataSet->ActiveRecord() == TMySQLDatasetBase::ActiveSource::None)
        return;
    if (mode != bmRead) {
        if (field->ReadOnly())
            throw EDatabaseError(QStringLiteral("Field is readonly"));
        m_dataSet->CheckEditing();
    }
    m_opened = true;
    if (mode == bmWrite) {
        // Stores an empty, non-null value, so the writes start from nothing and the destructor
        // reports a change even if nothing is written.
        m_dataSet->SetBufferValue(field->FieldNo() - 1, StoredValue::of(QByteArray()));
        m_wroteBytes = true;
    }
}

TMySQLBlobStream::~TMySQLBlobStream()
{
    if (!m_opened || !m_wroteBytes || !m_dataSet)
        return;
    if (auto *blob = dynamic_cast<TBlobField *>(m_field))
        blob->SetModified(true);
    // Errors from the listeners are only logged, because a destructor must not throw.
    try {
        TDataEventInfo info;
        info.field = m_field;
        m_dataSet->DataEvent(deFieldChange, info);
        if (m_field->OnChange)
            m_field->OnChange(m_field);
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
    }
}

QByteArray TMySQLBlobStream::currentBytes() const
{
    if (!m_opened)
        return {};
    // Each Read or Size copies the whole current value anew.
    const FieldData d = m_dataSet->ActiveFieldData(*m_field);
    return d.isNull ? QByteArray() : QByteArray(d.data, d.size);
}

qint64 TMySQLBlobStream::Read(char *buffer, qint64 count)
{
    if (!m_opened || count <= 0)
        return 0;
    const QByteArray bytes = currentBytes();
    // Clamped to what is left: with 10 bytes, position 8 and count 5, only 2 bytes are read; a
    // position at or past the end reads 0.
    count = qMin(count, qint64(bytes.size()) - m_position);
    if (count <= 0)
        return 0;
    memcpy(buffer, bytes.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}

qint64 TMySQLBlobStream::Write(const char *buffer, qint64 count)
{
    if (!m_opened || m_mode == bmRead || count <= 0)
        return 0;
    QByteArray bytes = currentBytes();
    // Writing past the end fills the gap with zero bytes: with 4 bytes, position 6 and count 2,
    // the value grows to 8 and bytes 4 and 5 are zero.
    if (bytes.size() < m_position + count)
        bytes.resize(m_position + count, '\0');
    memcpy(bytes.data() + m_position, buffer, size_t(count));
    m_dataSet->SetBufferValue(m_field->FieldNo() - 1, StoredValue::of(bytes));
    m_position += count;
    m_wroteBytes = true;
    return count;
}

qint64 TMySQLBlobStream::Size() const
{
    return currentBytes().size();
}
