/*
 * The record set's state machine, built on the Internal* hooks a subclass supplies. Open runs
 * InternalOpen, then binds or creates the fields and fetches only the first rows. Navigation,
 * Insert/Append and Refresh first call CheckBrowseMode, which posts or cancels a pending edit.
 * They end by clamping the cursor and invalidating calculated values. Editing copies the current
 * row into a single edit buffer plus old values, and Post or Cancel clears them. Every change
 * reaches views as DataEvent calls to the registered data sources, held back while controls are
 * disabled.
 */
#include "dataset/TDataSet.h"

#include "dataset/TBlobStream.h"
#include "dataset/TDataSource.h"

#include <limits>

namespace {
constexpr qint64 kAllRows = std::numeric_limits<qint64>::max();

// Saturating addition, so row arithmetic near kAllRows or the qint64 minimum cannot wrap. For
// example, addClamped(kAllRows, 1) stays kAllRows, and MoveBy(kAllRows) from row 5 targets
// kAllRows instead of a negative row.
qint64 addClamped(qint64 a, qint64 b)
{
    if (b > 0 && a > kAllRows - b)
        return kAllRows;
    if (b < 0 && a < std::numeric_limits<qint64>::min() - b)
        return std::numeric_limits<qint64>::min();
    return a + b;
}

EDatabaseError notEditing()
{
    return EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
}
} // namespace

TDataSet::TDataSet() : m_masterLink(std::make_unique<TMasterDataLink>())
{
    // The master link may call back while the record set is closed; only an active record set
    // reacts.
    m_masterLink->OnMasterChange = [this] {
        if (Active())
            MasterChanged();
    };
    m_masterLink->OnMasterDisable = [this] {
        if (Active())
            MasterDisabled();
    };
}

TDataSet::~TDataSet()
{
    // Set first so that FireEvent ignores every handler from here on. The state is forced to
    // inactive without SetState, so no deUpdateState is sent.
    m_destroying = true;
    m_state = dsInactive;
    // The callbacks capture this, so they are cleared before the link is detached.
    m_masterLink->OnMasterChange = nullptr;
    m_masterLink->OnMasterDisable = nullptr;
    m_masterLink->SetDataSource(nullptr);
    // Iterates a copy because detaching a source may change m_dataSources during the loop.
    const auto sources = m_dataSources;
    for (TDataSource *s : sources)
        s->SetDataSet(nullptr);
}

// ---------------------------------------------------------------- state

void TDataSet::SetActive(bool value)
{
    // Opening an open set or closing a closed one does nothing, so no Before/After events fire.
    if (value == Active())
        return;
    if (value)
        DoOpen();
    else
        DoClose();
}

void TDataSet::DoOpen()
{
    FireEvent(BeforeOpen);
    try {
        InternalOpen();
        BindFields();
        ClearEditBuffers();
        // Starts with no current row, so Bof and Eof both hold until the fetch below decides
        // otherwise.
        m_row = -1;
        m_bof = true;
        m_eof = true;
        InvalidateCalc();
        // The raw state is set without SetState, so no deUpdateState goes out yet. RowCount
        // returns 0 while inactive, so the fetch needs this state.
        m_state = dsBrowse; // rows are readable from here on (no events yet)
        FetchUpTo(1);
        if (RowCount() > 0)
            m_row = 0;
        m_eof = RowCount() == 0;
        // Set back to inactive so that SetState sees a change and sends the single deUpdateState
        // for the open.
        m_state = dsInactive;
        SetState(dsBrowse);
    } catch (...) {
        // A failure in any step undoes the open. InternalClose errors are swallowed so that the
        // original exception is the one rethrown, and default fields created here are destroyed.
        m_state = dsInactive;
        try {
            InternalClose();
        } catch (...) {
        }
        UnbindFields();
        m_row = -1;
        SetState(dsInactive);
        throw;
    }
    FireEvent(AfterOpen);
    // AfterScroll fires only when there is a first row to be on.
    if (!IsEmpty())
        FireEvent(AfterScroll);
}

void TDataSet::DoClose()
{
    FireEvent(BeforeClose);
    // The state goes inactive before InternalClose, as the subclass contract requires. DataEvent
    // lets this deUpdateState through even with controls disabled.
    SetState(dsInactive);
    ClearEditBuffers();
    InvalidateCalc();
    // An InternalClose error is held until the fields are unbound and the cursor is reset, so the
    // set always ends closed. AfterClose is then skipped.
    std::exception_ptr error;
    try {
        InternalClose();
    } catch (...) {
        error = std::current_exception();
    }
    UnbindFields();
    m_row = -1;
    m_bof = m_eof = true;
    if (error)
        std::rethrow_exception(error);
    FireEvent(AfterClose);
}

void TDataSet::BindFields()
{
    // With no persistent fields, one field is created per definition and lives only for this open;
    // UnbindFields destroys it. FieldNo is the 1-based definition index, so field 1 reads column
    // 0.
    if (m_fields.empty()) {
        m_defaultFields = true;
        for (int i = 0; i < m_fieldDefs.Count(); ++i) {
            const TFieldDef &def = m_fieldDefs[i];
            std::unique_ptr<TField> f = CreateFieldFor(def);
            if (f->FieldName().isEmpty())
                f->m_fieldName = def.Name;
            f->SetRequired(def.Required);
            if (def.ReadOnly)
                f->m_readOnly = true;
            if (def.InternalCalcField)
                f->SetFieldKind(fkInternalCalc);
            f->m_fieldNo = i + 1;
            f->m_dataSet = this;
            m_fields.push_back(std::move(f));
        }
        return;
    }
    // Persistent fields are matched to a definition by name, and calculated fields keep FieldNo 0.
    // A missing name, or a type from another family, aborts the open.
    m_defaultFields = false;
    for (auto &f : m_fields) {
        f->m_fieldNo = 0;
        if (f->Calculated())
            continue;
        const int i = m_fieldDefs.IndexOf(f->FieldName());
        if (i < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
        if (!FieldFitsDef(*f, m_fieldDefs[i]))
            throw EDatabaseError(QStringLiteral("Type mismatch for field '%1'").arg(f->FieldName()));
        f->m_fieldNo = i + 1;
    }
}

void TDataSet::UnbindFields()
{
    // Default fields are destroyed; persistent fields stay owned but lose their column binding.
    if (m_defaultFields) {
        m_fields.clear();
        m_defaultFields = false;
        return;
    }
    for (auto &f : m_fields)
        f->m_fieldNo = 0;
}

void TDataSet::SetState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    InvalidateCalc();
    DataEvent(deUpdateState);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckEditing() const
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw notEditing();
}

bool TDataSet::IsEmpty() const
{
    // An insert into an empty set counts as non-empty, because the pending record is there.
    return !Active() || (m_state != dsInsert && RowCount() == 0);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // Controls get deCheckBrowseMode, then deUpdateRecord through UpdateRecord, so pending editor
    // input is in the fields before the choice between Post (something modified) and Cancel (an
    // untouched edit).
    DataEvent(deCheckBrowseMode);
    if (m_state == dsEdit || m_state == dsInsert) {
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    FireEvent(BeforeRefresh);
    // Cleared on both sides, so only a SetCurrentRow inside InternalRefresh sets it and none stays
    // set afterwards.
    m_rowSetByOperation = false;
    InternalRefresh();
    m_rowSetByOperation = false;
    // Pulls the kept row, or the row InternalRefresh chose, back into the new row count.
    ClampCursor();
    InvalidateCalc();
    NotifyDataSetChanged();
    FireEvent(AfterRefresh);
}

// ---------------------------------------------------------------- rows

qint64 TDataSet::RowCount() const
{
    return Active() ? InternalRowCount() : 0;
}

bool TDataSet::HasMoreRows() const
{
    return Active() && InternalRowsPending();
}

qint64 TDataSet::GetRecordCount() const
{
    // The extra one signals that more rows exist without fetching them: 50 buffered rows with more
    // pending report 51.
    return InternalRowCount() + (InternalRowsPending() ? 1 : 0);
}

qint64 TDataSet::RecordCount() const
{
    return Active() ? GetRecordCount() : 0;
}

qint64 TDataSet::FetchMore(qint64 count)
{
    if (!HasMoreRows() || count <= 0)
        return 0;
    const qint64 before = RowCount();
    // Asks for the total wanted, not the increment: 100 buffered rows and count 50 request 150.
    // Views learn of the new rows through deRowsInserted at the old end.
    InternalFetchRows(addClamped(before, count));
    const qint64 added = RowCount() - before;
    if (added > 0) {
        m_rowCalcRow = -1;
        DataEvent(deRowsInserted, {nullptr, before, added, 0});
    }
    return added;
}

void TDataSet::FetchUpTo(qint64 row)
{
    const qint64 have = RowCount();
    if (row < have || !HasMoreRows())
        return;
    // Turns an inclusive row into the number of rows still missing: with 10 rows, row 14 fetches 5
    // more. kAllRows is passed through unchanged to fetch everything.
    FetchMore(row == kAllRows ? kAllRows : row + 1 - have);
}

void TDataSet::EnsureRowAfter(qint64 row)
{
    // Buffers the row after row, when one is pending: for row 4 that is row 5. A negative row
    // buffers rows 0 and 1.
    FetchUpTo(row < 0 ? 1 : addClamped(row, 1));
}

void TDataSet::ClampCursor()
{
    const qint64 n = RowCount();
    if (n == 0) {
        m_row = -1;
        m_bof = m_eof = true;
        return;
    }
    if (m_row >= n)
        m_row = n - 1;
    if (m_row < 0)
        m_row = 0;
    EnsureRowAfter(m_row);
}

void TDataSet::SetCurrentRow(qint64 row)
{
    m_row = row;
    // Post reads this flag, so the row the subclass chose replaces InsertTargetRow.
    m_rowSetByOperation = true;
    InvalidateCalc();
}

// ---------------------------------------------------------------- navigation

void TDataSet::First()
{
    CheckBrowseMode();
    FireEvent(BeforeScroll);
    const qint64 old = m_row;
    FetchUpTo(1);
    m_row = RowCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_row < 0;
    InvalidateCalc();
    // The delta is measured from the old row: from row 7 it is -7, and from an empty start (-1) it
    // is 1.
    DataEvent(deDataSetScroll, {nullptr, m_row, 0, m_row - old});
    FireEvent(AfterScroll);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    FireEvent(BeforeScroll);
    const qint64 old = m_row;
    // Every pending row is fetched, so the cursor lands on the real last row, not the last
    // buffered one.
    FetchUpTo(kAllRows);
    m_row = RowCount() - 1;
    m_eof = true;
    m_bof = m_row < 0;
    InvalidateCalc();
    DataEvent(deDataSetScroll, {nullptr, m_row, 0, m_row - old});
    FireEvent(AfterScroll);
}

qint64 TDataSet::MoveBy(qint64 distance)
{
    CheckBrowseMode();
    FireEvent(BeforeScroll);
    const qint64 old = m_row;
    // Moving forward at Eof, or backward at Bof, leaves the cursor where it is. Moved is then 0
    // and no scroll data event goes out, although Before/AfterScroll still fire.
    if (distance > 0 && !m_eof) {
        m_bof = false;
        qint64 target = addClamped(m_row, distance);
        // One row past the target is fetched. A target beyond the rows stops on the last row and
        // sets Eof: from row 8 of 10, MoveBy(5) moves 1.
        FetchUpTo(addClamped(target, 1));
        const qint64 last = RowCount() - 1;
        if (target > last) {
            target = last;
            m_eof = true;
        }
        m_row = target;
    } else if (distance < 0 && !m_bof) {
        m_eof = false;
        qint64 target = addClamped(m_row, distance);
        // Going before the first row stops on row 0 (or -1 when empty) and sets Bof.
        if (target < 0) {
            target = RowCount() > 0 ? 0 : -1;
            m_bof = true;
        }
        m_row = target;
    }
    const qint64 moved = m_row - old;
    if (moved != 0) {
        InvalidateCalc();
        DataEvent(deDataSetScroll, {nullptr, m_row, 0, moved});
    }
    FireEvent(AfterScroll);
    return moved;
}

void TDataSet::ScrollTo(qint64 row, bool events)
{
    if (events)
        FireEvent(BeforeScroll);
    const qint64 old = m_row;
    FetchUpTo(addClamped(row, 1));
    const qint64 n = RowCount();
    // Clamps the target: row 50 of 20 rows lands on 19, and an empty set gives -1 with Bof and Eof
    // set.
    m_row = n == 0 ? -1 : qBound<qint64>(0, row, n - 1);
    m_bof = m_eof = n == 0;
    InvalidateCalc();
    if (m_row != old)
        DataEvent(deDataSetScroll, {nullptr, m_row, 0, m_row - old});
    if (events)
        FireEvent(AfterScroll);
}

void TDataSet::GotoRow(qint64 row)
{
    CheckActive();
    // Quick exit when the row is already current and nothing is being edited. Otherwise pending
    // changes are posted or cancelled first, and the row is compared again because that can move
    // the cursor.
    if (row == m_row && m_state == dsBrowse)
        return;
    CheckBrowseMode();
    if (row == m_row)
        return;
    ScrollTo(row, true);
}

qint64 TDataSet::RecNo() const
{
    if (!Active() || m_row < 0)
        return -1;
    // During Append the target row equals RowCount(), past the stored rows, so it has no record
    // number yet.
    if (m_state == dsInsert && m_row >= RowCount())
        return -1;
    return RowToRecordIndex(m_row);
}

void TDataSet::SetRecNo(qint64 value)
{
    CheckBrowseMode();
    if (value == RecNo())
        return;
    // The record number is mapped back to a row because a subclass may hide records.
    ScrollTo(RecordIndexToRow(value), true);
}

// ---------------------------------------------------------------- editing

void TDataSet::ClearEditBuffers()
{
    m_buffer.clear();
    m_oldValues.clear();
    // The marks are sized to the current definitions, so every column starts unmodified.
    m_columnModified.assign(size_t(m_fieldDefs.Count()), false);
    m_modified = false;
}

void TDataSet::RunChecked(const std::function<void()> &operation, const TDataSetErrorEvent &handler)
{
    // Repeats the operation while the handler answers with anything other than daFail or daAbort,
    // letting it correct the data and retry. With no handler the error propagates unchanged. Only
    // EDatabaseError reaches the handler.
    for (;;) {
        try {
            operation();
            return;
        } catch (const EDatabaseError &e) {
            TDataAction action = daFail;
            if (handler)
                handler(this, e, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                throw EAbort();
        }
    }
}

void TDataSet::Edit()
{
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    CheckActive();
    // Editing an empty record set starts an insert instead.
    if (RowCount() == 0) {
        Insert();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    FireEvent(BeforeEdit);
    RunChecked(
        [this] {
            const int n = m_fieldDefs.Count();
            m_buffer.assign(size_t(n), StoredValue{});
            for (int c = 0; c < n; ++c)
                m_buffer[size_t(c)] = StoredValue::of(GetFieldData(m_row, c));
            // The old values are a copy of the row as it was read when editing began.
            m_oldValues = m_buffer;
            m_columnModified.assign(size_t(n), false);
            InternalEdit();
        },
        OnEditError);
    // Reset after InternalEdit, so Modified reflects only the writes made after editing began.
    m_modified = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    FireEvent(AfterEdit);
}

void TDataSet::BeginInsertAppend(bool append)
{
    CheckBrowseMode();
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    FireEvent(BeforeInsert);
    FireEvent(BeforeScroll);
    // Append buffers every pending row first, because the new record goes after the end of the
    // complete result.
    if (append)
        FetchUpTo(kAllRows);
    m_rowBeforeInsert = m_row;
    m_appending = append;
    // Insert places the new record at the current row, or at 0 when the set is empty (cursor -1).
    // Append places it after the last row: with 12 rows that is row 12.
    m_insertRow = append ? RowCount() : qMax<qint64>(m_row, 0);
    const int n = m_fieldDefs.Count();
    m_buffer.assign(size_t(n), StoredValue{});
    m_oldValues.clear();
    m_columnModified.assign(size_t(n), false);
    // If initialising fails, the buffers are dropped. The state is still browse, so nothing else
    // needs undoing.
    try {
        InternalInitRecord();
        InternalInsert();
    } catch (...) {
        ClearEditBuffers();
        m_insertRow = -1;
        throw;
    }
    m_row = m_insertRow;
    SetState(dsInsert);
    // A failing OnNewRecord backs the insert out: the cursor is restored and the state returns to
    // browse before the error is rethrown.
    try {
        FireEvent(OnNewRecord);
    } catch (...) {
        ClearEditBuffers();
        m_row = m_rowBeforeInsert;
        m_insertRow = -1;
        SetState(dsBrowse);
        ClampCursor();
        throw;
    }
    m_modified = false;
    DataEvent(deRecordChange);
    FireEvent(AfterInsert);
    FireEvent(AfterScroll);
}

void TDataSet::Insert()
{
    BeginInsertAppend(false);
}

void TDataSet::Append()
{
    BeginInsertAppend(true);
}

void TDataSet::UpdateRecord()
{
    CheckEditing();
    DataEvent(deUpdateRecord);
}

void TDataSet::CheckRequiredFields()
{
    for (auto &f : m_fields) {
        if (f->FieldKind() == fkData && f->Required() && !f->ReadOnly() && f->IsNull())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
    }
}

void TDataSet::Post()
{
    UpdateRecord();
    DataEvent(deCheckBrowseMode);
    FireEvent(BeforePost);
    const bool inserting = m_state == dsInsert;
    // Comparing against this count lets the base add one deDataSetChange when InternalPost changed
    // the count without a Notify call.
    const qint64 countBefore = RowCount();
    // A failure that RunChecked rethrows skips everything below, so the state, buffer and cursor
    // stay as they were and the post can be tried again.
    RunChecked(
        [this] {
            CheckRequiredFields();
            m_notified = false;
            m_rowSetByOperation = false;
            // While set, InsertPending is false, so views stop showing the extra row once the
            // storage holds it. It is reset on failure so the row shows again.
            m_posting = true;
            try {
                InternalPost();
            } catch (...) {
                m_posting = false;
                throw;
            }
            m_posting = false;
        },
        OnPostError);
    if (!m_notified && RowCount() != countBefore)
        NotifyDataSetChanged();
    // When the subclass made no SetCurrentRow call, the inserted record is assumed to sit at
    // InsertTargetRow.
    if (inserting && !m_rowSetByOperation)
        m_row = m_insertRow;
    m_rowSetByOperation = false;
    ClearEditBuffers();
    m_insertRow = -1;
    SetState(dsBrowse);
    ClampCursor();
    DataEvent(deRecordChange);
    FireEvent(AfterPost);
}

void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    FireEvent(BeforeCancel);
    const bool inserting = m_state == dsInsert;
    InternalCancel();
    ClearEditBuffers();
    // A cancelled insert returns to the row that was current before it; a cancelled edit keeps its
    // row.
    if (inserting)
        m_row = m_rowBeforeInsert;
    m_insertRow = -1;
    SetState(dsBrowse);
    ClampCursor();
    DataEvent(deRecordChange);
    FireEvent(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting the unposted insert record only cancels it.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (RowCount() == 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    DataEvent(deCheckBrowseMode);
    FireEvent(BeforeDelete);
    FireEvent(BeforeScroll);
    const qint64 countBefore = RowCount();
    RunChecked(
        [this] {
            m_notified = false;
            InternalDelete();
        },
        OnDeleteError);
    if (!m_notified && RowCount() != countBefore)
        NotifyDataSetChanged();
    ClearEditBuffers();
    SetState(dsBrowse);
    // The cursor keeps its index, which now shows the following row, or moves to the new last row
    // when the last row was deleted.
    ClampCursor();
    InvalidateCalc();
    DataEvent(deRecordChange);
    FireEvent(AfterDelete);
    FireEvent(AfterScroll);
}

// ---------------------------------------------------------------- buffer services

void TDataSet::SetBufferValue(int column, StoredValue value)
{
    if (column < 0 || column >= m_fieldDefs.Count())
        return;
    // Out-of-range columns are ignored, and a cleared buffer is regrown to the definition count
    // before the write.
    if (m_buffer.size() < size_t(m_fieldDefs.Count()))
        m_buffer.resize(size_t(m_fieldDefs.Count()));
    m_buffer[size_t(column)] = std::move(value);
    SetColumnModified(column, true);
}

bool TDataSet::ColumnModified(int column) const
{
    return column >= 0 && size_t(column) < m_columnModified.size() && m_columnModified[size_t(column)];
}

void TDataSet::SetColumnModified(int column, bool value)
{
    if (column < 0)
        return;
    // The marks grow on demand, so a column beyond their current size can still be marked.
    if (m_columnModified.size() <= size_t(column))
        m_columnModified.resize(size_t(column) + 1, false);
    m_columnModified[size_t(column)] = value;
}

void TDataSet::ClearColumnModified()
{
    std::fill(m_columnModified.begin(), m_columnModified.end(), false);
}

// ---------------------------------------------------------------- fields

TField *TDataSet::FindField(const QString &name) const
{
    // Case-insensitive linear scan; when names are duplicated, the first field wins.
    for (const auto &f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

TField *TDataSet::FieldByNumber(int fieldNo) const
{
    // Unbound and calculated fields have FieldNo 0, so looking up 0 returns the first of them.
    for (const auto &f : m_fields)
        if (f->FieldNo() == fieldNo)
            return f.get();
    return nullptr;
}

QStringList TDataSet::GetFieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f->FieldName();
    return names;
}

void TDataSet::UpdateFieldDefs()
{
    if (m_fieldDefs.Count() == 0)
        InternalInitFieldDefs();
}

TField *TDataSet::AddField(std::unique_ptr<TField> field)
{
    // Fields can be added or cleared only while the set is closed, because opening binds them to
    // the definitions.
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    field->m_dataSet = this;
    field->m_persistent = true;
    m_fields.push_back(std::move(field));
    return m_fields.back().get();
}

void TDataSet::ClearFields()
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_fields.clear();
    m_defaultFields = false;
}

std::unique_ptr<TField> TDataSet::CreateFieldFor(const TFieldDef &def)
{
    return TField::CreateForType(def.DataType, def.Size);
}

bool TDataSet::FieldFitsDef(const TField &field, const TFieldDef &def) const
{
    // Integer kinds share family 1, float kinds 2 and text kinds 3. Every other type gets a family
    // of its own, so ftInteger fits ftLargeint, but any other type fits only itself.
    auto family = [](TFieldType t) {
        switch (t) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
            return 1;
        case ftFloat:
        case ftCurrency:
        case ftDecimal:
            return 2;
        case ftString:
        case ftMemo:
            return 3;
        default:
            return 100 + int(t);
        }
    };
    return family(field.DataType()) == family(def.DataType);
}

// ---------------------------------------------------------------- notifications

void TDataSet::DisableControls()
{
    // Nested calls are counted; only the outermost call records the state to compare against in
    // the last EnableControls.
    if (m_disableCount++ == 0) {
        m_disableState = m_state;
        m_stateEventDropped = false;
    }
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // Re-sends deUpdateState if the state differs or one was dropped meanwhile. It then sends a
    // single deDataSetChange so views reload, unless the set was closed before or is closed now.
    if (m_disableState != m_state || m_stateEventDropped)
        DataEvent(deUpdateState);
    m_stateEventDropped = false;
    if (m_disableState != dsInactive && m_state != dsInactive)
        DataEvent(deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent event, const TDataEventInfo &info)
{
    // Any change to row data clears the one-row calculated cache, even when the event itself is
    // held back.
    if (event == deFieldChange || event == deRowChanged || event == deRowsInserted ||
        event == deRowsRemoved || event == deDataSetChange)
        m_rowCalcRow = -1;
    // Closing always reaches the links, even with controls disabled: they
    // must let go of the fields that are about to be destroyed.
    if (m_disableCount > 0 && event != deUpdateRecord && !(event == deUpdateState && m_state == dsInactive)) {
        if (event == deUpdateState)
            m_stateEventDropped = true;
        return;
    }
    // Iterates a copy and rechecks membership, because a handler may detach a source while events
    // are delivered.
    const auto sources = m_dataSources;
    for (TDataSource *s : sources)
        if (m_dataSources.contains(s))
            s->DataEvent(event, info);
}

void TDataSet::NotifyRowsInserted(qint64 row, qint64 count)
{
    // Marks the operation as reported, even for count 0, so Post and Delete add no fallback
    // deDataSetChange.
    m_notified = true;
    if (count > 0)
        DataEvent(deRowsInserted, {nullptr, row, count, 0});
}

void TDataSet::NotifyRowsRemoved(qint64 row, qint64 count)
{
    m_notified = true;
    if (count > 0)
        DataEvent(deRowsRemoved, {nullptr, row, count, 0});
}

void TDataSet::NotifyRowChanged(qint64 row)
{
    m_notified = true;
    DataEvent(deRowChanged, {nullptr, row, 1, 0});
}

void TDataSet::NotifyDataSetChanged()
{
    m_notified = true;
    InvalidateCalc();
    DataEvent(deDataSetChange);
}

void TDataSet::NotifyLayoutChanged()
{
    if (Active())
        DataEvent(deLayoutChange);
}

void TDataSet::AddDataSource(TDataSource *source)
{
    if (!m_dataSources.contains(source))
        m_dataSources.append(source);
}

void TDataSet::RemoveDataSource(TDataSource *source)
{
    m_dataSources.removeAll(source);
}

void TDataSet::FireEvent(const TDataSetNotifyEvent &event)
{
    // Handlers never run once destruction has started.
    if (event && !m_destroying)
        event(this);
}

std::unique_ptr<TBlobStream> TDataSet::CreateBlobStream(TField *field, TBlobStreamMode mode)
{
    // Constructing the default stream raises for a read-only field, or for a writing mode outside
    // edit or insert state.
    return std::make_unique<TBlobStream>(field, mode);
}
