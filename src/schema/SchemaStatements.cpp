#include "schema/SchemaStatements.h"

#include "access/TMySQLDataset.h"
#include "shell/CommandContext.h"

void ExecuteInDatabase(CommandContext &main, const QString &database, const QString &sql)
{
    TMySQLDataset &q = main.Q_2();
    if (q.Active())
        q.Close();
    q.SetSQL(QStringList());
    q.SetDatabaseName(database);
    q.ExecuteSQL(sql);
}

Q2Reset::Q2Reset(TMySQLDataset &q) : m_q(q), m_macros(q.MacrosEnabled()) {}

Q2Reset::~Q2Reset()
{
    try {
        m_q.Close();
    } catch (...) {
    }
    m_q.SetDatabaseName(QString());
    m_q.SetMacrosEnabled(m_macros);
}

void OpenQ2(TMySQLDataset &q, const QString &database, const QString &sql)
{
    if (q.Active())
        q.Close();
    q.SetMacrosEnabled(false);
    q.SetSQL(QStringList());
    q.SetDatabaseName(database);
    q.SetSQL(sql);
    q.Open();
}
