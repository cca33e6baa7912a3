#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFlags>
#include <QString>
#include <functional>

class TDataSet;
class TField;

// States of a record set. dsCalcFields is entered only while OnCalcFields runs
// for one record; dsFilter is reserved for record filtering by a subclass.
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

// Data types of fields and field definitions.
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,
    ftMemo,
    ftAutoInc,
    ftLargeint,
    ftVariant,
    // An exact decimal number kept as its text (DECIMAL/NUMERIC): no digit is
    // lost to a double on the way.
    ftDecimal,
    // A binary string (BINARY, VARBINARY, BIT): its value is bytes, shown and
    // edited in the text form of ValueConvert::BytesText.
    ftBytes
};

// fkData and fkInternalCalc fields read their values from the rows (FieldNo > 0);
// fkCalculated and fkLookup fields are computed by OnCalcFields (FieldNo 0).
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// What an OnPostError / OnDeleteError / OnEditError handler asks for:
// daFail re-raises the error, daAbort ends silently (EAbort), daRetry runs the
// operation again.
enum TDataAction { daFail, daAbort, daRetry };

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// Whether a string field offers a list of allowed values (ENUM: one of them,
// SET: a comma list of several).
enum TValueListKind { vlNone, vlEnum, vlSet };

// What a string field of a record set knows of its column: plain text, an
// ENUM or a SET (none: not known).
enum TStringTypes { stNone, stNormal, stEnum, stSet };

// Notifications a record set sends to its data sources and their links.
enum TDataEvent {
    deFieldChange,     // a field of the current record changed (info.field)
    deRecordChange,    // the current record's values changed (post, cancel, edit began)
    deDataSetChange,   // anything may have changed: rows, count, values (views reset)
    deDataSetScroll,   // the cursor moved (info.distance)
    deLayoutChange,    // the field list or field properties changed
    deUpdateRecord,    // controls must write pending input into the fields now (before post)
    deUpdateState,     // the state changed (including open and close)
    deCheckBrowseMode, // the record set is about to leave edit/insert or move
    deRowsInserted,    // rows info.row .. info.row+info.count-1 were added to the storage
    deRowsRemoved,     // rows info.row .. info.row+info.count-1 were removed from the storage
    deRowChanged       // the stored values of row info.row changed (not the cursor)
};

struct TDataEventInfo
{
    TField *field = nullptr;
    qint64 row = -1;
    qint64 count = 0;
    qint64 distance = 0;
};

// A bookmark: the record index of a record in its subclass's numbering
// (for both record sets of the program, the 0-based position in the record
// list). A default bookmark is "none". Bookmarks are values: FreeBookmark is a
// no-op kept for callers written against the classic interface.
struct TBookmark
{
    qint64 index = -1;
    bool IsNull() const { return index < 0; }
    bool operator==(const TBookmark &) const = default;
};

// A borrowed view of one stored value: bytes and a null flag. Text columns
// hold UTF-8 text, blob columns raw bytes. The view is valid until the row
// storage changes (the next fetch, post, delete, refresh or close).
struct FieldData
{
    const char *data = nullptr;
    qsizetype size = 0;
    bool isNull = true;

    static FieldData null() { return {}; }
    static FieldData of(const char *d, qsizetype n) { return {d ? d : "", n, false}; }
    static FieldData of(QByteArrayView v) { return of(v.data(), v.size()); }

    QByteArrayView bytes() const { return QByteArrayView(data ? data : "", size); }
    QString text() const { return QString::fromUtf8(data ? data : "", size); }
    bool isEmpty() const { return size == 0; }
};

// An owned value of one column: used for the single edit buffer and the old
// values of the record being edited (never for the rows of a result).
struct StoredValue
{
    QByteArray bytes;
    bool isNull = true;

    static StoredValue null() { return {}; }
    static StoredValue of(QByteArray b) { return {std::move(b), false}; }
    static StoredValue of(FieldData d)
    {
        return d.isNull ? StoredValue{} : StoredValue{QByteArray(d.bytes().data(), d.size), false};
    }
    FieldData view() const { return isNull ? FieldData::null() : FieldData::of(bytes); }
    bool operator==(const StoredValue &) const = default;
};

using TDataSetNotifyEvent = std::function<void(TDataSet *)>;
class EDatabaseError;
// OnPostError, OnDeleteError, OnEditError: the error and the action to take
// (daFail on entry).
using TDataSetErrorEvent = std::function<void(TDataSet *, const EDatabaseError &, TDataAction &)>;
using TFieldNotifyEvent = std::function<void(TField *)>;
