// TDataSet: value access, conversions, searching, bookmarks and the master link.
#include "dataset/TDataSet.h"

#include "dataset/TDataSource.h"
#include "dataset/ValueConvert.h"

using namespace ValueConvert;

// ---------------------------------------------------------------- reading

TDataSet::ActiveSource TDataSet::ActiveRecord(qint64 *row) const
{
    // Browse and filter read the stored row only when m_row is within the fetched rows. Edit and
    // insert always read the edit buffer, so an inserted record that has no stored row still
    // resolves.
    qint64 r = -1;
    ActiveSource source = ActiveSource::None;
    switch (m_state) {
    case dsInactive:
        break;
    case dsBrowse:
    case dsFilter:
        if (m_row >= 0 && m_row < InternalRowCount()) {
            source = ActiveSource::Row;
            r = m_row;
        }
        break;
    case dsEdit:
    case dsInsert:
        source = ActiveSource::Buffer;
        r = m_row;
        break;
    // During ComputeCalcFields the record is whichever one it set up: the buffer if asked for,
    // else m_calcRow when in range.
    case dsCalcFields:
        if (m_calcFromBuffer) {
            source = ActiveSource::Buffer;
            r = m_row;
        } else if (m_calcRow >= 0 && m_calcRow < InternalRowCount()) {
            source = ActiveSource::Row;
            r = m_calcRow;
        }
        break;
    }
    if (row)
        *row = r;
    return source;
}

FieldData TDataSet::ActiveFieldData(const TField &field) const
{
    // FieldNo is one-based, so a field bound to no column (FieldNo 0) gives -1 here and reads as
    // null.
    const int column = field.FieldNo() - 1;
    if (column < 0 || column >= m_fieldDefs.Count())
        return FieldData::null();
    qint64 row = -1;
    switch (ActiveRecord(&row)) {
    case ActiveSource::Row:
        return GetFieldData(row, column);
    case ActiveSource::Buffer:
        // The buffer may hold fewer slots than there are field defs; a column past its end reads
        // as null.
        return size_t(column) < m_buffer.size() ? m_buffer[size_t(column)].view() : FieldData::null();
    case ActiveSource::None:
        break;
    }
    return FieldData::null();
}

FieldData TDataSet::FieldDataAt(qint64 row, const TField &field) const
{
    const int column = field.FieldNo() - 1;
    if (!Active() || column < 0 || column >= m_fieldDefs.Count() || row < 0 || row >= InternalRowCount())
        return FieldData::null();
    // Only the edit state puts pending buffer values over the row being edited; every other row
    // and state reads stored data.
    if (m_state == dsEdit && row == m_row && size_t(column) < m_buffer.size())
        return m_buffer[size_t(column)].view();
    return GetFieldData(row, column);
}

bool TDataSet::IsDataNull(const TField &field, const FieldData &data) const
{
    // For blob fields an empty value also counts as null, so zero bytes and no value look the same
    // to callers.
    if (field.IsBlob())
        return data.isNull || data.size == 0;
    return data.isNull;
}

QString TDataSet::TextFromData(const TField &field, const FieldData &data) const
{
    if (data.isNull)
        return {};
    return field.TextOfValue(ValueFromData(field, data));
}

QVariant TDataSet::ValueFromData(const TField &field, const FieldData &data) const
{
    if (data.isNull)
        return {};
    // Text-like types return the stored text as is, blanks included, and binary types copy the raw
    // bytes.
    switch (field.DataType()) {
    case ftString:
    case ftMemo:
    case ftVariant:
    case ftUnknown:
        return data.text();
    case ftBlob:
    case ftBytes:
        return QByteArray(data.bytes().data(), data.size);
    default:
        break;
    }
    // The remaining types are parsed from trimmed text, and all-blank text reads as null, e.g. "
    // " in an ftInteger field gives an invalid QVariant.
    const QString text = TrimBlanks(data.text());
    if (text.isEmpty())
        return {};
    switch (field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        // The narrower integer types are parsed as 64-bit and then cut to int.
        return int(ToInt64(text));
    case ftLargeint:
        return ToInt64(text);
    case ftFloat:
    case ftCurrency:
        return ToDouble(text);
    case ftDecimal:
        // Decimals stay text, so digits beyond double precision are kept.
        return text;
    case ftBoolean:
        return ToBool(text);
    case ftDate:
        return ParseDate(text);
    case ftTime:
        return ParseTime(text);
    case ftDateTime:
        return ParseDateTime(text);
    default:
        return text;
    }
}

StoredValue TDataSet::DataFromValue(const TField &field, const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return StoredValue::null();
    switch (field.DataType()) {
    case ftString: {
        // Strings are cut by LeftCodePoints to field.Size() before UTF-8 encoding.
        return StoredValue::of(LeftCodePoints(value.toString(), field.Size()).toUtf8());
    }
    case ftMemo:
    case ftBlob:
        if (value.typeId() == QMetaType::QByteArray)
            return StoredValue::of(value.toByteArray());
        return StoredValue::of(value.toString().toUtf8());
    case ftBytes:
        if (value.typeId() == QMetaType::QByteArray)
            return StoredValue::of(value.toByteArray());
        return StoredValue::of(BytesOfText(value.toString()));
    case ftDecimal:
        // Text input keeps its digits as written, after trimming; other values go through double
        // and FloatTextExact.
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
            const QString t = TrimBlanks(value.toString());
            ToDouble(t); // raises for a text that is no number
            return StoredValue::of(t.toUtf8());
        }
        return StoredValue::of(FloatTextExact(ToDouble(value)).toUtf8());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        // All integer types are stored as decimal digits of the 64-bit value; the narrower types
        // get no range check here.
        return StoredValue::of(QByteArray::number(ToInt64(value)));
    case ftFloat:
    case ftCurrency:
        return StoredValue::of(FormatFloatDot(ToDouble(value)).toUtf8());
    case ftBoolean:
        return StoredValue::of(ToBool(value) ? "1" : "0");
    case ftDate:
        return StoredValue::of(DateText(ToDate(value)).toUtf8());
    case ftTime:
        return StoredValue::of(TimeText(ToTime(value)).toUtf8());
    case ftDateTime:
        return StoredValue::of(DateTimeText(ToDateTime(value)).toUtf8());
    case ftVariant:
    case ftUnknown:
        break;
    }
    // Variant and unknown types, and any other type, fall through to their string form.
    return StoredValue::of(value.toString().toUtf8());
}

QVariant TDataSet::OldFieldValue(const TField &field) const
{
    const int column = field.FieldNo() - 1;
    // When no old values are held, the current value is returned instead, so old and new then
    // agree.
    if (!m_oldValues.empty() && column >= 0 && size_t(column) < m_oldValues.size())
        return ValueFromData(field, m_oldValues[size_t(column)].view());
    return field.AsVariant();
}

// ---------------------------------------------------------------- writing

bool TDataSet::InternalSetFieldValue(TField &field, const QVariant &value)
{
    // In this implementation the write never refuses, so SetFieldValue always goes on to the
    // change steps.
    SetBufferValue(field.FieldNo() - 1, DataFromValue(field, value));
    return true;
}

void TDataSet::SetFieldValue(TField &field, const QVariant &value)
{
    // A calculated field may be written only from inside OnCalcFields, where the value goes into
    // the target vector at the field's Index; anywhere else the write raises.
    if (field.Calculated()) {
        const int index = field.Index();
        if (m_state == dsCalcFields) {
            if (m_calcTarget && index >= 0 && size_t(index) < m_calcTarget->size())
                (*m_calcTarget)[size_t(index)] = value;
            return;
        }
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()));
    }
    // In the calc state only calculated fields may be set.
    if (m_state == dsCalcFields)
        throw notEditingError();
    CheckEditing();
    if (field.ReadOnly())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()));
    if (field.FieldNo() <= 0)
        throw EDatabaseError(QStringLiteral("Field '%1' is not bound to a column").arg(field.FieldName()));
    // OnValidate runs before the buffer changes, so a throwing validator leaves the record
    // untouched. After the store, the calc cache is cleared before the change event so listeners
    // read fresh calculated values, and OnChange comes last.
    if (field.OnValidate)
        field.OnValidate(&field);
    if (!InternalSetFieldValue(field, value))
        return;
    m_modified = true;
    InvalidateCalc();
    DataEvent(deFieldChange, {&field, m_row, 0, 0});
    if (field.OnChange)
        field.OnChange(&field);
}

EDatabaseError TDataSet::notEditingError()
{
    return EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
}

// ---------------------------------------------------------------- calculated fields

bool TDataSet::HasCalcFields() const
{
    for (const auto &f : m_fields)
        if (f->Calculated())
            return true;
    return false;
}

void TDataSet::ComputeCalcFields(qint64 row, bool fromBuffer, std::vector<QVariant> &target) const
{
    // The target always gets one invalid slot per field, even when there is no handler or no
    // calculated field.
    target.assign(m_fields.size(), QVariant());
    if (!OnCalcFields || !HasCalcFields())
        return;
    // The method is const but must switch into dsCalcFields so that reads and SetFieldValue inside
    // the handler go to this row and target. State, row, source and target are saved and restored
    // on both return and exception, so nested calls unwind correctly.
    auto *self = const_cast<TDataSet *>(this);
    const TDataSetState saved = m_state;
    const qint64 savedRow = m_calcRow;
    const bool savedFromBuffer = m_calcFromBuffer;
    std::vector<QVariant> *savedTarget = m_calcTarget;
    self->m_state = dsCalcFields;
    m_calcRow = row;
    m_calcFromBuffer = fromBuffer;
    m_calcTarget = &target;
    auto restore = [&] {
        self->m_state = saved;
        m_calcRow = savedRow;
        m_calcFromBuffer = savedFromBuffer;
        m_calcTarget = savedTarget;
    };
    try {
        self->OnCalcFields(self);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

QVariant TDataSet::CalcFieldValue(const TField &field) const
{
    const int index = field.Index();
    if (index < 0)
        return {};
    // Inside the handler, return whatever the handler has set so far.
    if (m_state == dsCalcFields)
        return m_calcTarget && size_t(index) < m_calcTarget->size() ? (*m_calcTarget)[size_t(index)]
                                                                    : QVariant();
    qint64 row = -1;
    const ActiveSource source = ActiveRecord(&row);
    if (source == ActiveSource::None)
        return {};
    // Values for the current record are computed once and cached until m_calcValid is cleared.
    if (!m_calcValid) {
        ComputeCalcFields(row, source == ActiveSource::Buffer, m_calcValues);
        m_calcValid = true;
    }
    return size_t(index) < m_calcValues.size() ? m_calcValues[size_t(index)] : QVariant();
}

QVariant TDataSet::CalcFieldValueAt(qint64 row, const TField &field) const
{
    // The current row in browse or edit uses the record cache, so pending edits count. Other rows
    // use a one-row cache keyed by m_rowCalcRow, so switching between two rows recomputes on each
    // switch.
    if (row == m_row && (m_state == dsBrowse || m_state == dsEdit))
        return CalcFieldValue(field);
    const int index = field.Index();
    if (index < 0 || !Active() || row < 0 || row >= InternalRowCount())
        return {};
    if (m_rowCalcRow != row) {
        ComputeCalcFields(row, false, m_rowCalcValues);
        m_rowCalcRow = row;
    }
    return size_t(index) < m_rowCalcValues.size() ? m_rowCalcValues[size_t(index)] : QVariant();
}

// ---------------------------------------------------------------- searching

QList<TField *> TDataSet::KeyFields(const QString &names) const
{
    QList<TField *> fields;
    // Empty segments such as the one in "A;;B" are dropped, and each trimmed name goes to
    // FieldByName.
    const QStringList parts = names.split(u';', Qt::SkipEmptyParts);
    for (const QString &n : parts) {
        const QString name = n.trimmed();
        if (!name.isEmpty())
            fields << FieldByName(name);
    }
    return fields;
}

QVariantList TDataSet::KeyValues(const QVariant &values, qsizetype count)
{
    QVariantList list;
    // A list or string list gives one value per key field; any other value is the single key.
    // Short lists are padded with nulls, e.g. two fields and one value give [v, null].
    if (values.typeId() == QMetaType::QVariantList || values.typeId() == QMetaType::QStringList)
        list = values.toList();
    else
        list << values;
    while (list.size() < count)
        list << QVariant();
    return list;
}

bool TDataSet::LocateMatch(const TField &field, qint64 row, const QVariant &key, TLocateOptions options) const
{
    // A null field and a null key both become empty text, so in a full match a null key equals a
    // null or empty field.
    const QString text = field.IsNullAt(row) ? QString() : field.AsStringAt(row);
    const QString keyText = (!key.isValid() || key.isNull()) ? QString() : key.toString();
    // A partial match is a substring test, not a prefix test: "ob" matches "Bob". An empty key
    // never matches partially.
    if (options & loPartialKey) {
        if (keyText.isEmpty())
            return false;
        if (options & loCaseInsensitive) {
            // This upper-casing maps only ASCII a–z (code minus 32), while full matches use
            // toCaseFolded.
            auto upper = [](QString s) {
                for (QChar &c : s)
                    if (c >= u'a' && c <= u'z')
                        c = QChar(c.unicode() - 32);
                return s;
            };
            return upper(text).contains(upper(keyText));
        }
        return text.contains(keyText);
    }
    if (options & loCaseInsensitive)
        return QString::localeAwareCompare(text.toCaseFolded(), keyText.toCaseFolded()) == 0;
    return QString::localeAwareCompare(text, keyText) == 0;
}

bool TDataSet::RowMatches(qint64 row, const QList<TField *> &fields, const QVariantList &values,
                          TLocateOptions options) const
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (!LocateMatch(*fields[i], row, values.value(i), options))
            return false;
    return true;
}

qint64 TDataSet::FindRow(const QString &keyFields, const QVariant &keyValues, TLocateOptions options,
                         qint64 from)
{
    const QList<TField *> fields = KeyFields(keyFields);
    const QVariantList values = KeyValues(keyValues, fields.size());
    // Each row is fetched before the count check, so the scan loads rows only up to the first
    // match; a negative start counts as 0.
    for (qint64 r = qMax<qint64>(from, 0);; ++r) {
        FetchUpTo(r);
        if (r >= RowCount())
            return -1;
        if (RowMatches(r, fields, values, options))
            return r;
    }
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    // Searching by row index and moving once has the effect of going to the
    // first record and stepping on, with one scroll instead of many (a
    // detail record set re-reads once).
    CheckBrowseMode();
    const qint64 found = FindRow(keyFields, keyValues, options, 0);
    // With no match the cursor still moves, to row 0, and false is returned.
    ScrollTo(found < 0 ? 0 : found, true);
    return found >= 0;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    CheckBrowseMode();
    if (RowCount() == 0)
        return {};
    qint64 found = -1;
    const QList<TField *> fields = KeyFields(keyFields);
    // The current row is tried first with exact, case-sensitive options, so a lookup already on
    // the right row does not scroll.
    if (m_row >= 0 && RowMatches(m_row, fields, KeyValues(keyValues, fields.size()), {}))
        found = m_row;
    else
        found = FindRow(keyFields, keyValues, {}, 0);
    if (found < 0)
        return {};
    if (found != m_row)
        ScrollTo(found, true);
    const QList<TField *> results = KeyFields(resultFields);
    // One result field gives a bare value; zero or several give a list.
    if (results.size() == 1)
        return results.first()->AsVariant();
    QVariantList list;
    for (TField *f : results)
        list << f->AsVariant();
    return list;
}

// ---------------------------------------------------------------- bookmarks

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || m_row < 0 || m_row >= RowCount())
        return {};
    // The bookmark holds a record index, not a row, and is mapped back through RecordIndexToRow
    // when it is used.
    return {RowToRecordIndex(m_row)};
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    if (!Active() || bookmark.IsNull() || RowCount() == 0)
        return false;
    const qint64 row = RecordIndexToRow(bookmark.index);
    return row >= 0 && row < RowCount();
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    CheckBrowseMode();
    if (!BookmarkValid(bookmark))
        throw EDatabaseError(QStringLiteral("Record not found"));
    ScrollTo(RecordIndexToRow(bookmark.index), true);
}

int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const
{
    // Invalid bookmarks sort first; when both are invalid the result is -1.
    if (!BookmarkValid(a))
        return -1;
    if (!BookmarkValid(b))
        return 1;
    if (a.index == b.index)
        return 0;
    return a.index > b.index ? 1 : -1;
}

// ---------------------------------------------------------------- master link

TDataSource *TDataSet::MasterSource() const
{
    return m_masterLink->DataSource();
}

bool TDataSet::IsLinkedTo(TDataSource *source) const
{
    // Walks up the master chain from source; finding this set means linking would form a cycle.
    while (source) {
        TDataSet *ds = source->DataSet();
        if (!ds)
            break;
        if (ds == this)
            return true;
        source = ds->MasterSource();
    }
    return false;
}

void TDataSet::SetMasterSource(TDataSource *source)
{
    if (source == MasterSource())
        return;
    if (source && IsLinkedTo(source))
        throw EDatabaseError(QStringLiteral("Circular Reference"));
    m_masterLink->SetDataSource(source);
}

QList<QPair<QString, QString>> TDataSet::MasterFieldPairs() const
{
    QList<QPair<QString, QString>> pairs;
    // Items are comma-separated "detail=master" pairs, and an item with no '=' names the same
    // field on both sides, e.g. "ID, CustNo=Cust" gives (ID,ID) and (CustNo,Cust).
    for (const QString &item : m_masterFields.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        const QString detail = (eq < 0 ? item : item.left(eq)).trimmed();
        const QString master = (eq < 0 ? item : item.mid(eq + 1)).trimmed();
        if (!detail.isEmpty() || !master.isEmpty())
            pairs.append({detail, master});
    }
    return pairs;
}

void TDataSet::SetMasterFields(const QString &text)
{
    if (text == m_masterFields)
        return;
    m_masterFields = text;
    QStringList masters;
    for (const auto &p : MasterFieldPairs())
        masters << p.second;
    // The master names are joined with ';', the separator TMasterDataLink::Fields splits on.
    m_masterLink->SetFieldNames(masters.join(u';'));
    MasterFieldsChanged();
}
