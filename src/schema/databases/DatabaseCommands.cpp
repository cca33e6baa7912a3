/*
 * Wires the database-wide menu commands into MainFrame and runs them on its main server
 * connection. The constructor registers one handler per command name, one per kTypeItems entry,
 * and a refresh of the type menu each time it is about to show. Create and drop change the server
 * and then call BaueListe. The bulk commands take the base tables from baseTables, run one
 * statement per table inside a working-window scope, and show the per-table problems in one
 * message after that scope ends.
 */
#include "schema/databases/DatabaseCommands.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "core/IniFile.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "data/DataWindow.h"
#include "schema/NameCheck.h"
#include "schema/SchemaPrompts.h"
#include "schema/SchemaStatements.h"
#include "schema/TableTypes.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"
#include "shell/TPanel.h"

#include <QAction>
#include <QMenu>

namespace {

// Empty when the result has no column of that name or its value is NULL, so a caller comparing the
// text treats both like an empty value.
QString fieldText(const TMySQLDataset &q, const char *name)
{
    const TField *f = q.FindField(QLatin1String(name));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// The tables of a database in the server's order, without its views: the
// bulk commands treat tables only (the server refuses them for a view).
QStringList baseTables(TMySQLServer &server, const QString &database)
{
    QStringList tables;
    server.GetTableNames(database, tables);
    if (server.IntVer() < 50002)
        return tables; // no views yet
    TMySQLDataset q;
    q.SetServer(&server);
    q.SetMacrosEnabled(false);
    q.SetSQL(QStringLiteral("SHOW FULL TABLES FROM ") + server.QuoteIdentifier(database));
    q.Open();
    // SHOW FULL TABLES gives Table_type as the second column, which reads VIEW for views; each
    // such row removes every entry of its name, and single-column rows are skipped, so their names
    // stay listed.
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldCount() > 1 && q.Fields(1)->AsString() == QLatin1String("VIEW"))
            tables.removeAll(q.Fields(0)->AsString());
    q.Close();
    return tables;
}

// The type menu's entries by the caption they send.
const std::pair<const char *, const char *> kTypeItems[] = {
    {"M_TypISAM", "ISAM"},     {"M_TypMyISAM", "MyISAM"}, {"M_TypHEAP", "HEAP"},     {"M_TypMERGE", "MERGE"},
    {"M_TypInnoDB", "InnoDB"}, {"M_TypBDB", "BDB"},       {"M_TypGemini", "Gemini"},
};

} // namespace

DatabaseCommands::DatabaseCommands(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_NeueDB"), [this] { M_NeueDBClick(); });
    main.SetCommand(QStringLiteral("M_DBLoeschen"), [this] { M_DBLoeschenClick(); });
    main.SetCommand(QStringLiteral("M_TableStatus"), [this] { M_TableStatusClick(); });
    main.SetCommand(QStringLiteral("M_OptAll"), [this] { M_OptAllClick(); });
    main.SetCommand(QStringLiteral("M_RepairAll"), [this] { M_RepairAllClick(); });
    // UpdateTypeMenu walks the same table, so an added entry gets both a command and a visibility
    // check; the engine name is captured as a QLatin1String viewing a string literal, which lives
    // for the whole program.
    for (const auto &[item, type] : kTypeItems)
        main.SetCommand(QLatin1String(item), [this, type = QLatin1String(type)] { ChangeAllTypes(type); });
    // The main window is the context object, so the refresh ends with that window; an exception
    // from the server query is swallowed because a menu about to open has no command to end.
    QObject::connect(main.Control<QMenu>("M_Typ"), &QMenu::aboutToShow, &main.Window(), [this] {
        try {
            UpdateTypeMenu();
        } catch (...) {
            // Without the server's list the menu keeps what it showed last.
        }
    });
}

void DatabaseCommands::M_NeueDBClick()
{
    QStringList existing;
    m_main.MainServer().GetDatabaseNames(existing);
    QString name;
    SchemaPrompts ask(m_main);
    if (!ask.AskName(m_main.GetText(9005), m_main.GetText(9006), std::nullopt, name))
        return;
    // The comparison ignores case: with "Shop" existing, "shop" gets text 9116 before its validity
    // is checked.
    if (existing.contains(name, Qt::CaseInsensitive)) {
        prompts().showInfo(m_main.GetText(9116));
        return;
    }
    if (!IsAValidName(m_main.SettingsFile(), name)) {
        prompts().showInfo(m_main.GetText(9007));
        return;
    }
    m_main.MainServer().CreateDatabase(name);
    m_main.BaueListe();
}

void DatabaseCommands::M_DBLoeschenClick()
{
    const QString database = m_main.CurrentDatabase();
    if (database.isEmpty()) {
        prompts().showInfo(m_main.GetText(9010));
        return;
    }
    // The setting defaults to true, so the typed confirmation is used unless it was turned off.
    const bool typed = m_main.SettingsFile().ReadBool(Settings::General, Settings::SecureDbDelete, true);
    SchemaPrompts ask(m_main);
    if (!ask.ConfirmDelete(typed ? SchemaPrompts::Confirmation::Typed : SchemaPrompts::Confirmation::Plain,
                           LayerTexts::Format(m_main.GetText(9008), {database}), m_main.GetText(9009),
                           database))
        return;
    {
        WorkingWindowScope working(m_main.Working());
        m_main.MainServer().DropDatabase(database);
    }
    // The panel caption is emptied before MakeTitle and BaueListe run, so the dropped database no
    // longer shows as current.
    m_main.Control<TPanel>("L_Datenbank")->SetCaption(QString());
    m_main.MakeTitle();
    m_main.BaueListe();
}

void DatabaseCommands::M_TableStatusClick()
{
    RecordSetLease lease = m_main.Lease();
    {
        WorkingWindowScope working(m_main.Working());
        OpenQ2(lease, m_main.CurrentDatabase(), QStringLiteral("SHOW TABLE STATUS"));
    }
    ShowInDataWindow(m_main, {m_main.GetText(9106), false, false});
}

void DatabaseCommands::M_OptAllClick()
{
    maintainAll(Maintenance::Optimize);
}

void DatabaseCommands::M_RepairAllClick()
{
    maintainAll(Maintenance::Repair);
}

// The server answers OPTIMIZE and REPAIR with rows, one or more per table;
// a table it could not treat says so in a row of the type "error", while
// the statement itself succeeds. Those rows are the result the user needs.
void DatabaseCommands::maintainAll(Maintenance what)
{
    const QString database = m_main.CurrentDatabase();
    if (database.isEmpty())
        return;
    TMySQLServer &server = m_main.MainServer();
    QStringList failures;
    {
        WorkingWindowScope working(m_main.Working());
        const QStringList tables = baseTables(server, database);
        RecordSetLease lease = m_main.Lease();
        TMySQLDataset &q = *lease;
        const QString verb = what == Maintenance::Optimize ? QStringLiteral("OPTIMIZE TABLE ")
                                                           : QStringLiteral("REPAIR TABLE ");
        for (const QString &table : tables) {
            // One statement per table, each name quoted; a server error thrown here ends the loop,
            // so the remaining tables are not treated and no summary shows.
            OpenQ2(lease, database, verb + server.QuoteIdentifier(table));
            // Example: for tables a and b, a row of a's result with Msg_type "Error" and Msg_text
            // "x" adds "a: x"; the type ignores case, and a result without that column never
            // counts.
            for (q.First(); !q.Eof(); q.Next())
                if (fieldText(q, "Msg_type").compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
                    failures << table + QStringLiteral(": ") + fieldText(q, "Msg_text");
            // Closed before the next table's statement reuses the same leased set.
            q.Close();
        }
    }
    // No failures shows text 9107; otherwise text 9360 gets the list, led by a line break, one
    // failure per line.
    if (failures.isEmpty())
        prompts().showInfo(m_main.GetText(9107));
    else
        prompts().showError(
            LayerTexts::Format(m_main.GetText(9360), {QLatin1Char('\n') + failures.join(QLatin1Char('\n'))}));
}

void DatabaseCommands::ChangeAllTypes(const QString &type)
{
    const QString database = m_main.CurrentDatabase();
    if (database.isEmpty())
        return;
    TMySQLServer &server = m_main.MainServer();
    const QStringList tables = baseTables(server, database);
    SchemaPrompts ask(m_main);
    if (!ask.AskYesNo(9125))
        return;
    const QString clause = TableTypes::Clause(server, type);
    QStringList unchanged;
    {
        WorkingWindowScope working(m_main.Working());
        RecordSetLease lease = m_main.Lease();
        TMySQLDataset &q = *lease;
        for (const QString &table : tables)
            ExecuteInDatabase(m_main, database,
                              QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(table) + clause);
        // Older servers end the command here, after the ALTERs, with no check and no message.
        if (server.IntVer() < 32300)
            return; // no table status to check against
        // A server that lacks the engine may keep the table as it was and only
        // warn; the engine each table has now tells.
        const QString engine = clause.mid(clause.indexOf(QLatin1Char('=')) + 1);
        OpenQ2(lease, database, QStringLiteral("SHOW TABLE STATUS"));
        const char *engineColumn = q.FindField(QStringLiteral("Engine")) ? "Engine" : "Type";
        for (q.First(); !q.Eof(); q.Next()) {
            const QString now = fieldText(q, engineColumn);
            const QString name = fieldText(q, "Name");
            // Rows with an empty engine, such as views, and names outside the altered list are
            // skipped; the engine comparison ignores case.
            if (!now.isEmpty() && tables.contains(name) && now.compare(engine, Qt::CaseInsensitive) != 0)
                unchanged << name;
        }
    }
    if (!unchanged.isEmpty())
        prompts().showError(
            LayerTexts::Format(m_main.GetText(9361), {type, unchanged.join(QStringLiteral(", "))}));
}

void DatabaseCommands::UpdateTypeMenu()
{
    TMySQLServer &server = m_main.MainServer();
    if (!server.Connected())
        return;
    const QStringList available = TableTypes::Available(server);
    for (const auto &[item, type] : kTypeItems)
        if (QAction *a = m_main.MenuItem(QLatin1String(item)))
            a->setVisible(available.contains(QLatin1String(type), Qt::CaseInsensitive));
}
