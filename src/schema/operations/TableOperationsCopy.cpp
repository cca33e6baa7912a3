// The copies of the current table: within its database under a new name,
// or into another database under its own name; with or without its rows.
#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "schema/SchemaPrompts.h"
#include "schema/SchemaStatements.h"
#include "schema/operations/TableOperations.h"
#include "schema/operations/TableSql.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"

using namespace TableSql;

namespace {

// The tree shows what the copy made, also when a later statement failed
// (a copy whose rows were refused stays, empty).
template <class F> void thenRebuild(MainFrame &main, F &&body)
{
    try {
        body();
    } catch (...) {
        try {
            main.BaueListe();
        } catch (...) {
        }
        throw;
    }
    main.BaueListe();
}

// Copies the rows of source (already quoted, qualified where needed) into
// target. Columns that take no value (generated) or that "*" leaves out
// (invisible) make the column list explicit.
QString insertStatement(TMySQLServer &server, const QString &database, const QString &table,
                        const QString &target, const QString &source)
{
    const QString columns = CopyColumns(server, database, table);
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO ") + target + QStringLiteral(" SELECT * FROM ") + source;
    return QStringLiteral("INSERT INTO ") + target + QStringLiteral(" (") + columns +
           QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM ") + source;
}

} // namespace

void TableOperations::M_TabKopierenClick()
{
    copyHere(Content::Structure);
}

void TableOperations::M_StruktKopierenClick()
{
    copyHere(Content::StructureAndData);
}

void TableOperations::Strukturkopieren1Click()
{
    copyElsewhere(Content::Structure);
}

void TableOperations::StrukturDatenkopieren1Click()
{
    copyElsewhere(Content::StructureAndData);
}

void TableOperations::copyHere(Content what)
{
    const QString database = m_main.CurrentDatabase();
    const QString table = m_main.CurrentTable();
    if (table.isEmpty())
        return;
    if (refuseView(database, table))
        return;
    SchemaPrompts ask(m_main);
    QString name;
    if (!ask.AskName(LayerTexts::Format(m_main.GetText(9400), {table}), m_main.GetText(9401), std::nullopt,
                     name))
        return;
    TMySQLServer &server = m_main.MainServer();
    thenRebuild(m_main, [&] {
        WorkingWindowScope working(m_main.Working());
        // Only the name after "CREATE TABLE " changes: the old name may occur
        // anywhere else in the text (inside CREATE for a table named T). The
        // foreign keys lose their names: those are unique per database.
        const QString create = WithTableName(WithoutForeignKeyNames(CreateTableText(m_main, database, table)),
                                             server.QuoteIdentifier(name));
        if (create.isEmpty())
            return;
        ExecuteInDatabase(m_main, database, create);
        if (what == Content::StructureAndData)
            ExecuteInDatabase(m_main, database,
                              insertStatement(server, database, table, server.QuoteIdentifier(name),
                                              server.QuoteIdentifier(table)));
    });
}

void TableOperations::copyElsewhere(Content what)
{
    const QString database = m_main.CurrentDatabase();
    const QString table = m_main.CurrentTable();
    if (table.isEmpty())
        return;
    if (refuseView(database, table))
        return;
    TMySQLServer &server = m_main.MainServer();
    QStringList targets;
    server.GetDatabaseNames(targets);
    targets.removeOne(database); // with case: a name differing in case is another database
    const bool data = what == Content::StructureAndData;
    SchemaPrompts ask(m_main);
    QString target;
    if (!ask.Choose(m_main.GetText(data ? 9041 : 9039), targets, target))
        return; // also OK without a selection: nothing to copy into
    if (target == database) {
        prompts().showInfo(m_main.GetText(data ? 9042 : 9040));
        return;
    }
    thenRebuild(m_main, [&] {
        WorkingWindowScope working(m_main.Working());
        // The server's text names the table without its database: sent in
        // the target, it creates the table there under its own name.
        const QString create = CreateTableText(m_main, database, table);
        if (create.isEmpty())
            return;
        ExecuteInDatabase(m_main, target, create);
        if (data)
            ExecuteInDatabase(m_main, target,
                              insertStatement(server, database, table, server.QuoteIdentifier(table),
                                              server.QuoteIdentifier(database) + QLatin1Char('.') +
                                                  server.QuoteIdentifier(table)));
    });
}
