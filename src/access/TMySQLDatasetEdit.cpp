// Editing of TMySQLDatasetBase: new records, the non-key change test, post,
// delete, cancel, and the conversions between field values and the value
// texts the server reads and writes.

#include "access/MySQLStrUtils.h"
#include "access/ServerValueText.h"
#include "access/TMySQLDatasetBase.h"
#include "access/TMySQLFields.h"
#include "access/TMySQLServer.h"

#include "dataset/ValueConvert.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

using ValueConvert::BytesOfText;
using ValueConvert::BytesText;
using ValueConvert::FloatTextExact;
using ValueConvert::LeftCodePoints;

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

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

[[noreturn]] void notAnInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// The decimal text of an integer value (BIGINT UNSIGNED beyond the signed
// range included); a text is kept as written once it is an integer.
QString integerOf(const QVariant &value)
{
    if (isText(value))
        return ServerValueText::Integer(value.toString());
    if (value.typeId() == QMetaType::ULongLong)
        return QString::number(value.toULongLong());
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (d != std::floor(d) || !std::isfinite(d))
            notAnInteger(FloatTextExact(d));
    }
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    if (!ok)
        notAnInteger(value.toString());
    return QString::number(v);
}

// A typed number as text; a text is kept as written once it is a number.
QString numberOf(const QVariant &value)
{
    if (isText(value))
        return ServerValueText::Number(value.toString());
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return QString::number(value.toLongLong());
    if (value.typeId() == QMetaType::ULongLong)
        return QString::number(value.toULongLong());
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value.toString()));
    return FloatTextExact(v);
}

// Fractional seconds as the column shows them: `decimals` digits, none for 0.
QString fractionOf(const QTime &time, int decimals)
{
    if (decimals <= 0)
        return {};
    QString digits = QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
    digits = digits.leftJustified(decimals, QLatin1Char('0'));
    return QLatin1Char('.') + digits.left(decimals);
}

QString timeOf(const QTime &t, int decimals)
{
    return t.toString(QStringLiteral("hh:mm:ss")) + fractionOf(t, decimals);
}

// The fraction digits of a server time text ("12:30:00.125000" gives
// milliseconds 125 and whether the digits beyond them are all zero).
bool exactMilliseconds(const QString &fractionDigits, int *ms)
{
    QString d = fractionDigits.leftJustified(3, QLatin1Char('0'));
    for (qsizetype i = 3; i < d.size(); ++i)
        if (d[i] != QLatin1Char('0'))
            return false;
    *ms = d.left(3).toInt();
    return true;
}

// A server TIME text as QTime when a time of day holds it exactly.
std::optional<QTime> timeOfDay(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]+))?$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int ms = 0;
    if (!exactMilliseconds(m.captured(4), &ms))
        return std::nullopt;
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

} // namespace

const TFieldInfo *TMySQLDatasetBase::infoOf(const TField &field) const
{
    const int column = field.FieldNo() - 1;
    return column >= 0 && size_t(column) < m_infos.size() ? &m_infos[size_t(column)] : nullptr;
}

// ---------------------------------------------------------------- reading values

bool TMySQLDatasetBase::IsDataNull(const TField &field, const FieldData &data) const
{
    Q_UNUSED(field);
    return data.isNull;
}

QString TMySQLDatasetBase::TextFromData(const TField &field, const FieldData &data) const
{
    if (data.isNull)
        return {};
    const TFieldInfo *info = infoOf(field);
    switch (field.DataType()) {
    case ftBytes:
        return info && info->isBit() ? ServerValueText::BitText(data.bytes()) : BytesText(data.bytes());
    case ftBlob:
    case ftBoolean:
        return TDataSet::TextFromData(field, data);
    case ftDateTime:
        // The compact TIMESTAMP of servers before 4.1 reads as a date and time.
        if (info && info->isTimestamp() && !data.bytes().contains('-'))
            return TDataSet::TextFromData(field, data);
        return data.text();
    case ftString:
        // Blanks only: not null, but read as the empty text.
        return allBlank(data) ? QString(QLatin1String("")) : data.text();
    default:
        return data.text();
    }
}

QVariant TMySQLDatasetBase::ValueFromData(const TField &field, const FieldData &data) const
{
    if (data.isNull)
        return {};
    const TFieldType type = field.DataType();
    if (type == ftBlob || type == ftBytes)
        return QByteArray(data.data, data.size);
    if (type == ftMemo)
        return data.text();
    // A text of blanks is not null but reads as empty.
    if (allBlank(data))
        return type == ftString ? QVariant(QString(QLatin1String(""))) : QVariant();
    const TFieldInfo *info = infoOf(field);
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
    case ftDecimal:
        return trimmedText(data);
    case ftDate:
        // A zero date has no QDate: it reads as 0001-01-01 here, while its
        // text (TextFromData) stays the server's.
        return ParseDate(trimmedText(data)).ToDate();
    case ftTime: {
        // Beyond a day, negative, or finer than milliseconds: the text.
        const QString t = trimmedText(data);
        if (const auto time = timeOfDay(t))
            return *time;
        return t;
    }
    case ftDateTime: {
        const QString t = trimmedText(data);
        const bool compact = info && info->isTimestamp() && !t.contains(QLatin1Char('-'));
        const TTimeStamp ts = compact ? ParseTimestamp(t) : ParseDateTime(t);
        if (!ts.HasDate())
            return QDateTime();
        QTime time = ts.ToTime();
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        if (!compact && blank >= 0)
            if (const auto exact = timeOfDay(t.mid(blank + 1)))
                time = *exact; // with its milliseconds
        return QDateTime(ts.ToDate(), time, Qt::UTC);
    }
    default:
        // Variant and unmapped types (JSON on MySQL, ...): the text.
        return data.text();
    }
}

// ---------------------------------------------------------------- writing values

StoredValue TMySQLDatasetBase::DataFromValue(const TField &field, const QVariant &value) const
{
    if (!value.isValid())
        return StoredValue::null();
    const TFieldInfo *info = infoOf(field);
    const int decimals = info ? int(qMin(info->decimals, 6u)) : 0;
    const bool temporalText = isText(value);
    switch (field.DataType()) {
    case ftString:
        // Cut by characters, never inside a surrogate pair.
        return StoredValue::of(LeftCodePoints(value.toString(), field.Size()).toUtf8());
    case ftMemo:
        return StoredValue::of(value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                       : value.toString().toUtf8());
    case ftBlob:
        return StoredValue::of(value.toByteArray());
    case ftBytes: {
        if (info && info->isBit())
            return StoredValue::of(value.typeId() == QMetaType::QByteArray
                                       ? value.toByteArray()
                                       : ServerValueText::BitBytes(value.toString(), int(info->length)));
        const QByteArray bytes =
            value.typeId() == QMetaType::QByteArray ? value.toByteArray() : BytesOfText(value.toString());
        if (field.Size() > 0 && bytes.size() > field.Size())
            throw EConvertError(QStringLiteral("'%1' is longer than the column's %2 bytes")
                                    .arg(BytesText(bytes))
                                    .arg(field.Size()));
        return StoredValue::of(bytes);
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return StoredValue::of(integerOf(value).toUtf8());
    case ftFloat:
    case ftCurrency:
    case ftDecimal:
        return StoredValue::of(numberOf(value).toUtf8());
    case ftBoolean:
        return StoredValue::of(value.toBool() ? QByteArray("1") : QByteArray("0"));
    case ftDate:
        if (temporalText)
            return StoredValue::of(ServerValueText::Date(value.toString()).toUtf8());
        if (value.typeId() == QMetaType::QDateTime)
            return StoredValue::of(FormatDate(TTimeStamp::FromDate(value.toDateTime().date())).toUtf8());
        return StoredValue::of(FormatDate(TTimeStamp::FromDate(value.toDate())).toUtf8());
    case ftTime:
        if (temporalText)
            return StoredValue::of(ServerValueText::Time(value.toString(), decimals).toUtf8());
        if (value.typeId() == QMetaType::QDateTime)
            return StoredValue::of(timeOf(value.toDateTime().time(), decimals).toUtf8());
        return StoredValue::of(timeOf(value.toTime(), decimals).toUtf8());
    case ftDateTime: {
        if (temporalText)
            return StoredValue::of(ServerValueText::DateTime(value.toString(), decimals).toUtf8());
        QDateTime dt = value.toDateTime();
        if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        if (!dt.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(value.toString()));
        // Servers before 4.1 send and expect the compact TIMESTAMP form.
        const bool compact = info && info->isTimestamp() && m_server && m_server->IntVer() < 40100;
        if (compact)
            return StoredValue::of(FormatDateTime(TTimeStamp::FromDate(dt.date(), dt.time()), true).toUtf8());
        return StoredValue::of(
            (FormatDate(TTimeStamp::FromDate(dt.date())) + QLatin1Char(' ') + timeOf(dt.time(), decimals))
                .toUtf8());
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
    // A text equal to the value's own text is the value unchanged (a cell
    // editor closed without a change): it keeps its stored form exactly.
    const StoredValue &current = Buffer()[size_t(column)];
    if (value.typeId() == QMetaType::QString && !current.isNull &&
        TextFromData(field, current.view()) == value.toString()) {
        SetBufferValue(column, StoredValue(current));
        return true;
    }
    StoredValue stored;
    try {
        stored = DataFromValue(field, value);
    } catch (const EConvertError &e) {
        // Refused input is reported, never dropped silently.
        throw EDatabaseError(QStringLiteral("Field '%1': %2").arg(field.FieldName(), e.message()));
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
        // A column the user does not give a value stays out of the INSERT,
        // so the server applies its default (or refuses the row in strict
        // mode when there is none). The buffer shows a plain default; bytes
        // and defaults the server computes (CURRENT_TIMESTAMP, (uuid())) are
        // not known before the server stores them. Only the master's value of
        // a detail column is written without being touched: it links the row.
        if (d.isByteColumn(m_rawData) || d.isBinaryString() || d.defaultIsExpression)
            continue;
        if (d.defaultValue.isEmpty()) {
            buffer[c] = StoredValue::of(QByteArray(""));
        } else {
            buffer[c] = StoredValue::of(d.defaultValue.toUtf8());
            SetColumnModified(int(c), d.defaultIsMasterValue);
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
    // A record without a single value given is written with the first
    // column's DEFAULT, so that the statement names a column at all.
    bool anyGiven = false;
    for (size_t c = 0; c < m_infos.size() && !anyGiven; ++c)
        anyGiven = ColumnModified(int(c));
    m_insertDefaults = !anyGiven;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } const reset{m_insertDefaults};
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
        const bool given = ColumnModified(int(c));
        SetColumnModified(int(c), false);
        if (d.hasFlag(TFieldInfo::AutoIncrementFlag)) {
            // The id the server gave; unknown while the statement waits in the queue.
            if (!m_cachedUpdates)
                record[c] = m_insertId.toUtf8();
        } else if (!buffer[c].isNull && (given || !d.defaultValue.isEmpty())) {
            // A value given, or the plain default the server stored.
            record[c] = buffer[c].bytes;
        }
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
