/*
 * Implements fields by delegating every value read and write to the owning record set, so a field
 * object holds only its properties. Current-record getters read ActiveData, per-row getters read
 * DataAt, and calculated or lookup fields ask the record set for a computed value instead. All
 * typed setters funnel into SetAsVariant, which passes the value to TDataSet::SetFieldValue.
 * Stored fields get their text directly from the record set's TextFromData, while calculated
 * fields use TextOfValue. Property setters that change presentation notify the record set of a
 * layout change, and blob fields move whole values through blob streams and atomic file writes.
 */
#include "dataset/TField.h"

#include "core/AtomicFile.h"
#include "dataset/DatabaseError.h"
#include "dataset/TBlobStream.h"
#include "dataset/TDataSet.h"
#include "dataset/ValueConvert.h"

#include <QFile>

using namespace ValueConvert;

TField::TField(TFieldType type, int size) : m_dataType(type), m_size(size) {}

TField::~TField() = default;

std::unique_ptr<TField> TField::CreateForType(TFieldType type, int size)
{
    std::unique_ptr<TField> f;
    switch (type) {
    case ftString:
        f = std::make_unique<TStringField>(size);
        break;
    case ftSmallint:
        f = std::make_unique<TSmallintField>();
        break;
    case ftInteger:
        f = std::make_unique<TIntegerField>();
        break;
    case ftWord:
        f = std::make_unique<TWordField>();
        break;
    case ftBoolean:
        f = std::make_unique<TBooleanField>();
        break;
    case ftFloat:
        f = std::make_unique<TFloatField>();
        break;
    case ftCurrency:
        f = std::make_unique<TCurrencyField>();
        break;
    case ftDate:
        f = std::make_unique<TDateField>();
        break;
    case ftTime:
        f = std::make_unique<TTimeField>();
        break;
    case ftDateTime:
        f = std::make_unique<TDateTimeField>();
        break;
    case ftBlob:
        f = std::make_unique<TBlobField>(size);
        break;
    case ftMemo:
        f = std::make_unique<TMemoField>(size);
        break;
    case ftAutoInc:
        f = std::make_unique<TAutoIncField>();
        break;
    case ftLargeint:
        f = std::make_unique<TLargeintField>();
        break;
    case ftDecimal:
        f = std::make_unique<TDecimalField>();
        break;
    case ftBytes:
        f = std::make_unique<TBytesField>(size);
        break;
    case ftVariant:
    case ftUnknown:
        f = std::make_unique<TVariantField>(type, size);
        break;
    }
    // Field classes whose constructors take no size (integers, dates, ...) also receive the
    // requested size here, and a TStringField's default of 20 is replaced.
    f->SetSize(size);
    return f;
}

void TField::SetFieldName(const QString &name)
{
    // Renaming is refused only while the owning record set is open; a detached field can always be
    // renamed.
    if (m_dataSet && m_dataSet->Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_fieldName = name;
}

void TField::SetReadOnly(bool value)
{
    // An unchanged value returns early, so links hear of a layout change only when something
    // really changed.
    if (m_readOnly == value)
        return;
    m_readOnly = value;
    if (m_dataSet)
        m_dataSet->NotifyLayoutChanged();
}

int TField::Index() const
{
    if (!m_dataSet)
        return -1;
    // Linear search of the record set's field list; -1 if the field is detached or not listed
    // there.
    for (int i = 0; i < m_dataSet->FieldCount(); ++i)
        if (m_dataSet->Fields(i) == this)
            return i;
    return -1;
}

void TField::SetDisplayLabel(const QString &label)
{
    m_displayLabel = label;
    if (m_dataSet)
        m_dataSet->NotifyLayoutChanged();
}

int TField::DisplayWidth() const
{
    // An explicit width always wins; otherwise the width is derived from the type.
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_dataType) {
    case ftString:
    case ftVariant:
    case ftUnknown:
        // qBound keeps the size between the label length and 64: with label "Name" (4), size 30
        // gives 30, size 2 gives 4, and size 200 gives 64.
        return qBound(int(DisplayLabel().size()), m_size, 64);
    case ftDate:
        return 10;
    case ftTime:
        return 8;
    case ftDateTime:
        return 19;
    case ftBlob:
    case ftMemo:
        return 10;
    default:
        // Numeric and other kinds are at least 10 wide, or wider when the label is longer.
        return qMax(int(DisplayLabel().size()), 10);
    }
}

void TField::SetVisible(bool value)
{
    if (m_visible == value)
        return;
    m_visible = value;
    if (m_dataSet)
        m_dataSet->NotifyLayoutChanged();
}

FieldData TField::ActiveData() const
{
    return m_dataSet ? m_dataSet->ActiveFieldData(*this) : FieldData::null();
}

bool TField::IsNull() const
{
    if (!m_dataSet)
        return true;
    // Calculated and lookup fields have no stored column; both an invalid and a null QVariant from
    // the record set count as NULL.
    if (Calculated()) {
        const QVariant v = m_dataSet->CalcFieldValue(*this);
        return !v.isValid() || v.isNull();
    }
    return m_dataSet->IsDataNull(*this, ActiveData());
}

QVariant TField::AsVariant() const
{
    if (!m_dataSet)
        return {};
    if (Calculated())
        return m_dataSet->CalcFieldValue(*this);
    return m_dataSet->ValueFromData(*this, ActiveData());
}

QString TField::TextOfValue(const QVariant &value) const
{
    // NULL gives empty text for every type before the switch runs.
    if (!value.isValid() || value.isNull())
        return {};
    switch (m_dataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        // Every integer kind is formatted through qint64, so large values keep all their digits.
        return QString::number(ToInt64(value));
    case ftFloat:
    case ftCurrency:
        return FormatFloatDot(ToDouble(value));
    case ftDecimal:
        // A decimal held as a double is written exactly; a decimal already held as text passes
        // through unchanged.
        if (value.typeId() == QMetaType::Double)
            return FloatTextExact(value.toDouble());
        return value.toString();
    case ftBytes:
        if (value.typeId() == QMetaType::QByteArray)
            return BytesText(value.toByteArray());
        return value.toString();
    case ftBoolean:
        // Boolean text is fixed and locale-independent.
        return ToBool(value) ? QStringLiteral("True") : QStringLiteral("False");
    case ftDate:
        return DateText(ToDate(value));
    case ftTime:
        return TimeText(ToTime(value));
    case ftDateTime:
        return DateTimeText(ToDateTime(value));
    case ftBlob:
    case ftMemo:
        // Blob and memo bytes are decoded as UTF-8.
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return value.toString();
    default:
        return value.toString();
    }
}

QString TField::AsString() const
{
    // Stored fields skip the QVariant round trip; calculated fields and detached fields fall back
    // to TextOfValue of their value.
    if (m_dataSet && !Calculated())
        return m_dataSet->TextFromData(*this, ActiveData());
    return TextOfValue(AsVariant());
}

int TField::AsInteger() const
{
    // The int cast keeps a value intact only when it lies inside int's range.
    return int(AsLargeInt());
}

qint64 TField::AsLargeInt() const
{
    // A decimal's text may have a fraction: rounded as a float would be.
    if (m_dataType == ftDecimal)
        return ToInt64(QVariant(AsFloat()));
    return ToInt64(AsVariant());
}

double TField::AsFloat() const
{
    return ToDouble(AsVariant());
}

bool TField::AsBoolean() const
{
    return ToBool(AsVariant());
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = AsVariant();
    // NULL yields an invalid QDateTime instead of running a conversion.
    if (!v.isValid() || v.isNull())
        return {};
    return ToDateTime(v);
}

QByteArray TField::AsBytes() const
{
    // A calculated value that is not a byte array is returned as the UTF-8 encoding of its text.
    if (Calculated()) {
        const QVariant v = AsVariant();
        return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    }
    // Stored fields copy exactly d.size raw bytes from the active record's data.
    const FieldData d = ActiveData();
    return QByteArray(d.bytes().data(), d.size);
}

QString TField::DisplayTextOf(const QVariant &value, bool isNull) const
{
    if (m_dataType == ftMemo)
        return isNull ? QStringLiteral("(Memo)") : QStringLiteral("(MEMO)");
    if (m_dataType == ftBlob)
        return isNull ? QStringLiteral("(Blob)") : QStringLiteral("(BLOB)");
    return TextOfValue(value);
}

QString TField::DisplayText() const
{
    // A blob counts as empty when it is NULL or when its stored data has no bytes.
    if (IsBlob())
        return DisplayTextOf({}, IsNull() || ActiveData().isEmpty());
    return AsString();
}

QVariant TField::OldValue() const
{
    if (!m_dataSet)
        return {};
    return m_dataSet->OldFieldValue(*this);
}

void TField::SetAsVariant(const QVariant &value)
{
    // Every typed setter ends here, so the checks on edit state and read-only fields happen inside
    // SetFieldValue.
    if (!m_dataSet)
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(m_fieldName));
    m_dataSet->SetFieldValue(*this, value);
}

void TField::SetAsString(const QString &value)
{
    SetAsVariant(value);
}
void TField::SetAsInteger(int value)
{
    SetAsVariant(value);
}
void TField::SetAsLargeInt(qint64 value)
{
    SetAsVariant(value);
}
void TField::SetAsFloat(double value)
{
    SetAsVariant(value);
}
void TField::SetAsBoolean(bool value)
{
    SetAsVariant(value);
}
void TField::SetAsDateTime(const QDateTime &value)
{
    // An invalid QDateTime is stored as NULL rather than as a converted value.
    SetAsVariant(value.isValid() ? QVariant(value) : QVariant());
}
void TField::SetAsBytes(const QByteArray &value)
{
    SetAsVariant(QVariant(value));
}
void TField::Clear()
{
    SetAsVariant(QVariant());
}

FieldData TField::DataAt(qint64 row) const
{
    return m_dataSet ? m_dataSet->FieldDataAt(row, *this) : FieldData::null();
}

bool TField::IsNullAt(qint64 row) const
{
    // Follows the same NULL rules as IsNull, applied to the given row without moving the cursor.
    if (!m_dataSet)
        return true;
    if (Calculated()) {
        const QVariant v = m_dataSet->CalcFieldValueAt(row, *this);
        return !v.isValid() || v.isNull();
    }
    return m_dataSet->IsDataNull(*this, DataAt(row));
}

QVariant TField::ValueAt(qint64 row) const
{
    if (!m_dataSet)
        return {};
    if (Calculated())
        return m_dataSet->CalcFieldValueAt(row, *this);
    return m_dataSet->ValueFromData(*this, DataAt(row));
}

QString TField::AsStringAt(qint64 row) const
{
    if (m_dataSet && !Calculated())
        return m_dataSet->TextFromData(*this, DataAt(row));
    return TextOfValue(ValueAt(row));
}

QString TField::DisplayTextAt(qint64 row) const
{
    if (IsBlob())
        return DisplayTextOf({}, IsNullAt(row) || DataAt(row).isEmpty());
    return AsStringAt(row);
}

// --- TBlobField

std::unique_ptr<TBlobStream> TBlobField::CreateStream(TBlobStreamMode mode)
{
    // Streams always come from the record set, so a detached field raises instead.
    if (!DataSet())
        throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(FieldName()));
    return DataSet()->CreateBlobStream(this, mode);
}

void TBlobField::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Cannot open file \"%1\"").arg(path));
    // The whole file is read into memory at once, then written through a bmWrite stream and
    // flushed.
    const QByteArray bytes = file.readAll();
    auto stream = CreateStream(bmWrite);
    stream->Write(bytes);
    stream->Flush();
}

void TBlobField::SaveToFile(const QString &path) const
{
    // Written whole or not at all: a full disk leaves the file that was there.
    QString error;
    // Saves the current record's bytes, and the error text reported by AtomicFile is included in
    // the exception message.
    if (!AtomicFile::Write(path, AsBytes(), AtomicFile::NewFileMode::Default, &error))
        throw EDatabaseError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, error));
}
