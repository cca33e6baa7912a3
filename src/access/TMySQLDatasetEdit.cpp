// Editing of TMySQLDatasetBase: new records, the non-key change test, post,
// delete, cancel, and the conversions between field values and the value
// texts the server reads and writes.

#include "access/MySQLStrUtils.h"
#include "access/TMySQLDatasetBase.h"
#include "access/TMySQLFields.h"
#include "access/TMySQLServer.h"

#include <QRegularExpression>

namespace {

TMySQLRowValues toRowValues(const std::vector<StoredValue> &values)
{
    TMySQLRowValues out(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        if (!values[i].isNull)
            out[i] = values[i].bytes;
    return out;
}

bool allBlank(const FieldData &d)
{
    for (qsizetype i = 0; i < d.size; ++i)
        if (static_cast<unsigned char>(d.data[i]) > ' ')
            return false;
    return true;
}

QString trimmedText(const FieldData &d)
{
    qsizetype b = 0, e = d.size;
    while (b < e && static_cast<unsigned char>(d.data[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(d.data[e - 1]) <= ' ')
        --e;
    return QString::fromUtf8(d.data + b, e - b);
}

[[noreturn]] void notAnInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// The decimal text of an integer value (BIGINT UNSIGNED beyond the signed
// range included); raises for a value that is no integer.
QString integerOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (ok)
            return QString::number(v);
        const quint64 u = text.toULongLong(&ok);
        if (!ok)
            notAnInteger(text);
        return QString::number(u);
    }
    if (value.typeId() == QMetaType::ULongLong)
        return QString::number(value.toULongLong());
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    if (!ok)
        notAnInteger(value.toString());
    return QString::number(v);
}

double floatOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return StrToFloatDot(value.toString());
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
    return v;
}

TTimeStamp timeStampOf(const QVariant &value, TFieldType type)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return TTimeStamp::FromDate(value.toDate());
    case QMetaType::QTime: {
        TTimeStamp t;
        t.Time = value.toTime().msecsSinceStartOfDay();
        return t;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return TTimeStamp::FromDate(dt.date(), dt.time());
    }
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    TTimeStamp t;
    if (type == ftTime) {
        t = ParseTime(text);
        if (text.isEmpty() || (t.Time == 0 && !text.startsWith(QLatin1Char('0'))))
            throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
        return t;
    }
    t = text.contains(QLatin1Char(' ')) ? ParseDateTime(text) : ParseDate(text);
    if (!t.HasDate())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return t;
}

} // namespace

// ---------------------------------------------------------------- reading values

QVariant TMySQLDatasetBase::ValueFromData(const TField &field, const FieldData &data) const
{
    if (data.isNull)
        return {};
    const TFieldType type = field.DataType();
    if (type == ftBlob)
        return QByteArray(data.data, data.size);
    if (type == ftMemo)
        return data.text();
    // A text of blanks is not null but reads as empty.
    if (allBlank(data))
        return type == ftString ? QVariant(QString(QLatin1String(""))) : QVariant();
    const int column = field.FieldNo() - 1;
    switch (type) {
    case ftString:
        return data.text();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
        const QString t = trimmedText(data);
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok)
            notAnInteger(t);
        return v;
    }
    case ftLargeint: {
        const QString t = trimmedText(data);
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (ok)
            return v;
        // BIGINT UNSIGNED beyond the signed range keeps its digits.
        const quint64 u = t.toULongLong(&ok);
        if (!ok)
            notAnInteger(t);
        return QVariant::fromValue(u);
    }
    case ftFloat:
    case ftCurrency:
        return StrToFloatDot(trimmedText(data));
    case ftDate:
        return ParseDate(trimmedText(data)).ToDate();
    case ftTime:
        return ParseTime(trimmedText(data)).ToTime();
    case ftDateTime: {
        const bool timestamp =
            column >= 0 && size_t(column) < m_infos.size() && m_infos[size_t(column)].isTimestamp();
        const TTimeStamp t = timestamp ? ParseTimestamp(trimmedText(data)) : ParseDateTime(trimmedText(data));
        if (!t.HasDate())
            return QDateTime();
        return QDateTime(t.ToDate(), t.ToTime(), Qt::UTC);
    }
    default:
        // Variant and unmapped types (BIT, JSON on MySQL, spatial types): the text.
        return data.text();
    }
}

// ---------------------------------------------------------------- writing values

StoredValue TMySQLDatasetBase::DataFromValue(const TField &field, const QVariant &value) const
{
    if (!value.isValid())
        return StoredValue::null();
    const int column = field.FieldNo() - 1;
    switch (field.DataType()) {
    case ftString: {
        QString s = value.toString();
        if (field.Size() > 0 && s.size() > field.Size())
            s.truncate(field.Size());
        return StoredValue::of(s.toUtf8());
    }
    case ftMemo:
        return StoredValue::of(value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                       : value.toString().toUtf8());
    case ftBlob:
        return StoredValue::of(value.toByteArray());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return StoredValue::of(integerOf(value).toUtf8());
    case ftFloat:
    case ftCurrency:
        return StoredValue::of(FloatToStrDot(floatOf(value)).toUtf8());
    case ftBoolean:
        return StoredValue::of(value.toBool() ? QByteArray("1") : QByteArray("0"));
    case ftDate:
        return StoredValue::of(FormatDate(timeStampOf(value, ftDate)).toUtf8());
    case ftTime:
        return StoredValue::of(FormatTime(timeStampOf(value, ftTime)).toUtf8());
    case ftDateTime: {
        const bool timestamp =
            column >= 0 && size_t(column) < m_infos.size() && m_infos[size_t(column)].isTimestamp();
        return StoredValue::of(FormatDateTime(timeStampOf(value, ftDateTime), timestamp).toUtf8());
    }
    default:
        return StoredValue::of(value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                       : value.toString().toUtf8());
    }
}

bool TMySQLDatasetBase::InternalSetFieldValue(TField &field, const QVariant &value)
{
    const int column = columnOfField(field);
    if (column < 0 || size_t(column) >= Buffer().size())
        return false;
    StoredValue stored;
    try {
        stored = DataFromValue(field, value);
    } catch (const EConvertError &) {
        throw EAbort();
    } catch (const EDatabaseError &) {
        throw EAbort();
    }
    SetBufferValue(column, std::move(stored));
    return true;
}

// ---------------------------------------------------------------- new records

void TMySQLDatasetBase::InternalInitRecord()
{
    std::vector<StoredValue> &buffer = Buffer();
    for (size_t c = 0; c < m_infos.size() && c < buffer.size(); ++c) {
        const TFieldInfo &d = m_infos[c];
        buffer[c] = StoredValue::null();
        SetColumnModified(int(c), false);
        if (d.isByteColumn(m_rawData))
            continue;
        if (d.defaultValue.isEmpty()) {
            buffer[c] = StoredValue::of(QByteArray(""));
        } else {
            buffer[c] = StoredValue::of(d.defaultValue.toUtf8());
            SetColumnModified(int(c), true);
        }
    }
}

// Whether a column name is one of the key columns: the primary key columns
// (kept as names, so one with "," in it stays whole) and the names of
// FieldName.
bool TMySQLDatasetBase::isKeyName(const QString &name) const
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    if (PrimaryKeyNames().contains(name, Qt::CaseInsensitive))
        return true;
    for (const QString &k : m_fieldName.split(separators, Qt::SkipEmptyParts))
        if (k.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TMySQLDatasetBase::InternalInsert()
{
    for (size_t c = 0; c < m_infos.size(); ++c)
        if (isKeyName(m_infos[c].name))
            SetColumnModified(int(c), true);
}

bool TMySQLDatasetBase::nonKeyChanged() const
{
    for (size_t c = 0; c < m_infos.size(); ++c)
        if (ColumnModified(int(c)) && !isKeyName(m_infos[c].name))
            return true;
    return false;
}

void TMySQLDatasetBase::markAllModified()
{
    for (size_t c = 0; c < m_infos.size(); ++c)
        SetColumnModified(int(c), true);
}

// ---------------------------------------------------------------- post, delete, cancel

void TMySQLDatasetBase::InternalPost()
{
    if (State() == dsEdit) {
        if (!nonKeyChanged())
            markAllModified();
        const bool sent = executeTemplate(m_sqlUpdate, RowCheck::Update);
        const qint64 row = CurrentRow();
        if (m_resultType == rtIncremental && sent) {
            reexecuteQuery();
        } else if (row >= 0 && row < m_store.count()) {
            m_store.replace(row, toRowValues(Buffer()));
            NotifyRowChanged(row);
        }
    } else if (State() == dsInsert) {
        addRecord();
    }
    ClearColumnModified();
}

void TMySQLDatasetBase::addRecord()
{
    if (!nonKeyChanged())
        markAllModified();
    if (!executeTemplate(m_sqlInsert, RowCheck::None))
        return;
    if (m_resultType == rtIncremental) {
        reexecuteQuery();
        return;
    }
    const std::vector<StoredValue> &buffer = Buffer();
    TMySQLRowValues record(m_infos.size());
    for (size_t c = 0; c < m_infos.size() && c < buffer.size(); ++c) {
        const TFieldInfo &d = m_infos[c];
        const bool hasValue = !buffer[c].isNull && !(d.isByteColumn(m_rawData) && buffer[c].bytes.isEmpty());
        if (!hasValue || !ColumnModified(int(c)))
            continue;
        if (d.hasFlag(TFieldInfo::AutoIncrementFlag)) {
            // The id the server gave; unknown while the statement waits in the queue.
            if (!m_cachedUpdates)
                record[c] = m_insertId.toUtf8();
        } else {
            record[c] = buffer[c].bytes;
        }
        SetColumnModified(int(c), false);
    }
    qint64 at = InsertTargetRow();
    if (at < 0 || at > m_store.count())
        at = at < 0 ? 0 : m_store.count();
    m_store.insert(at, record);
    SetCurrentRow(at);
    NotifyRowsInserted(at, 1);
}

void TMySQLDatasetBase::InternalDelete()
{
    const qint64 row = CurrentRow();
    if (!executeTemplate(m_sqlDelete, RowCheck::Delete))
        return;
    if (m_resultType == rtIncremental) {
        reexecuteQuery();
        return;
    }
    if (row >= 0 && row < m_store.count()) {
        m_store.remove(row);
        NotifyRowsRemoved(row, 1);
    }
}

void TMySQLDatasetBase::InternalCancel()
{
    // The stored rows change only when a post succeeds, so an edit leaves
    // nothing to restore here; the base drops the buffer and the old values.
    ClearColumnModified();
}

std::unique_ptr<TBlobStream> TMySQLDatasetBase::CreateBlobStream(TField *field, TBlobStreamMode mode)
{
    return std::make_unique<TMySQLBlobStream>(field, mode);
}
