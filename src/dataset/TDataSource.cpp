/*
 * Connects a data set to its observers. A TDataSource registers with one TDataSet and passes that
 * set's state and data events to a list of TDataLink objects, and each link turns an event into
 * its own hook methods. TFieldDataLink follows one field by name and raises callbacks for display
 * and write-back. TMasterDataLink watches the master fields of a master-detail pair and calls
 * OnMasterChange when they may have changed. Sources and links hold pointers to each other, and
 * each side unregisters when it is reassigned or destroyed; a disabled or unbound source reports
 * dsInactive.
 */
#include "dataset/TDataSource.h"

#include "dataset/TDataSet.h"

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(TDataSet *dataSet)
{
    SetDataSet(dataSet);
}

TDataSource::~TDataSource()
{
    // The links still hear that the record set goes away; the source's own
    // handlers may belong to objects already destroyed.
    OnDataChange = nullptr;
    OnStateChange = nullptr;
    OnUpdateData = nullptr;
    SetDataSet(nullptr);
    // The links are detached directly, without SetDataSource, so no hooks run. Clearing m_source
    // stops their destructors from calling back into this source.
    const auto links = m_links;
    for (TDataLink *l : links) {
        l->m_source = nullptr;
        l->m_active = false;
        l->m_editing = false;
    }
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddDataSource(this);
    NotifyState();
}

void TDataSource::SetEnabled(bool value)
{
    if (value == m_enabled)
        return;
    m_enabled = value;
    NotifyState();
}

TDataSetState TDataSource::State() const
{
    // A disabled or unbound source reports dsInactive to its links.
    return m_dataSet && m_enabled ? m_dataSet->State() : dsInactive;
}

bool TDataSource::IsLinkedTo(TDataSet *dataSet) const
{
    // Walks up from dataSet through each master source; meeting this source means a cycle.
    while (dataSet) {
        TDataSource *source = dataSet->MasterSource();
        if (!source)
            break;
        if (source == this)
            return true;
        dataSet = source->DataSet();
    }
    return false;
}

void TDataSource::Edit()
{
    // Only an auto-edit source moves a browsing set into edit; in any other state nothing happens.
    if (m_autoEdit && State() == dsBrowse)
        m_dataSet->Edit();
}

void TDataSource::AddLink(TDataLink *link)
{
    if (!m_links.contains(link))
        m_links.append(link);
}

void TDataSource::RemoveLink(TDataLink *link)
{
    m_links.removeAll(link);
}

void TDataSource::NotifyState()
{
    const TDataSetState state = State();
    // A handler may add or remove links while they are notified, so a copy is walked and links
    // removed meanwhile are skipped. Links are always told; OnStateChange fires only on a real
    // change.
    const auto links = m_links;
    for (TDataLink *l : links)
        if (m_links.contains(l))
            l->UpdateState();
    if (state != m_lastState) {
        m_lastState = state;
        if (OnStateChange)
            OnStateChange(this);
    }
}

void TDataSource::DataEvent(TDataEvent event, const TDataEventInfo &info)
{
    if (event == deUpdateState) {
        NotifyState();
        return;
    }
    // A disabled source drops every data event except state updates.
    if (!m_enabled)
        return;
    // Pending control edits are requested before the change callbacks and link events.
    if (event == deUpdateRecord && OnUpdateData)
        OnUpdateData(this);
    if (OnDataChange) {
        switch (event) {
        case deFieldChange:
            OnDataChange(this, info.field);
            break;
        case deRecordChange:
        case deDataSetChange:
        case deDataSetScroll:
        case deLayoutChange:
            OnDataChange(this, nullptr);
            break;
        default:
            break;
        }
    }
    // Same copy-and-recheck walk as in NotifyState, and only active links receive the event.
    const auto links = m_links;
    for (TDataLink *l : links)
        if (m_links.contains(l) && l->Active())
            l->DataEvent(event, info);
}

// ---------------------------------------------------------------- TDataLink

TDataLink::~TDataLink()
{
    if (m_source)
        m_source->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->RemoveLink(this);
    m_source = source;
    if (m_source)
        m_source->AddLink(this);
    UpdateState();
}

TDataSet *TDataLink::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

bool TDataLink::Edit()
{
    // Returns the link's editing flag after the request; read-only, a missing data set or
    // CanModify skip the request.
    if (!m_readOnly && m_source && m_source->DataSet() && m_source->DataSet()->CanModify())
        m_source->Edit();
    return m_editing;
}

void TDataLink::UpdateState()
{
    const TDataSetState state = m_source ? m_source->State() : dsInactive;
    const bool active = state != dsInactive;
    if (active != m_active) {
        m_active = active;
        // Editing is cleared quietly on deactivation, so no separate EditingChanged follows.
        if (!active)
            m_editing = false;
        ActiveChanged();
    }
    const bool editing = active && (state == dsEdit || state == dsInsert);
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

void TDataLink::DataSetScrolled(qint64 distance)
{
    // The base link treats scrolls, insertions and removals as a whole data set change.
    Q_UNUSED(distance);
    DataSetChanged();
}

void TDataLink::RowsInserted(qint64 row, qint64 count)
{
    Q_UNUSED(row);
    Q_UNUSED(count);
    DataSetChanged();
}

void TDataLink::RowsRemoved(qint64 row, qint64 count)
{
    Q_UNUSED(row);
    Q_UNUSED(count);
    DataSetChanged();
}

void TDataLink::DataEvent(TDataEvent event, const TDataEventInfo &info)
{
    switch (event) {
    case deFieldChange:
        RecordChanged(info.field);
        break;
    case deRecordChange:
        RecordChanged(nullptr);
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(info.distance);
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateData();
        break;
    case deRowsInserted:
        RowsInserted(info.row, info.count);
        break;
    case deRowsRemoved:
        RowsRemoved(info.row, info.count);
        break;
    case deRowChanged:
        RowChanged(info.row);
        break;
    case deUpdateState:
    case deCheckBrowseMode:
        break;
    }
}

// ---------------------------------------------------------------- TFieldDataLink

void TFieldDataLink::SetFieldName(const QString &name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    TDataSet *ds = DataSet();
    // The field is resolved only while the link is active, and the modified flag resets on every
    // re-resolve.
    m_field = Active() && ds && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateRecord()
{
    UpdateData();
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField *field)
{
    // A change to another field is ignored; nullptr means the whole record changed.
    if (field && field != m_field)
        return;
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::UpdateData()
{
    // Write-back happens only when modified, and the flag is cleared even when no field or handler
    // exists.
    if (!m_modified)
        return;
    if (m_field && OnUpdateData)
        OnUpdateData();
    m_modified = false;
}

// ---------------------------------------------------------------- TMasterDataLink

void TMasterDataLink::SetFieldNames(const QString &names)
{
    // Names are not resolved here; Fields looks them up on each call and skips unknown ones.
    m_fieldNames = names;
}

QList<TField *> TMasterDataLink::Fields() const
{
    QList<TField *> fields;
    TDataSet *ds = DataSet();
    if (!Active() || !ds)
        return fields;
    for (const QString &n : m_fieldNames.split(u';', Qt::SkipEmptyParts))
        if (TField *f = ds->FindField(n.trimmed()))
            fields << f;
    return fields;
}

void TMasterDataLink::ActiveChanged()
{
    if (Active()) {
        if (OnMasterChange && !m_fieldNames.isEmpty())
            OnMasterChange();
    } else if (OnMasterDisable) {
        OnMasterDisable();
    }
}

void TMasterDataLink::RecordChanged(TField *field)
{
    if (!Active() || m_fieldNames.isEmpty() || !OnMasterChange)
        return;
    // A change to a field outside the master fields is ignored.
    if (field && !Fields().contains(field))
        return;
    // Entering edit changes no value; the field changes and the post that
    // follow are reported.
    if (!field && DataSet()->State() == dsEdit)
        return;
    OnMasterChange();
}

void TMasterDataLink::LayoutChanged()
{
    // A layout change repeats the activation logic, which calls OnMasterChange again.
    ActiveChanged();
}

void TMasterDataLink::DataSetScrolled(qint64 distance)
{
    Q_UNUSED(distance);
    RecordChanged(nullptr);
}

void TMasterDataLink::DataSetChanged()
{
    RecordChanged(nullptr);
}
