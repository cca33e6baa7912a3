#pragma once

#include "dataset/DataSetTypes.h"
#include "dataset/Guarded.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <memory>
#include <vector>

class QItemSelectionModel;
class TDataSource;
class TField;

// The grid's view of a record set: one column per visible field, one row per
// buffered row. Values are read by row index through the fields, never
// copied into the model and without moving the cursor; a cell shows them as
// CellText says (text as text, binary as hex), its tooltip the whole value. For incremental results the model
// offers more rows through canFetchMore/fetchMore, so a view pulls them only as it scrolls.
//
// While the record set inserts, the model shows the new record as an extra
// row at TDataSet::InsertTargetRow (values from the edit buffer) until it is
// posted or cancelled.
//
// Current row: AttachSelectionModel keeps the view's current row and the
// record set's cursor in step in both directions (SetCurrentRow moves the
// cursor; a cursor move sets the view's current index and emits
// currentRowChanged).
//
// Editing: setData puts the record set into edit state (when it browses),
// sets the field and, when the model started the edit and AutoPost is on,
// posts at once. An editor shows NULL as an empty text, so an empty text set
// on a NULL cell leaves it NULL (an empty value stays empty). Failures,
// refused input among them, are reported through the prompt seam (ShowErrors,
// default on) and the editFailed signal; EAbort is silent. The record set
// then stays in edit state, as after any failed post.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Roles {
        NullRole = Qt::UserRole + 1, // bool: the value is NULL (DisplayRole is then empty)
        FieldNameRole,               // QString (headerData too)
        RawTextRole                  // QString: the stored text (AsString)
    };

    explicit DataSetModel(QObject *parent = nullptr);
    ~DataSetModel() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;

    TField *FieldOfColumn(int column) const;
    int ColumnOfField(const TField *field) const;

    // A read-only model offers no editable cells.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    bool AutoPost() const { return m_autoPost; }
    void SetAutoPost(bool value) { m_autoPost = value; }
    bool ShowErrors() const { return m_showErrors; }
    void SetShowErrors(bool value) { m_showErrors = value; }
    // How memo columns read: off (the default), every cell shows its text's
    // first line, and the tooltip the whole text; on, a memo cell shows the
    // marker "(MEMO)" ("(Memo)" when empty) and an empty blob "(Blob)", for a
    // window whose detail panel shows the value. Binary values show as hex
    // (or as a size marker when long) either way.
    bool MemoMarkers() const { return m_memoMarkers; }
    void SetMemoMarkers(bool on);
    // Rows asked of the record set per fetchMore.
    int FetchBatchSize() const { return m_fetchBatch; }
    void SetFetchBatchSize(int rows) { m_fetchBatch = rows > 0 ? rows : 1; }

    // Keeps the selection model's current row and the cursor in step (not
    // owned; nullptr detaches).
    void AttachSelectionModel(QItemSelectionModel *selection);
    // The model row of the cursor, -1 when none.
    int CurrentRow() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // As fetchMore, for up to rows rows instead of the batch size.
    void FetchRows(int rows);

public slots:
    // Moves the cursor to a model row (posting pending changes first; a
    // failing post is reported and the cursor stays).
    void SetCurrentRow(int row);

signals:
    // The cursor moved to another row (-1: none).
    void currentRowChanged(int row);
    void editFailed(const QString &message);

private:
    class Link;
    friend class Link;

    bool ShowsMarker(const TField &field) const;
    // storage < 0: the record being inserted.
    QString DisplayText(const TField &field, qint64 storage, bool isNull) const;
    QString TooltipText(const TField &field, qint64 storage) const;
    void Reset();
    void RebuildColumns();
    void OnRowsInserted(qint64 row, qint64 count);
    void OnRowsRemoved(qint64 row, qint64 count);
    void OnRowChanged(qint64 row);
    void OnRecordChanged(TField *field);
    void OnScrolled();
    void OnStateChanged();
    void SyncSelection();
    void ReportError(const QString &message);
    Guarded::Report reporter();
    // Model row -> storage row (-1 for the pending insert row).
    qint64 StorageRow(int row) const;
    int ModelRow(qint64 storageRow) const;
    void BeginPendingInsert();
    void EndPendingInsert();

    std::unique_ptr<Link> m_link;
    std::vector<TField *> m_columns;
    qint64 m_rowCount = 0;    // storage rows known to the views
    qint64 m_pendingRow = -1; // model row of the record being inserted, -1 when none
    QPointer<QItemSelectionModel> m_selection;
    bool m_syncing = false;
    bool m_readOnly = false;
    bool m_autoPost = true;
    bool m_showErrors = true;
    bool m_memoMarkers = false;
    int m_fetchBatch = 256;
};
