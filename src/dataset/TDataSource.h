#pragma once

#include "dataset/DataSetTypes.h"

#include <QList>
#include <QString>
#include <functional>

class TDataLink;

// Connects one record set to the things that show or follow it: bound
// controls (TFieldDataLink, field bindings, DataSetModel) and detail record
// sets (TMasterDataLink). It forwards the record set's notifications to its
// links while Enabled. Neither owns the other: a record set and its sources
// detach from each other when either is destroyed.
class TDataSource
{
public:
    explicit TDataSource(TDataSet *dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    // A disabled source reports dsInactive to its links (they go inactive;
    // a detail sees its master disabled).
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    // Whether controls may put the record set into edit state by themselves.
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool value) { m_autoEdit = value; }
    // The record set's state, or dsInactive without record set or when disabled.
    TDataSetState State() const;
    // True when this source is dataSet's master source or the master source
    // of one of its masters (following the master chain upwards).
    bool IsLinkedTo(TDataSet *dataSet) const;
    // Puts the record set into edit state when AutoEdit allows and it browses.
    void Edit();

    // Events: a field (nullptr: the whole record) of the current record
    // changed or the cursor moved; the state changed; controls should write.
    std::function<void(TDataSource *, TField *)> OnDataChange;
    std::function<void(TDataSource *)> OnStateChange;
    std::function<void(TDataSource *)> OnUpdateData;

    const QList<TDataLink *> &DataLinks() const { return m_links; }

private:
    friend class TDataSet;
    friend class TDataLink;
    void AddLink(TDataLink *link);
    void RemoveLink(TDataLink *link);
    void DataEvent(TDataEvent event, const TDataEventInfo &info);
    void NotifyState();

    TDataSet *m_dataSet = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    TDataSetState m_lastState = dsInactive;
    QList<TDataLink *> m_links;
};

// One observer of a data source. Subclasses override the notification
// methods they care about. A link is Active while its source is enabled and
// the record set is open.
class TDataLink
{
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return m_source; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    bool Active() const { return m_active; }
    bool Editing() const { return m_editing; }
    // A read-only link never starts editing.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    // Starts editing the record set when allowed (source AutoEdit, not
    // ReadOnly, record set CanModify); returns Editing().
    bool Edit();

protected:
    // The link became active or inactive (record set opened/closed, source
    // enabled/disabled, source or record set changed).
    virtual void ActiveChanged() {}
    // Anything may have changed (rows, values). Default: RecordChanged(nullptr).
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    // The cursor moved by distance rows. Default: DataSetChanged().
    virtual void DataSetScrolled(qint64 distance);
    // A field (nullptr: every field) of the current record changed.
    virtual void RecordChanged(TField *field) { Q_UNUSED(field); }
    // Field list or field properties changed. Default: DataSetChanged().
    virtual void LayoutChanged() { DataSetChanged(); }
    // The record set entered or left edit/insert state.
    virtual void EditingChanged() {}
    // Write pending control input into the fields (before post).
    virtual void UpdateData() {}
    // Rows were added to / removed from the storage, or one row's stored
    // values changed (not necessarily the current row). Defaults:
    // DataSetChanged() for the first two, nothing for the third.
    virtual void RowsInserted(qint64 row, qint64 count);
    virtual void RowsRemoved(qint64 row, qint64 count);
    virtual void RowChanged(qint64 row) { Q_UNUSED(row); }
    // Every notification passes here first; the default dispatches to the
    // methods above.
    virtual void DataEvent(TDataEvent event, const TDataEventInfo &info);

private:
    friend class TDataSource;
    void UpdateState();

    TDataSource *m_source = nullptr;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
};

// A link to one field of a data source, for a bound control: tells the
// control when to show the field's value and when to write its input.
class TFieldDataLink : public TDataLink
{
public:
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The bound field while active; nullptr otherwise or when absent.
    TField *Field() const { return m_field; }
    // The control's input differs from the field (set by the control).
    bool Modified() const { return m_modified; }
    void Modified(bool value) { m_modified = value; }
    // Asks for the field's value to be shown again (drops pending input).
    void Reset();
    // Writes pending input now (calls OnUpdateData when Modified).
    void UpdateRecord();

    std::function<void()> OnDataChange;    // show Field()'s value (nullptr field: show empty)
    std::function<void()> OnUpdateData;    // write the control's input into Field()
    std::function<void()> OnEditingChange; // Editing() changed
    std::function<void()> OnActiveChange;  // Active() changed

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void EditingChanged() override;
    void UpdateData() override;

private:
    void UpdateField();
    QString m_fieldName;
    TField *m_field = nullptr;
    bool m_modified = false;
};

// The link of a detail record set to its master: calls OnMasterChange when
// the master's current record changes (scroll, refresh, insert, post, cancel,
// a change of one of the watched fields; not the mere start of an edit) and
// OnMasterDisable when the master is closed or its source disabled.
class TMasterDataLink : public TDataLink
{
public:
    // Master field names separated by ";" (the watched fields). Without
    // names the link reports only OnMasterDisable.
    const QString &FieldNames() const { return m_fieldNames; }
    void SetFieldNames(const QString &names);
    // The master's fields named by FieldNames (while active; absent names skipped).
    QList<TField *> Fields() const;

    std::function<void()> OnMasterChange;
    std::function<void()> OnMasterDisable;

protected:
    void ActiveChanged() override;
    void RecordChanged(TField *field) override;
    void LayoutChanged() override;
    void DataSetScrolled(qint64 distance) override;
    void DataSetChanged() override;
    // Fetched or removed rows alone do not change the master's current
    // record (a delete is followed by a record change).
    void RowsInserted(qint64, qint64) override {}
    void RowsRemoved(qint64, qint64) override {}

private:
    QString m_fieldNames;
};
