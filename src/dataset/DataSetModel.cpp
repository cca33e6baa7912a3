/*
 * Presents a TDataSet, reached through a TDataSource, as a Qt table model. A TDataLink subclass
 * forwards the record set's notices, and the model updates its own row count and list of visible
 * columns with begin/end calls, or with a full Reset when the counts disagree. A record being
 * inserted but not yet stored shows as an extra model row at m_pendingRow, and StorageRow and
 * ModelRow translate between model rows and storage rows. The current row is kept in step with an
 * attached QItemSelectionModel in both directions, and m_syncing stops each side's moves from
 * echoing back. setData moves the record set, edits the field, and may post, reporting failures
 * through editFailed and, when m_showErrors is set, through a message box.
 */
#include "dataset/DataSetModel.h"

#include "core/Prompts.h"
#include "dataset/CellText.h"
#include "dataset/DatabaseError.h"
#include "dataset/TDataSet.h"
#include "dataset/TDataSource.h"

#include <QItemSelectionModel>

namespace {
// While the model restructures itself the selection model moves its current
// index on its own; those moves must not reach the record set.
class SyncGuard
{
public:
    // The flag's earlier value is restored, not cleared, so nested guards (OnRowsInserted calling
    // Reset) keep it set until the outermost guard ends.
    explicit SyncGuard(bool &flag) : m_flag(flag), m_saved(flag) { m_flag = true; }
    ~SyncGuard() { m_flag = m_saved; }

private:
    bool &m_flag;
    bool m_saved;
};
} // namespace

class DataSetModel::Link : public TDataLink
{
public:
    explicit Link(DataSetModel *model) : m_model(model) {}

protected:
    // Activation, a new record set, or a layout change all rebuild the model from scratch.
    void ActiveChanged() override { m_model->Reset(); }
    void DataSetChanged() override { m_model->Reset(); }
    void LayoutChanged() override { m_model->Reset(); }
    void DataSetScrolled(qint64) override { m_model->OnScrolled(); }
    void RecordChanged(TField *field) override { m_model->OnRecordChanged(field); }
    void EditingChanged() override { m_model->OnStateChanged(); }
    void RowsInserted(qint64 row, qint64 count) override { m_model->OnRowsInserted(row, count); }
    void RowsRemoved(qint64 row, qint64 count) override { m_model->OnRowsRemoved(row, count); }
    void RowChanged(qint64 row) override { m_model->OnRowChanged(row); }

private:
    DataSetModel *m_model;
};

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent), m_link(std::make_unique<Link>(this))
{}

DataSetModel::~DataSetModel()
{
    // Detach without resetting: no signals from a model being destroyed.
    m_link.reset();
}

TDataSource *DataSetModel::DataSource() const
{
    return m_link->DataSource();
}

void DataSetModel::SetDataSource(TDataSource *source)
{
    m_link->SetDataSource(source);
    // Reset follows because the columns and rows now belong to a different source.
    Reset();
}

TDataSet *DataSetModel::DataSet() const
{
    // An inactive link counts as no record set, so every method below treats it like a null one.
    return m_link->Active() ? m_link->DataSet() : nullptr;
}

TField *DataSetModel::FieldOfColumn(int column) const
{
    // A column out of range gives null, not an error.
    return column >= 0 && size_t(column) < m_columns.size() ? m_columns[size_t(column)] : nullptr;
}

int DataSetModel::ColumnOfField(const TField *field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == field)
            return int(i);
    return -1;
}

void DataSetModel::SetReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    m_readOnly = value;
    // Every cell is reported as changed, since the result of flags() for each one depends on
    // m_readOnly.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---------------------------------------------------------------- row mapping

qint64 DataSetModel::StorageRow(int row) const
{
    // With the placeholder row at 2, model rows 0 and 1 map to storage rows 0 and 1, row 2 maps to
    // -1 because it is not stored yet, and row 3 maps to storage row 2.
    if (m_pendingRow < 0 || row < m_pendingRow)
        return row;
    if (row == m_pendingRow)
        return -1;
    return row - 1;
}

// This is the inverse of StorageRow: with the placeholder at 2, storage row 2 becomes model row 3.
// A negative storage row gives -1.
int DataSetModel::ModelRow(qint64 storageRow) const
{
    if (storageRow < 0)
        return -1;
    if (m_pendingRow < 0 || storageRow < m_pendingRow)
        return int(storageRow);
    return int(storageRow + 1);
}

int DataSetModel::CurrentRow() const
{
    TDataSet *ds = DataSet();
    if (!ds)
        return -1;
    // While inserting, the current row is the placeholder, which has no storage row.
    if (ds->State() == dsInsert && m_pendingRow >= 0)
        return int(m_pendingRow);
    const qint64 row = ds->CurrentRow();
    // A record set row the model has not counted yet has no model row.
    if (row < 0 || row >= m_rowCount)
        return -1;
    return ModelRow(row);
}

// ---------------------------------------------------------------- notifications

void DataSetModel::RebuildColumns()
{
    // Only visible fields become columns, so a column's number can differ from its field's index.
    m_columns.clear();
    if (TDataSet *ds = DataSet())
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->Visible())
                m_columns.push_back(ds->Fields(i));
}

void DataSetModel::Reset()
{
    {
        // The guard keeps the selection model's own moves during the reset away from the record
        // set; SyncSelection then runs after the guard ends and puts the current index right.
        SyncGuard guard(m_syncing);
        beginResetModel();
        RebuildColumns();
        TDataSet *ds = DataSet();
        m_rowCount = ds ? ds->RowCount() : 0;
        m_pendingRow = -1;
        // The target row is clamped to the rows known: a target of 10 with 4 rows puts the
        // placeholder at 4, after the last row.
        if (ds && ds->InsertPending())
            m_pendingRow = qBound<qint64>(0, ds->InsertTargetRow(), m_rowCount);
        endResetModel();
    }
    SyncSelection();
}

void DataSetModel::BeginPendingInsert()
{
    SyncGuard guard(m_syncing);
    TDataSet *ds = DataSet();
    // Runs only when OnStateChanged found an insert pending, so ds is set.
    const qint64 row = qBound<qint64>(0, ds->InsertTargetRow(), m_rowCount);
    beginInsertRows({}, int(row), int(row));
    m_pendingRow = row;
    endInsertRows();
}

void DataSetModel::EndPendingInsert()
{
    SyncGuard guard(m_syncing);
    // Removes the placeholder row that BeginPendingInsert added.
    const int row = int(m_pendingRow);
    beginRemoveRows({}, row, row);
    m_pendingRow = -1;
    endRemoveRows();
}

void DataSetModel::OnStateChanged()
{
    TDataSet *ds = DataSet();
    const bool inserting = ds && ds->InsertPending();
    // Both conditions check the placeholder's current state, so repeated state notices add or
    // remove it only once.
    if (inserting && m_pendingRow < 0)
        BeginPendingInsert();
    else if (!inserting && m_pendingRow >= 0)
        EndPendingInsert();
    SyncSelection();
}

void DataSetModel::OnRowsInserted(qint64 row, qint64 count)
{
    SyncGuard guard(m_syncing);
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    // The post stored the record at the placeholder's own position, so the placeholder turns into
    // a stored row without views seeing a row removed and inserted.
    if (m_pendingRow >= 0 && ds->State() == dsInsert && count == 1 && row == m_pendingRow) {
        // The record being inserted was stored where the view already shows it.
        m_pendingRow = -1;
        m_rowCount += 1;
        if (!m_columns.empty())
            emit dataChanged(index(int(row), 0), index(int(row), int(m_columns.size()) - 1));
        return;
    }
    // Any other insert drops the placeholder first, so the record set's row numbers match the
    // model's rows again.
    if (m_pendingRow >= 0)
        EndPendingInsert();
    // The notice must agree with the record set: 10 rows plus 2 inserted must leave the record set
    // with 12. Otherwise the model rebuilds from scratch.
    if (row < 0 || row > m_rowCount || m_rowCount + count != ds->RowCount()) {
        Reset();
        return;
    }
    beginInsertRows({}, int(row), int(row + count - 1));
    m_rowCount += count;
    endInsertRows();
}

void DataSetModel::OnRowsRemoved(qint64 row, qint64 count)
{
    SyncGuard guard(m_syncing);
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    if (m_pendingRow >= 0)
        EndPendingInsert();
    // Rows 8 and 9 of 10 may be removed incrementally; a range that runs past m_rowCount, or a
    // count that does not match the record set, forces a Reset.
    if (row < 0 || row + count > m_rowCount || m_rowCount - count != ds->RowCount()) {
        Reset();
        return;
    }
    beginRemoveRows({}, int(row), int(row + count - 1));
    m_rowCount -= count;
    endRemoveRows();
}

void DataSetModel::OnRowChanged(qint64 row)
{
    // The record set reports a storage row, which shifts by one at or after the placeholder.
    const int r = ModelRow(row);
    if (r >= 0 && r < rowCount() && !m_columns.empty())
        emit dataChanged(index(r, 0), index(r, int(m_columns.size()) - 1));
}

void DataSetModel::OnRecordChanged(TField *field)
{
    const int r = CurrentRow();
    if (r >= 0 && r < rowCount() && !m_columns.empty()) {
        // A field with no column (hidden, or no field given) refreshes the whole row.
        const int c = field ? ColumnOfField(field) : -1;
        if (c >= 0)
            emit dataChanged(index(r, c), index(r, c));
        else
            emit dataChanged(index(r, 0), index(r, int(m_columns.size()) - 1));
    }
    SyncSelection();
}

void DataSetModel::OnScrolled()
{
    SyncSelection();
    // The signal carries the model row, which is -1 when no row is current.
    emit currentRowChanged(CurrentRow());
}

void DataSetModel::AttachSelectionModel(QItemSelectionModel *selection)
{
    // Only this model's connections to the previous selection model are removed.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                // Only user moves on this model's indexes reach the record set; moves made while
                // syncing are ignored.
                if (!m_syncing && current.isValid() && current.model() == this)
                    SetCurrentRow(current.row());
            });
    SyncSelection();
}

void DataSetModel::SyncSelection()
{
    // A selection model attached to another model is left alone.
    if (!m_selection || m_syncing || m_selection->model() != this)
        return;
    const int row = CurrentRow();
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex current = m_selection->currentIndex();
    // If the current index is already on the row, nothing is done, which keeps the user's
    // selection intact.
    if (current.isValid() && current.row() == row)
        return;
    // The current column is kept so that the cursor stays in its column.
    const int column = current.isValid() ? current.column() : 0;
    m_syncing = true;
    m_selection->setCurrentIndex(index(row, qMax(column, 0)),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

void DataSetModel::ReportError(const QString &message)
{
    emit editFailed(message);
    // editFailed is always emitted; a message box appears only when m_showErrors is set.
    if (m_showErrors)
        prompts().showError(message);
}

Guarded::Report DataSetModel::reporter()
{
    return [this](const QString &message) { ReportError(message); };
}

void DataSetModel::SetCurrentRow(int row)
{
    TDataSet *ds = DataSet();
    if (!ds || row < 0 || row >= rowCount())
        return;
    // Whatever Guarded::Run reports is passed to ReportError through reporter().
    Guarded::Run(
        [&] {
            if (row != CurrentRow()) {
                // Post first: the model's rows are renumbered when a pending
                // insert becomes a stored row, so map the row only afterwards.
                ds->CheckBrowseMode();
                const qint64 storage = StorageRow(row);
                if (storage >= 0)
                    ds->GotoRow(storage);
            }
        },
        reporter());
    // If the record set did not end up on the row, because a post or a move failed, the selection
    // is put back later. The call is queued so that it runs after the selection change that called
    // this method.
    if (CurrentRow() != row)
        QMetaObject::invokeMethod(
            this, [this] { SyncSelection(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- model interface

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The placeholder, when there is one, adds one row.
    return int(m_rowCount + (m_pendingRow >= 0 ? 1 : 0));
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    TDataSet *ds = DataSet();
    TField *field = FieldOfColumn(index.column());
    if (!ds || !field || index.row() < 0 || index.row() >= rowCount())
        return {};
    if (role == FieldNameRole)
        return field->FieldName();
    if (role == Qt::TextAlignmentRole) {
        // Numeric types are right-aligned; every other type keeps the view's default alignment.
        switch (field->DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
        case ftFloat:
        case ftCurrency:
        case ftDecimal:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != NullRole && role != RawTextRole &&
        role != Qt::ToolTipRole)
        return {};
    const qint64 storage = StorageRow(index.row());
    const bool pending = storage < 0;
    // A row the record set no longer holds shows as empty.
    if (!pending && storage >= ds->RowCount())
        return {};
    try {
        // The placeholder reads the current record's field, while stored rows are read by index
        // without moving the record set.
        const bool isNull = pending ? field->IsNull() : field->IsNullAt(storage);
        switch (role) {
        case NullRole:
            return isNull;
        case Qt::DisplayRole:
            // A NULL shows as empty, except for blob fields while markers are on, which
            // DisplayText shows as a marker.
            if (isNull && !(m_memoMarkers && field->IsBlob()))
                return {};
            return DisplayText(*field, storage, isNull);
        case Qt::ToolTipRole:
            return isNull ? QVariant() : QVariant(TooltipText(*field, storage));
        case Qt::EditRole:
        case RawTextRole:
            if (isNull)
                return QString();
            return pending ? field->AsString() : field->AsStringAt(storage);
        default:
            return {};
        }
    } catch (const EConvertError &e) {
        // A value that does not convert shows its error in the cell.
        return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(e.message()) : QVariant();
    } catch (const EDatabaseError &e) {
        return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(e.message()) : QVariant();
    }
}

bool DataSetModel::ShowsMarker(const TField &field) const
{
    return m_memoMarkers && field.DataType() == ftMemo;
}

QString DataSetModel::DisplayText(const TField &field, qint64 storage, bool isNull) const
{
    const bool pending = storage < 0;
    if (ShowsMarker(field))
        return pending ? field.DisplayText() : field.DisplayTextAt(storage);
    if (field.DataType() == ftBlob) {
        if (isNull)
            return m_memoMarkers ? QStringLiteral("(Blob)") : QString();
        // pendingBytes holds the copy that the view on the next line points into, so it must live
        // as long as that view.
        const QByteArray pendingBytes = pending ? field.AsBytes() : QByteArray();
        const QByteArrayView bytes = pending ? QByteArrayView(pendingBytes) : field.DataAt(storage).bytes();
        // With markers on, an empty blob shows the same marker as a NULL one.
        if (bytes.isEmpty() && m_memoMarkers)
            return QStringLiteral("(Blob)");
        return CellText::Binary(bytes);
    }
    if (isNull)
        return {};
    return CellText::FirstLine(pending ? field.AsString() : field.AsStringAt(storage));
}

QString DataSetModel::TooltipText(const TField &field, qint64 storage) const
{
    const bool pending = storage < 0;
    if (field.DataType() == ftBlob) {
        // A blob's tooltip is the same text as its cell; Binary already limits it to kMaxHexBytes.
        if (pending)
            return CellText::Binary(field.AsBytes());
        return CellText::Binary(field.DataAt(storage).bytes());
    }
    return CellText::Tooltip(pending ? field.AsString() : field.AsStringAt(storage));
}

void DataSetModel::SetMemoMarkers(bool on)
{
    if (m_memoMarkers == on)
        return;
    m_memoMarkers = on;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        TField *field = FieldOfColumn(section);
        if (!field)
            return {};
        if (role == Qt::DisplayRole)
            return field->DisplayLabel();
        if (role == FieldNameRole)
            return field->FieldName();
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemNeverHasChildren;
    TDataSet *ds = DataSet();
    TField *field = FieldOfColumn(index.column());
    // A cell is editable only when the model, the record set, and the field all allow it, the
    // field is a stored non-blob field (FieldNo above zero), and it is not calculated.
    if (ds && field && !m_readOnly && ds->CanModify() && !field->ReadOnly() && !field->Calculated() &&
        !field->IsBlob() && field->FieldNo() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TDataSet *ds = DataSet();
    TField *field = FieldOfColumn(index.column());
    if (!ds || !field)
        return false;
    bool stored = false;
    Guarded::Run(
        [&] {
            // Moving to another row first posts any pending edit. A row that is the placeholder or
            // no longer exists stores nothing, and the method returns false.
            if (index.row() != CurrentRow()) {
                ds->CheckBrowseMode();
                const qint64 storage = StorageRow(index.row());
                if (storage < 0 || storage >= ds->RowCount())
                    return;
                ds->GotoRow(storage);
            }
            bool started = false;
            // started records whether this call began the edit, so that only such an edit is
            // cancelled or posted here.
            if (ds->State() == dsBrowse) {
                ds->Edit();
                started = true;
            }
            try {
                // A cell editor shows NULL as an empty text: that text coming
                // back unchanged leaves the value NULL (not an empty value).
                const bool emptyForNull =
                    field->IsNull() && value.typeId() == QMetaType::QString && value.toString().isEmpty();
                if (!value.isValid() || value.isNull() || emptyForNull)
                    field->Clear();
                else
                    field->SetAsVariant(value);
            } catch (...) {
                // A refused value leaves no edit behind that the model began.
                if (started && !ds->Modified())
                    ds->Cancel();
                // The error is rethrown so that Guarded::Run reports it and stored stays false.
                throw;
            }
            // Auto-post applies only to an edit this call began. If the post fails, the error is
            // reported, but the value counts as stored.
            if (started && m_autoPost && ds->State() == dsEdit) {
                try {
                    ds->Post();
                } catch (const EDatabaseError &e) {
                    // The value is in the record, which stays in edit state.
                    ReportError(e.message());
                }
            }
            stored = true;
        },
        reporter());
    return stored;
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    TDataSet *ds = DataSet();
    // Nothing is fetched while the placeholder is shown, since new rows would shift its position.
    return !parent.isValid() && ds && m_pendingRow < 0 && ds->HasMoreRows();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        FetchRows(m_fetchBatch);
}

void DataSetModel::FetchRows(int rows)
{
    if (rows <= 0 || !canFetchMore({}))
        return;
    TDataSet *ds = DataSet();
    Guarded::Run([&] { ds->FetchMore(rows); }, reporter());
    // Rows fetched while the record set's controls were disabled reach us
    // only here.
    const qint64 now = ds->RowCount();
    // Only growth is taken up here; the new rows go after the ones already counted.
    if (now > m_rowCount && m_pendingRow < 0) {
        beginInsertRows({}, int(m_rowCount), int(now - 1));
        m_rowCount = now;
        endInsertRows();
    }
}
