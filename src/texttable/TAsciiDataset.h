#pragma once

#include "dataset/TBlobStream.h"
#include "dataset/TDataSet.h"
#include "texttable/AsciiFile.h"
#include "texttable/AsciiTypes.h"

#include <QRecursiveMutex>
#include <functional>

class TAsciiDataset;

// OnFile: may replace the path of the table file (before ".dat" is added);
// clearing Continue abandons the open silently.
using TAsciiEvent = std::function<void(TAsciiDataset *Server, QString &AFile, bool &Continue)>;

// A record set over one text table file. The whole table is loaded at open
// and the whole file is written back (atomically) after every post and
// delete unless CachedUpdates is set, and at close and refresh.
//
// Rows are the visible records: every record, or with a master link the
// records that match the master's current record. RecNo and bookmarks are
// positions in the full record list.
//
// An owner may declare the columns as persistent fields before opening (with
// TField::DefaultExpression as the column default): a missing file is then
// created with that schema.
//
// Failures raise EDatabaseError (EConvertError for a value text that is no
// valid number); a missing file without declared fields and an assignment to
// a read-only table are reported through the prompt seam.
// GUI thread only.
class TAsciiDataset : public TDataSet
{
public:
    TAsciiDataset();
    ~TAsciiDataset() override;

    // --- properties (changing DatabaseName, TableName or Log closes the table)
    const QString &TableName() const { return m_tableName; }
    void SetTableName(const QString &value);
    const QString &DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &value);
    // Comma-separated column names the records are sorted by at load.
    const QString &OrderBy() const { return m_orderBy; }
    void SetOrderBy(const QString &value);
    // When set, posts and deletes are not saved (close and refresh still save).
    bool CachedUpdates() const { return m_cachedUpdates; }
    void SetCachedUpdates(bool value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    // Log mode: records are appended to the file at each save and then
    // dropped from memory; an open reads no records.
    bool Log() const { return m_log; }
    void SetLog(bool value);

    TAsciiEvent OnFile;

    // For a file that other programs (another copy of this one) may save
    // while it is open, the column whose value names a record. Then close and
    // refresh write only changes not saved yet, and every save first merges
    // what was saved on disk since the file was read (see MergeChangesOnDisk
    // in the .cpp); a file changed beyond merging raises EDatabaseError and
    // is left as it is. Empty (the default): every close and refresh rewrites
    // the file, whatever it holds now.
    const QString &MergeKey() const { return m_mergeKey; }
    void SetMergeKey(const QString &column) { m_mergeKey = column; }
    // Whether records changed since the file was last read or written.
    bool Unsaved() const { return m_unsaved; }

    // The path the table was last loaded from ("" before the first open).
    const QString &FilePath() const { return m_path; }
    // Column descriptors in column order (while open).
    const QList<TAsciiFieldInfo> &FieldInfos() const { return m_columns; }
    // The descriptor of a column by name (case ignored); nullptr when none.
    const TAsciiFieldInfo *FieldInfo(const QString &name) const;

    bool CanModify() const override { return !m_readOnly; }
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {}) override;
    void SetFilter(const QString &text) override;
    void SetFiltered(bool value) override;
    std::unique_ptr<TBlobStream> CreateBlobStream(TField *field, TBlobStreamMode mode) override;

    QVariant ValueFromData(const TField &field, const FieldData &data) const override;
    // A value the file holds that is no value of its column's kind (a port
    // "abc" typed into the file by hand) shows as the file has it, so the
    // user can see and correct it; reading it as a number still raises.
    QString TextFromData(const TField &field, const FieldData &data) const override;
    bool IsDataNull(const TField &field, const FieldData &data) const override;
    StoredValue DataFromValue(const TField &field, const QVariant &value) const override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    qint64 InternalRowCount() const override { return qint64(m_rows.size()); }
    FieldData GetFieldData(qint64 row, int column) const override;
    qint64 RowToRecordIndex(qint64 row) const override;
    qint64 RecordIndexToRow(qint64 index) const override;
    void InternalInitRecord() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    bool InternalSetFieldValue(TField &field, const QVariant &value) override;
    std::unique_ptr<TField> CreateFieldFor(const TFieldDef &def) override;
    bool LocateMatch(const TField &field, qint64 row, const QVariant &key,
                     TLocateOptions options) const override;
    void MasterChanged() override;
    void MasterDisabled() override;
    void MasterFieldsChanged() override;

private:
    friend class TAsciiStringField;

    void Load();
    // follow: a record index to keep track of through a merge (-1 when the
    // record is gone).
    void Save(qint64 *follow = nullptr);
    // Merges into records and columns (copies of ours) what was saved on disk
    // since the file was read; false when the file is as we left it.
    bool MergeChangesOnDisk(QList<AsciiFile::Record> &records, QList<TAsciiFieldInfo> &columns,
                            qint64 *follow) const;
    void Forget(); // drops everything loaded; nothing will be saved
    void CreateDeclaredFile(const QString &path);
    void Sort();
    void EvaluateVisibility();
    void ResetVisibility(); // re-evaluates, reports, goes to the first record
    const TAsciiFieldInfo *ColumnOf(const TField &field) const;
    int ColumnIndexOf(const TField &field) const;
    QString TextOf(const TField &field, const QVariant &value) const;

    QString m_tableName;
    QString m_databaseName = QStringLiteral(".");
    QString m_orderBy;
    bool m_cachedUpdates = false;
    bool m_readOnly = false;
    bool m_log = false;
    QString m_path;

    QList<TAsciiFieldInfo> m_columns;
    QList<AsciiFile::Record> m_records;
    QString m_mergeKey;
    QList<AsciiFile::Record> m_base; // as read or last written (with a merge key)
    QByteArray m_diskHash;           // of the file as read or last written
    bool m_loaded = false;           // a load completed: the table may be saved
    bool m_unsaved = false;
    bool m_mergedFromDisk = false; // the last save merged changes made on disk
    std::vector<qint64> m_rows;    // record index of each visible record
    mutable QRecursiveMutex m_lock;
};

// The stream over a blob or memo column: the bytes reading the field gives;
// writing goes to the record buffer (and, while editing, to the stored
// record) when the stream is flushed or destroyed, which also marks the field
// modified and notifies its controls.
class TAsciiBlobStream : public TBlobStream
{
public:
    TAsciiBlobStream(TField *field, TBlobStreamMode mode) : TBlobStream(field, mode) {}
};
