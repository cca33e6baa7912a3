#include "shell/RecordSetLease.h"

#include "access/TMySQLDataset.h"

RecordSetLease::RecordSetLease(TMySQLDataset &dataSet)
    : m_dataSet(dataSet), m_sql(dataSet.SQL()), m_sqlUpdate(dataSet.SQLUpdate()),
      m_sqlInsert(dataSet.SQLInsert()), m_sqlDelete(dataSet.SQLDelete()), m_sqlBatch(dataSet.SQLBatch()),
      m_macrosEnabled(dataSet.MacrosEnabled()), m_macros(dataSet.Macros()),
      m_database(dataSet.DatabaseName()), m_tableName(dataSet.TableName()), m_fieldName(dataSet.FieldName()),
      m_filter(dataSet.Filter()), m_filtered(dataSet.Filtered()), m_resultType(dataSet.ResultType()),
      m_shareConnection(dataSet.ShareConnection()), m_readOnly(dataSet.ReadOnly())
{}

RecordSetLease::~RecordSetLease()
{
    TMySQLDataset &q = m_dataSet;
    try {
        if (q.State() != dsBrowse && q.State() != dsInactive)
            q.Cancel();
    } catch (...) {
    }
    try {
        q.Close();
    } catch (...) {
        // Closing reads the rest of a result; a connection lost meanwhile
        // leaves nothing to put back.
    }
    // Closed first: none of the setters below reopens or refreshes.
    q.SetFiltered(false);
    q.SetFilter(m_filter);
    q.SetFiltered(m_filtered);
    q.SetMacrosEnabled(m_macrosEnabled);
    q.SetSQL(m_sql);
    q.SetSQLUpdate(m_sqlUpdate);
    q.SetSQLInsert(m_sqlInsert);
    q.SetSQLDelete(m_sqlDelete);
    q.SetSQLBatch(m_sqlBatch);
    // The names as the templates have them and the values as they were.
    q.Macros() = m_macros;
    q.SetDatabaseName(m_database);
    q.SetTableName(m_tableName);
    q.SetFieldName(m_fieldName);
    q.SetResultType(m_resultType);
    q.SetShareConnection(m_shareConnection);
    q.SetReadOnly(m_readOnly);
}
