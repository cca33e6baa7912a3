#pragma once

#include "access/TMySQLDatasetBase.h"

// The administration statements need no database. A record set sends them
// with its database unset, so a database dropped since the record set last
// used it cannot make them fail ("Unknown database"); the record set gets
// its database back when the scope ends. Changing a record set's database
// closes it, so the scope must span from before the record set opens until
// after it is closed.
class WithoutDatabase
{
public:
    explicit WithoutDatabase(TMySQLDatasetBase &dataSet) : m_dataSet(dataSet), m_name(dataSet.DatabaseName())
    {
        dataSet.SetDatabaseName(QString());
    }
    ~WithoutDatabase()
    {
        try {
            m_dataSet.SetDatabaseName(m_name);
        } catch (...) {
            // only an open record set is closed on the way, which drops its rows
        }
    }
    WithoutDatabase(const WithoutDatabase &) = delete;
    WithoutDatabase &operator=(const WithoutDatabase &) = delete;

private:
    TMySQLDatasetBase &m_dataSet;
    QString m_name;
};
