/*
 * Runs the schema commands' statements on the borrowed Q_2 record set, set to the database the
 * command works in.
 */
#include "schema/SchemaStatements.h"

#include "access/TMySQLDataset.h"
#include "shell/CommandContext.h"

void ExecuteInDatabase(CommandContext &main, const QString &database, const QString &sql)
{
    // The lease gives the record set back when it goes out of scope at the end of this function.
    RecordSetLease q = main.Lease();
    q->Close();
    q->SetSQL(QStringList());
    q->SetDatabaseName(database);
    q->ExecuteSQL(sql);
}

void OpenQ2(RecordSetLease &lease, const QString &database, const QString &sql)
{
    TMySQLDataset &q = *lease;
    if (q.Active())
        q.Close();
    q.SetMacrosEnabled(false);
    q.SetSQL(QStringList());
    q.SetDatabaseName(database);
    q.SetSQL(sql);
    q.Open();
}
