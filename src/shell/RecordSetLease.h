#pragma once

#include "access/TMySQLDatasetBase.h"

#include <QStringList>

class TMySQLDataset;

// One borrowing of a shared record set (Q_1, Q_2, ...) by a command. While
// the lease lives the command may change the record set at will; when it
// ends, whatever happened (a return, a server error, a cancel), the record
// set is closed and its statement and row templates, macros (names, values,
// on or off), database, table name, filter and result type are what they
// were when the lease began. So no command leaves the next one a template
// with macros switched off or a statement of its own.
//
// Leases nest: an inner lease puts back what the outer one had set, but the
// record set is closed (an outer command showing rows opens it again).
// GUI thread only; not copyable, not movable (taken as a returned value).
class RecordSetLease
{
public:
    explicit RecordSetLease(TMySQLDataset &dataSet);
    ~RecordSetLease();
    RecordSetLease(const RecordSetLease &) = delete;
    RecordSetLease &operator=(const RecordSetLease &) = delete;

    TMySQLDataset &operator*() const { return m_dataSet; }
    TMySQLDataset *operator->() const { return &m_dataSet; }
    TMySQLDataset &Get() const { return m_dataSet; }

private:
    TMySQLDataset &m_dataSet;
    QStringList m_sql, m_sqlUpdate, m_sqlInsert, m_sqlDelete, m_sqlBatch;
    bool m_macrosEnabled;
    TMySQLMacros m_macros;
    QString m_database;
    QString m_tableName;
    QString m_fieldName;
    QString m_filter;
    bool m_filtered;
    TMySQLResultOptions m_resultType;
    bool m_shareConnection;
    bool m_readOnly;
};
