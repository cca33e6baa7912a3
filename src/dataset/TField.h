#pragma once

#include "dataset/DataSetTypes.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <memory>

class TBlobStream;

// One column of a record set as seen by the program: name, type and
// attributes, and typed access to the value of the current record (or of any
// row, without moving the cursor). A field holds no value itself: it reads
// through its record set (TDataSet::ValueFromData and friends), so a result of
// a million rows costs no field object per value.
//
// Typed values: strings and memos are QString, integer kinds int (large
// integers qint64), float and currency double, decimals their exact text
// (QString), binary strings QByteArray, dates QDate, times QTime,
// date-times QDateTime in Qt::UTC used as plain wall-clock values (no time zone
// is applied, so no local-time gap can change a value), blobs QByteArray.
// NULL is an invalid QVariant. Typed getters of a NULL value answer 0, "",
// an invalid date.
//
// Fields are owned by their record set. Fields added with TDataSet::AddField
// before opening are persistent: they stay across close and are bound to the
// columns by name at open. Fields made from the field definitions at open
// (default fields) are destroyed at close.
class TField
{
public:
    explicit TField(TFieldType type = ftUnknown, int size = 0);
    virtual ~TField();
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    // Makes the standard field class of a data type (TStringField for
    // ftString, TIntegerField for ftInteger, ...; TVariantField for ftUnknown).
    static std::unique_ptr<TField> CreateForType(TFieldType type, int size = 0);

    TDataSet *DataSet() const { return m_dataSet; }

    // --- properties
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    TFieldType DataType() const { return m_dataType; }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    bool Required() const { return m_required; }
    void SetRequired(bool value) { m_required = value; }
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind kind) { m_fieldKind = kind; }
    bool Calculated() const { return m_fieldKind == fkCalculated || m_fieldKind == fkLookup; }
    // 1-based column of the rows this field reads; 0 for calculated and
    // lookup fields and while the record set is closed.
    int FieldNo() const { return m_fieldNo; }
    // Position in the record set's field list; -1 when not in one.
    int Index() const;
    // Caption for grids; the field name unless set.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &label);
    // Width hint in characters for grids; 0 = derived from Size.
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    virtual bool IsBlob() const { return false; }
    // A declared default text; stored only (a record set may use it, e.g. to
    // describe a new table). The base does nothing with it.
    const QString &DefaultExpression() const { return m_defaultExpression; }
    void SetDefaultExpression(const QString &text) { m_defaultExpression = text; }

    // --- the value of the current record (the record set's active record:
    // the current row while browsing, the edit buffer while editing or
    // inserting, the row being calculated inside OnCalcFields)
    bool IsNull() const;
    QVariant AsVariant() const;
    QVariant Value() const { return AsVariant(); }
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const; // the stored bytes (UTF-8 text for text kinds)
    // Text for display: AsString, except memo and blob fields, which show
    // "(MEMO)"/"(BLOB)" when they hold a value and "(Memo)"/"(Blob)" when empty.
    QString DisplayText() const;
    // The value the record had when editing began (the current value when not editing).
    QVariant OldValue() const;

    // Setters require the record set in edit or insert state (inside
    // OnCalcFields for calculated fields) and a field that is not read-only;
    // otherwise they raise EDatabaseError. Subclasses decide how the value is
    // stored (see TDataSet::InternalSetFieldValue).
    void SetAsVariant(const QVariant &value);
    void SetValue(const QVariant &value) { SetAsVariant(value); }
    void SetAsString(const QString &value);
    void SetAsInteger(int value);
    void SetAsLargeInt(qint64 value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(const QDateTime &value);
    void SetAsBytes(const QByteArray &value);
    void Clear(); // sets NULL

    // --- any row, without moving the cursor (row = 0-based index into the
    // record set's rows, < TDataSet::RowCount()). Calculated fields run
    // OnCalcFields for that row.
    FieldData DataAt(qint64 row) const;
    bool IsNullAt(qint64 row) const;
    QVariant ValueAt(qint64 row) const;
    QString AsStringAt(qint64 row) const;
    QString DisplayTextAt(qint64 row) const;

    // --- value lists for ENUM and SET strings (see TStringField)
    virtual TValueListKind ValueListKind() const { return vlNone; }
    virtual QStringList ValueList() const { return {}; }

    // Converts a typed value of this field to its display/string form
    // (canonical, locale-independent: "." decimals, ISO dates). Subclasses may
    // override to change the text of their kind.
    virtual QString TextOfValue(const QVariant &value) const;

    // --- events
    TFieldNotifyEvent OnChange;   // after a value was stored
    TFieldNotifyEvent OnValidate; // before a value is stored; may throw to refuse it

protected:
    // The stored data of the active record (null when there is none).
    FieldData ActiveData() const;
    void SetDataType(TFieldType type) { m_dataType = type; }

private:
    friend class TDataSet;
    QString DisplayTextOf(const QVariant &value, bool isNull) const;

    TDataSet *m_dataSet = nullptr;
    QString m_fieldName;
    QString m_displayLabel;
    QString m_defaultExpression;
    TFieldType m_dataType;
    TFieldKind m_fieldKind = fkData;
    int m_size = 0;
    int m_fieldNo = 0;
    int m_displayWidth = 0;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_visible = true;
    bool m_persistent = false;
};

// String field. ValueListKind/ValueList are the hook for ENUM and SET
// columns: the base answers what was set with SetValueList; the record sets'
// own string field classes override them to read their column descriptors.
class TStringField : public TField
{
public:
    explicit TStringField(int size = 20) : TField(ftString, size) {}
    TValueListKind ValueListKind() const override { return m_listKind; }
    QStringList ValueList() const override { return m_valueList; }
    void SetValueList(TValueListKind kind, const QStringList &values)
    {
        m_listKind = kind;
        m_valueList = values;
    }

private:
    TValueListKind m_listKind = vlNone;
    QStringList m_valueList;
};

class TNumericField : public TField
{
public:
    using TField::TField;
};

class TIntegerField : public TNumericField
{
public:
    TIntegerField() : TNumericField(ftInteger) {}

protected:
    explicit TIntegerField(TFieldType type) : TNumericField(type) {}
};

class TSmallintField : public TIntegerField
{
public:
    TSmallintField() : TIntegerField(ftSmallint) {}
};

class TWordField : public TIntegerField
{
public:
    TWordField() : TIntegerField(ftWord) {}
};

// Read-only by default: the record set hands out its values.
class TAutoIncField : public TIntegerField
{
public:
    TAutoIncField() : TIntegerField(ftAutoInc) { SetReadOnly(true); }
};

class TLargeintField : public TNumericField
{
public:
    TLargeintField() : TNumericField(ftLargeint) {}
};

class TFloatField : public TNumericField
{
public:
    TFloatField() : TNumericField(ftFloat) {}

protected:
    explicit TFloatField(TFieldType type) : TNumericField(type) {}
};

// DECIMAL: its value is the exact number text (QString); AsFloat converts.
class TDecimalField : public TNumericField
{
public:
    TDecimalField() : TNumericField(ftDecimal) {}
};

// A binary string: its value is the bytes (QByteArray); its text is
// ValueConvert::BytesText. Edited in grids like a string.
class TBytesField : public TField
{
public:
    explicit TBytesField(int size = 0) : TField(ftBytes, size) {}
};

class TCurrencyField : public TFloatField
{
public:
    TCurrencyField() : TFloatField(ftCurrency) {}
};

class TBooleanField : public TField
{
public:
    TBooleanField() : TField(ftBoolean) {}
};

class TDateTimeField : public TField
{
public:
    TDateTimeField() : TField(ftDateTime) {}

protected:
    explicit TDateTimeField(TFieldType type) : TField(type) {}
};

class TDateField : public TDateTimeField
{
public:
    TDateField() : TDateTimeField(ftDate) {}
};

class TTimeField : public TDateTimeField
{
public:
    TTimeField() : TDateTimeField(ftTime) {}
};

// Binary large object; its value is the bytes. Streams over it come from
// TDataSet::CreateBlobStream. Modified is the flag a blob stream sets when
// it wrote the field.
class TBlobField : public TField
{
public:
    explicit TBlobField(int size = 0) : TField(ftBlob, size) {}
    bool IsBlob() const override { return true; }
    bool Modified() const { return m_modified; }
    void SetModified(bool value) { m_modified = value; }
    // Whole-value transfer through a blob stream of the record set.
    void LoadFromFile(const QString &path); // raises EDatabaseError when unreadable
    void SaveToFile(const QString &path) const;
    std::unique_ptr<TBlobStream> CreateStream(TBlobStreamMode mode);

protected:
    TBlobField(TFieldType type, int size) : TField(type, size) {}

private:
    bool m_modified = false;
};

// Text large object; its value is UTF-8 text.
class TMemoField : public TBlobField
{
public:
    explicit TMemoField(int size = 0) : TBlobField(ftMemo, size) {}
};

// ftVariant (a NULL-typed column) and ftUnknown (a type the record set does
// not map): the stored text as a string.
class TVariantField : public TField
{
public:
    explicit TVariantField(TFieldType type = ftVariant, int size = 0) : TField(type, size) {}
};
