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
