/*
 * Carries out the whole-table commands on the table picked in the main window. Each handler reads
 * the current database and table and returns when no table is picked. Where the command makes no
 * sense for a view, it refuses one. It then asks through SchemaPrompts and sends its statement
 * while a WorkingWindowScope is alive. The constructor binds each menu tag to its handler, with
 * one entry per engine in kTypeItems, and refreshes which engine entries are visible each time the
 * type menu is about to open. Drop and rename reset the panels that name the current table and
 * then call BaueListe, because those names no longer point at the object they showed.
 */
#include "schema/operations/TableOperations.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "core/IniFile.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "data/DataWindow.h"
#include "schema/SchemaPrompts.h"
#include "schema/SchemaStatements.h"
#include "schema/TableTypes.h"
#include "schema/operations/TableSql.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"
#include "shell/TPanel.h"

#include <QAction>
#include <QMenu>

using namespace TableSql;

namespace {

// The single type menu's entries by the caption they send.
const std::pair<const char *, const char *> kTypeItems[] = {
    {"M_SingleTypISAM", "ISAM"},     {"M_SingleTypMyISAM", "MyISAM"}, {"M_SingleTypHEAP", "HEAP"},
    {"M_SingleTypMERGE", "MERGE"},   {"M_SingleTypInnoDB", "InnoDB"}, {"M_SingleTypBDB", "BDB"},
    {"M_SingleTypGemini", "Gemini"},
};

} // namespace

TableOperations::TableOperations(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_TabLoeschen"), [this] { M_TabLoeschenClick(); });
    main.SetCommand(QStringLiteral("M_TabLeeren"), [this] { M_TabLeerenClick(); });
    main.SetCommand(QStringLiteral("M_TabUmbenennen"), [this] { M_TabUmbenennenClick(); });
    main.SetCommand(QStringLiteral("M_TabKopieren"), [this] { M_TabKopierenClick(); });
    main.SetCommand(QStringLiteral("M_StruktKopieren"), [this] { M_StruktKopierenClick(); });
    main.SetCommand(QStringLiteral("Strukturkopieren1"), [this] { Strukturkopieren1Click(); });
    main.SetCommand(QStringLiteral("StrukturDatenkopieren1"), [this] { StrukturDatenkopieren1Click(); });
    main.SetCommand(QStringLiteral("M_TabOpt"), [this] { M_TabOptClick(); });
    main.SetCommand(QStringLiteral("M_Repair"), [this] { M_RepairClick(); });
    // Each engine entry captures its own caption, so one handler serves all of them; the caption,
    // not the menu tag, is what ChangeType hands to TableTypes::Clause.
    for (const auto &[item, type] : kTypeItems)
        main.SetCommand(QLatin1String(item), [this, type = QLatin1String(type)] { ChangeType(type); });
    // The main window is the connection's context object, so the handler goes away with the
    // window; any exception from asking the server is caught here, so opening the menu itself
    // never fails.
    QObject::connect(main.Control<QMenu>("M_SingleTyp"), &QMenu::aboutToShow, &main.Window(), [this] {
        try {
            UpdateTypeMenu();
        } catch (...) {
            // Without the server's list the menu keeps what it showed last.
        }
    });
}

// IsView answers false on servers too old for views, so there the command always goes on.
bool TableOperations::refuseView(const QString &database, const QString &table)
{
    if (!IsView(m_main.MainServer(), database, table))
        return false;
    prompts().showInfo(LayerTexts::Format(m_main.GetText(9402), {table}));
    return true;
}

void TableOperations::M_TabLoeschenClick()
{
    const QString database = m_main.CurrentDatabase();
    const QString table = m_main.CurrentTable();
    // Unlike the other commands, which return silently when no table is picked, drop tells the
    // user so.
    if (table.isEmpty()) {
        prompts().showInfo(m_main.GetText(9013));
        return;
    }
    // The SecureTableDelete setting counts as true when it is absent, and then the Typed
    // confirmation is used instead of the Plain one.
    const bool typed = m_main.SettingsFile().ReadBool(Settings::General, Settings::SecureTableDelete, true);
    SchemaPrompts ask(m_main);
    if (!ask.ConfirmDelete(typed ? SchemaPrompts::Confirmation::Typed : SchemaPrompts::Confirmation::Plain,
                           LayerTexts::Format(m_main.GetText(9011), {table}), m_main.GetText(9012), table))
        return;
    TMySQLServer &server = m_main.MainServer();
    {
        WorkingWindowScope working(m_main.Working());
        // DROP TABLE refuses a view; the object the user chose goes.
        const QString what =
            IsView(server, database, table) ? QStringLiteral("DROP VIEW ") : QStringLiteral("DROP TABLE ");
        // When the server refuses the statement the command ends here, so the panels and the list
        // stay as they were.
        ExecuteInDatabase(m_main, database, what + server.QuoteIdentifier(table) + QLatin1Char(';'));
    }
    // The commands must not go on acting on a table that is gone.
    m_main.Control<TPanel>("L_Tabelle")->SetCaption(QString());
    m_main.Control<TPanel>("L_Spalte")->SetCaption(QString());
    // The list is rebuilt only after the panels are cleared, so nothing refers to the dropped
    // table by then.
    m_main.BaueListe();
}

void TableOperations::M_TabLeerenClick()
{
    const QString database = m_main.CurrentDatabase();
    const QString table = m_main.CurrentTable();
    if (table.isEmpty())
        return;
    // DELETE through a view would empty the tables under it.
    if (refuseView(database, table))
        return;
    SchemaPrompts ask(m_main);
    if (!ask.ConfirmEmpty(LayerTexts::Format(m_main.GetText(9018), {table}), m_main.GetText(9019), table))
        return;
    // The table still exists after DELETE, so the panels and the list stay unchanged.
    WorkingWindowScope working(m_main.Working());
    ExecuteInDatabase(m_main, database,
                      QStringLiteral("DELETE FROM ") + m_main.MainServer().QuoteIdentifier(table));
}

void TableOperations::M_TabUmbenennenClick()
{
    const QString database = m_main.CurrentDatabase();
    const QString table = m_main.CurrentTable();
    if (table.isEmpty())
        return;
    SchemaPrompts ask(m_main);
    QString name;
    if (!ask.AskName(LayerTexts::Format(m_main.GetText(9014), {table}), m_main.GetText(9015), table, name))
        return;
    TMySQLServer &server = m_main.MainServer();
    {
        WorkingWindowScope working(m_main.Working());
        // ALTER TABLE refuses a view; RENAME TABLE renames both.
        const QString sql = IsView(server, database, table)
                                ? QStringLiteral("RENAME TABLE ") + server.QuoteIdentifier(table) +
                                      QStringLiteral(" TO ") + server.QuoteIdentifier(name) + QLatin1Char(';')
                                : QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(table) +
                                      QStringLiteral(" RENAME ") + server.QuoteIdentifier(name) +
                                      QLatin1Char(';');
        // A refused rename ends the command here, before the panel takes a name the server did not
        // accept.
        ExecuteInDatabase(m_main, database, sql);
    }
    // The current table goes on under its new name.
    m_main.Control<TPanel>("L_Tabelle")->SetCaption(name);
    m_main.BaueListe();
}

void TableOperations::M_TabOptClick()
{
    maintain(Maintenance::Optimize);
}

void TableOperations::M_RepairClick()
{
    maintain(Maintenance::Repair);
}

// The server answers with rows (status, notes, errors) even when it could
// not treat the table: the user sees them read-only in the data window.
void TableOperations::maintain(Maintenance what)
{
    const QString database = m_main.CurrentDatabase();
    const QString table = m_main.CurrentTable();
    if (table.isEmpty())
        return;
    if (refuseView(database, table))
        return;
    // The lease is taken outside the inner block, so it is still held when ShowInDataWindow runs
    // after the working window's scope has ended.
    RecordSetLease lease = m_main.Lease();
    {
        WorkingWindowScope working(m_main.Working());
        const QString verb = what == Maintenance::Optimize ? QStringLiteral("OPTIMIZE TABLE ")
                                                           : QStringLiteral("REPAIR TABLE ");
        OpenQ2(lease, database, verb + m_main.MainServer().QuoteIdentifier(table) + QLatin1Char(';'));
    }
    // The result rows are shown whatever they report, since for OPTIMIZE and REPAIR those rows are
    // the outcome the user needs to read.
    ShowInDataWindow(m_main, {LayerTexts::Format(m_main.GetText(9024), {table}), false, false});
}

void TableOperations::ChangeType(const QString &type)
{
    const QString database = m_main.CurrentDatabase();
    const QString table = m_main.CurrentTable();
    if (table.isEmpty())
        return;
    if (refuseView(database, table))
        return;
    SchemaPrompts ask(m_main);
    if (!ask.AskYesNo(9124))
        return;
    TMySQLServer &server = m_main.MainServer();
    QStringList warnings;
    {
        WorkingWindowScope working(m_main.Working());
        RecordSetLease lease = m_main.Lease();
        TMySQLDataset &q = *lease;
        // TableTypes::Clause turns the menu caption into the engine part of the statement for this
        // server; the statement is sent before any warnings are read.
        ExecuteInDatabase(m_main, database,
                          QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(table) +
                              TableTypes::Clause(server, type));
        if (server.IntVer() < 40100)
            return; // no warnings to read
        // A server that lacks the engine may take another one and only warn;
        // the warnings belong to the statement just sent on Q_2's connection.
        OpenQ2(lease, database, QStringLiteral("SHOW WARNINGS"));
        // Only the Message column of each warning row is kept, and rows where it is missing or
        // NULL add nothing.
        for (q.First(); !q.Eof(); q.Next()) {
            const TField *text = q.FindField(QStringLiteral("Message"));
            if (text && !text->IsNull())
                warnings << text->AsString();
        }
    }
    // The messages are reported after the working scope has closed, as one error naming the
    // requested type, with each message on its own line.
    if (!warnings.isEmpty())
        prompts().showError(LayerTexts::Format(m_main.GetText(9403),
                                               {type, QLatin1Char('\n') + warnings.join(QLatin1Char('\n'))}));
}

void TableOperations::UpdateTypeMenu()
{
    TMySQLServer &server = m_main.MainServer();
    // While disconnected nothing is asked, so the entries keep the visibility they had last.
    if (!server.Connected())
        return;
    const QStringList available = TableTypes::Available(server);
    // An entry the menu does not have is skipped; matching ignores case, so a server that lists
    // innodb still shows the InnoDB entry.
    for (const auto &[item, type] : kTypeItems)
        if (QAction *a = m_main.MenuItem(QLatin1String(item)))
            a->setVisible(available.contains(QLatin1String(type), Qt::CaseInsensitive));
}
