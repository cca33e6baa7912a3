#pragma once

#include "dataset/DataSetTypes.h"
#include "dataset/DatabaseError.h"
#include "dataset/TField.h"
#include "dataset/TFieldDefs.h"

#include <QList>
#include <QPair>
#include <QVariant>
#include <memory>
#include <vector>

class TBlobStream;
class TDataLink;
class TDataSource;
class TMasterDataLink;

// The record set: the state machine (inactive, browse, edit, insert), the
// cursor, navigation, editing, fields, searching, bookmarks and the events,
// over rows that a subclass stores.
//
// Division of work:
//  - The base owns the state, the cursor (a 0-based row index into the rows,
//    -1 when there is none), Bof/Eof, the field objects, the single edit
//    buffer with the old values and the per-column modified marks, the
//    calculated-field values, the data sources, and every event.
//  - A subclass owns the rows. It answers how many rows are buffered, whether
//    more are pending (incremental results), fetches more on request, and
//    reads one stored value by (row, column) without moving anything
//    (GetFieldData, a borrowed view: no per-value allocation is needed). It
//    opens, closes, refreshes, posts, deletes and cancels on its storage, and
//    it may override the value conversions and the value write.
//
// "Rows" are the records a view can show, numbered 0..RowCount()-1 densely.
// A subclass that hides records (a master link) numbers only the visible ones
// and maps rows to its own record numbers with RowToRecordIndex and
// RecordIndexToRow; RecNo and bookmarks use the record numbers.
//
// Every storage change must be reported (NotifyRowsInserted, NotifyRowsRemoved,
// NotifyRowChanged, NotifyDataSetChanged) so views stay in step; the base
// falls back to NotifyDataSetChanged after an operation that changed the row
// count without a report.
//
// GUI thread only. Errors are EDatabaseError; EAbort ends silently.
class TDataSet
{
public:
    TDataSet();
    // A subclass's destructor must call Close() itself: the base destructor
    // can no longer reach InternalClose. The base destructor detaches the
    // data sources (their links see the record set go away).
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    // --- state
    TDataSetState State() const { return m_state; }
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // Re-reads the rows (InternalRefresh); the fields stay.
    void Refresh();
    virtual bool CanModify() const { return true; }
    // True after a field was written in edit or insert state, until post/cancel.
    bool Modified() const { return m_modified; }
    bool IsEmpty() const;
    // Posts pending changes (edit/insert with Modified) or cancels an
    // unchanged edit; raises when closed.
    void CheckBrowseMode();
    void CheckActive() const;

    // --- navigation
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves by distance rows (fetching as needed); returns the distance moved.
    qint64 MoveBy(qint64 distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    // The current row (0-based, -1 when the record set is empty or closed).
    qint64 CurrentRow() const { return m_row; }
    // Moves the cursor to a row (clamped into the rows, fetching as needed);
    // scroll events fire only when the row changes. Views use this.
    void GotoRow(qint64 row);
    // Record number of the current record (RowToRecordIndex of the current
    // row; -1 when none). Setting it posts pending changes and moves there.
    virtual qint64 RecNo() const;
    virtual void SetRecNo(qint64 value);
    // Records the subclass reports: by default the buffered rows plus one
    // while more are pending.
    qint64 RecordCount() const;
    // Rows buffered now (what a view may show without fetching).
    qint64 RowCount() const;
    // More rows can be fetched (incremental results).
    bool HasMoreRows() const;
    // Fetches up to count more rows; returns the number fetched.
    qint64 FetchMore(qint64 count);
    // Fetches until row (inclusive) is buffered or nothing is pending.
    void FetchUpTo(qint64 row);
    // In insert state: the row the new record goes to (the row current when
    // Insert began, 0 in an empty record set; RowCount() for Append).
    qint64 InsertTargetRow() const { return m_insertRow; }
    bool Appending() const { return m_appending; }
    // In insert state and the new record not yet handed to the storage
    // (false while InternalPost runs): views show it as an extra row.
    bool InsertPending() const { return m_state == dsInsert && !m_posting; }

    // --- editing
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Asks the bound controls to write their pending input into the fields.
    void UpdateRecord();

    // --- fields
    int FieldCount() const { return int(m_fields.size()); }
    TField *Fields(int index) const { return m_fields.at(size_t(index)).get(); }
    // Raises EDatabaseError "Field 'name' not found" when absent.
    TField *FieldByName(const QString &name) const;
    // Case-insensitive; nullptr when absent.
    TField *FindField(const QString &name) const;
    TField *FieldByNumber(int fieldNo) const;
    QStringList GetFieldNames() const;
    TFieldDefs &FieldDefs() { return m_fieldDefs; }
    const TFieldDefs &FieldDefs() const { return m_fieldDefs; }
    // Fills the field definitions without opening when they are empty.
    void UpdateFieldDefs();
    // Adds a persistent field (record set closed); takes ownership.
    TField *AddField(std::unique_ptr<TField> field);
    template <class F, class... Args> F *AddField(const QString &name, Args &&...args)
    {
        auto f = std::make_unique<F>(std::forward<Args>(args)...);
        f->SetFieldName(name);
        return static_cast<F *>(AddField(std::move(f)));
    }
    // Removes and destroys every field (record set closed).
    void ClearFields();
    // True when the fields were created from the definitions at open.
    bool DefaultFields() const { return m_defaultFields; }

    // --- searching
    // Makes the first record whose key fields match current (searching from
    // the first record, one scroll); when none matches, the first record
    // becomes current. keyFields: names separated by ";"; keyValues: one value,
    // or a QVariantList with one value per key field.
    virtual bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {});
    // Finds the first matching record (the current one when it matches) and
    // makes it current; returns the value of resultFields (a QVariantList for
    // several names), or an invalid QVariant when nothing matches (the cursor
    // then stays).
    virtual QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // --- bookmarks
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bookmark);
    void FreeBookmark(TBookmark &bookmark) { bookmark = {}; }
    virtual bool BookmarkValid(const TBookmark &bookmark) const;
    // -1 when a is invalid, else 1 when b is invalid, else 0 / 1 / -1.
    virtual int CompareBookmarks(const TBookmark &a, const TBookmark &b) const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark &b) { GotoBookmark(b); }

    // --- controls
    void DisableControls();
    // Re-enables notifications; the last call sends deDataSetChange.
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // --- filter (stored; what it means is the subclass's business)
    const QString &Filter() const { return m_filter; }
    virtual void SetFilter(const QString &text) { m_filter = text; }
    bool Filtered() const { return m_filtered; }
    virtual void SetFiltered(bool value) { m_filtered = value; }

    // --- master link (this record set as a detail)
    TDataSource *MasterSource() const;
    // Raises "Circular Reference" when the source's record set is linked to this one.
    virtual void SetMasterSource(TDataSource *source);
    const QString &MasterFields() const { return m_masterFields; }
    // Pairs "detail=master" separated by ","; the master link watches the
    // master names. Calls MasterFieldsChanged when the text differs.
    virtual void SetMasterFields(const QString &text);
    // The pairs of MasterFields (detail name, master name), trimmed.
    QList<QPair<QString, QString>> MasterFieldPairs() const;
    // True when this record set is source's record set or is (through
    // master links) a detail of it.
    bool IsLinkedTo(TDataSource *source) const;

    // --- blobs
    // A stream over a blob or memo field of the active record. The default
    // stream reads the field's stored bytes and writes through
    // SetAsBytes; subclasses return their own.
    virtual std::unique_ptr<TBlobStream> CreateBlobStream(TField *field, TBlobStreamMode mode);

    // --- events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord;  // in insert state, after the new record was initialised
    TDataSetNotifyEvent OnCalcFields; // state dsCalcFields; set the calculated fields
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;

    // --- values (used by TField; a subclass overrides the conversions)
    // Stored data of the active record for a field (null when none).
    FieldData ActiveFieldData(const TField &field) const;
    // Stored data of any row without moving the cursor.
    FieldData FieldDataAt(qint64 row, const TField &field) const;
    // Typed value from stored data (invalid QVariant for NULL). Must depend
    // only on its arguments: views call it for any row. Default: integers
    // as decimal text, floats with "." (exponent allowed), dates
    // "yyyy-mm-dd", times "hh:mm:ss", date-times "yyyy-mm-dd hh:mm:ss";
    // text that is no valid number raises EConvertError; text trimmed of
    // blanks for non-string kinds, all-blank reads as NULL.
    virtual QVariant ValueFromData(const TField &field, const FieldData &data) const;
    // The text of stored data (TField::AsString, grids): empty for NULL.
    // Default: the field's TextOfValue of ValueFromData. A subclass whose
    // stored form is already the value's text returns it unchanged, so
    // that nothing a typed value cannot hold is lost on the way.
    virtual QString TextFromData(const TField &field, const FieldData &data) const;
    // The null test of TField::IsNull. Default: data.isNull.
    virtual bool IsDataNull(const TField &field, const FieldData &data) const;
    // Stored form of a typed value (null for an invalid/null QVariant).
    // Default: the canonical texts above; strings cut to Size characters
    // (code points, never inside a surrogate pair) when Size > 0; floats by FormatFloatDot; blobs the bytes.
    // Raises EConvertError for a value that does not convert.
    virtual StoredValue DataFromValue(const TField &field, const QVariant &value) const;
    // Writes a field (TField setters come here): checks state and read-only,
    // runs OnValidate, calls InternalSetFieldValue, then notifies
    // (deFieldChange, OnChange, Modified). Calculated fields go to the
    // calculated values.
    void SetFieldValue(TField &field, const QVariant &value);
    // The value of a calculated field in the active record / in any row.
    QVariant CalcFieldValue(const TField &field) const;
    QVariant CalcFieldValueAt(qint64 row, const TField &field) const;
    // The value of a data field in the old values (current value when not editing).
    QVariant OldFieldValue(const TField &field) const;

protected:
    // ===== what a subclass implements =====

    // Opens the storage: executes/loads, fills FieldDefs() (when the
    // definitions are not kept from an earlier open) and makes rows
    // available. Raise on failure; the base then closes. After it returns the
    // base creates default fields (no persistent ones) or binds the persistent
    // fields by name, goes to the first row and enters dsBrowse.
    virtual void InternalOpen() = 0;
    // Drops rows and descriptors. Called with the state already dsInactive,
    // before the base destroys default fields (fields are still bound).
    virtual void InternalClose() = 0;
    // Re-reads the rows (fields stay). The base keeps the cursor row clamped
    // afterwards; a subclass may call SetCurrentRow to choose another.
    virtual void InternalRefresh() = 0;
    // Fills FieldDefs() without opening (UpdateFieldDefs). Default: nothing.
    virtual void InternalInitFieldDefs() {}

    // Rows buffered now.
    virtual qint64 InternalRowCount() const = 0;
    // More rows can be fetched. Default: false.
    virtual bool InternalRowsPending() const { return false; }
    // Fetches rows until InternalRowCount() >= wanted or nothing is pending.
    // The base reports the new rows (deRowsInserted). Default: nothing.
    virtual void InternalFetchRows(qint64 wanted) { Q_UNUSED(wanted); }
    // The record count; default InternalRowCount() + (pending ? 1 : 0).
    virtual qint64 GetRecordCount() const;
    // One stored value: row < InternalRowCount(), column = FieldNo - 1.
    virtual FieldData GetFieldData(qint64 row, int column) const = 0;
    // Row <-> record number (RecNo, bookmarks). Default: the same number.
    virtual qint64 RowToRecordIndex(qint64 row) const { return row; }
    virtual qint64 RecordIndexToRow(qint64 index) const { return index; }

    // Editing. The base has filled Buffer() and OldValues() with the current
    // row's values (edit) or with NULLs (insert), and cleared the marks.
    virtual void InternalEdit() {}
    // A new record: set defaults into Buffer() and marks. Default: nothing.
    virtual void InternalInitRecord() {}
    // After InternalInitRecord (the "insert step"). Default: nothing.
    virtual void InternalInsert() {}
    // Stores the record: in dsEdit the current row from Buffer(); in
    // dsInsert a new row at InsertTargetRow() (appending: the end). Report
    // the change (NotifyRowChanged / NotifyRowsInserted / NotifyDataSetChanged)
    // and, for an insert, call SetCurrentRow with the row that holds the new
    // record (the base uses InsertTargetRow() otherwise). Raise on failure:
    // the state stays edit/insert.
    virtual void InternalPost() = 0;
    // Undo what an edit wrote through to the storage (dsEdit), or drop
    // anything an insert prepared (dsInsert). The state is still edit/insert.
    virtual void InternalCancel() {}
    // Removes the current row; report it (NotifyRowsRemoved or
    // NotifyDataSetChanged). The base clamps the cursor afterwards.
    virtual void InternalDelete() = 0;
    // Stores a field value in edit/insert state. Default: DataFromValue,
    // then SetBufferValue (which marks the column modified). Override to
    // write through to the stored row, cut values, or refuse (return false:
    // nothing changed, no notification). Throw EAbort to refuse silently.
    virtual bool InternalSetFieldValue(TField &field, const QVariant &value);
    // Field class for a definition; default TField::CreateForType.
    virtual std::unique_ptr<TField> CreateFieldFor(const TFieldDef &def);
    // Whether a persistent field may read the column of a definition.
    // Default: the same data type, or both integer kinds, or both text kinds.
    virtual bool FieldFitsDef(const TField &field, const TFieldDef &def) const;
    // Locate/Lookup match of one key field in a row. Default: null reads
    // as ""; loPartialKey: the field text contains the key text (ASCII
    // upper-cased with loCaseInsensitive; an empty key never matches);
    // otherwise a locale-aware comparison, case ignored with
    // loCaseInsensitive.
    virtual bool LocateMatch(const TField &field, qint64 row, const QVariant &key,
                             TLocateOptions options) const;
    // The master's current record changed / the master was disabled or
    // closed. Default: nothing.
    virtual void MasterChanged() {}
    virtual void MasterDisabled() {}
    virtual void MasterFieldsChanged() {}
    // Whether rows come in a stable numbered order. Default true.
    virtual bool IsSequenced() const { return true; }

    // ===== services for subclasses =====

    // The edit buffer (one value per column, FieldDefs order) and the old
    // values (taken when editing began; empty when not editing).
    std::vector<StoredValue> &Buffer() { return m_buffer; }
    const std::vector<StoredValue> &OldValues() const { return m_oldValues; }
    bool HasOldValues() const { return !m_oldValues.empty(); }
    // Sets a buffer value and marks the column modified.
    void SetBufferValue(int column, StoredValue value);
    bool ColumnModified(int column) const;
    void SetColumnModified(int column, bool value);
    void ClearColumnModified();
    // Sets the cursor without events (inside Internal* operations).
    void SetCurrentRow(qint64 row);
    // Storage changes (see the class comment).
    void NotifyRowsInserted(qint64 row, qint64 count);
    void NotifyRowsRemoved(qint64 row, qint64 count);
    void NotifyRowChanged(qint64 row);
    void NotifyDataSetChanged();
    void NotifyLayoutChanged();
    // Sends an event to every data source and link (not while controls are
    // disabled, except deUpdateRecord and the change to dsInactive).
    void DataEvent(TDataEvent event, const TDataEventInfo &info = {});
    // Raises "Dataset not in edit or insert mode" unless editing/inserting.
    void CheckEditing() const;
    // Where field access reads now: the edit buffer (edit/insert, or the
    // buffer being calculated), a stored row (browse, filter, a row being
    // calculated), or nothing (closed, empty). The classic
    // GetActiveRecordBuffer of a subclass maps onto this.
    enum class ActiveSource { None, Row, Buffer };
    ActiveSource ActiveRecord(qint64 *row = nullptr) const;
    // The master link (exists always; active when MasterSource is set).
    TMasterDataLink &MasterLink() const { return *m_masterLink; }
    // Raises "Field 'name' must have a value" for a required data field
    // that is NULL. Post calls it before InternalPost.
    virtual void CheckRequiredFields();

private:
    friend class TField;
    friend class TDataSource;
    friend class TMasterLinkHandler;

    void DoOpen();
    void DoClose();
    void BindFields();
    void UnbindFields();
    void SetState(TDataSetState state);
    void EnsureRowAfter(qint64 row);
    void ScrollTo(qint64 row, bool events);
    void RunChecked(const std::function<void()> &operation, const TDataSetErrorEvent &handler);
    void BeginInsertAppend(bool append);
    bool RowMatches(qint64 row, const QList<TField *> &fields, const QVariantList &values,
                    TLocateOptions options) const;
    QList<TField *> KeyFields(const QString &names) const;
    static QVariantList KeyValues(const QVariant &values, qsizetype count);
    void ClampCursor();
    void ClearEditBuffers();
    qint64 FindRow(const QString &keyFields, const QVariant &keyValues, TLocateOptions options, qint64 from);
    void ComputeCalcFields(qint64 row, bool fromBuffer, std::vector<QVariant> &target) const;
    bool HasCalcFields() const;
    void InvalidateCalc()
    {
        m_calcValid = false;
        m_rowCalcRow = -1;
    }
    static EDatabaseError notEditingError();
    void AddDataSource(TDataSource *source);
    void RemoveDataSource(TDataSource *source);
    void FireEvent(const TDataSetNotifyEvent &event);

    TDataSetState m_state = dsInactive;
    qint64 m_row = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_defaultFields = false;
    bool m_appending = false;
    bool m_destroying = false;
    bool m_notified = false; // a storage change was reported during the current operation
    bool m_posting = false;  // InternalPost is running
    qint64 m_insertRow = -1;
    qint64 m_rowBeforeInsert = -1;
    int m_disableCount = 0;
    TDataSetState m_disableState = dsInactive;
    bool m_stateEventDropped = false;
    bool m_rowSetByOperation = false; // SetCurrentRow was called inside InternalPost/Refresh
    std::vector<std::unique_ptr<TField>> m_fields;
    TFieldDefs m_fieldDefs;
    std::vector<StoredValue> m_buffer;
    std::vector<StoredValue> m_oldValues;
    std::vector<bool> m_columnModified;
    // Calculated values (index = field index) of the active record, and a
    // one-row cache for views reading other rows.
    mutable std::vector<QVariant> m_calcValues;
    mutable bool m_calcValid = false;
    mutable std::vector<QVariant> m_rowCalcValues;
    mutable qint64 m_rowCalcRow = -1;
    // While OnCalcFields runs: where data fields read (a row, or the buffer).
    mutable qint64 m_calcRow = -1;
    mutable bool m_calcFromBuffer = false;
    mutable std::vector<QVariant> *m_calcTarget = nullptr;
    mutable TDataSetState m_stateBeforeCalc = dsInactive;
    QString m_filter;
    bool m_filtered = false;
    QString m_masterFields;
    std::unique_ptr<TMasterDataLink> m_masterLink;
    QList<TDataSource *> m_dataSources;
};

// Formats a double in the shortest form with at most 15 significant digits,
// "." as decimal separator, no trailing zeros: fixed notation when the
// magnitude, rounded to 15 significant digits, is at least 0.00001 (or 0)
// and at most 15 digits precede the point, otherwise mantissa, "E" and
// exponent (1E20, 1.5E-7).
QString FormatFloatDot(double value);
