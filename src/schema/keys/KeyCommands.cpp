/*
 * Binds five menu commands to one KeyColumnsDialog that is made once and refilled on each use.
 * Three of them edit a primary, unique or plain key: they read the current table's columns and
 * indexes into a KeyPlan, let the user pick columns, and send the statement the plan builds. The
 * other two drop the primary key, or the index on the index grid's current row, after
 * confirmation. Every change goes through send, which runs the SQL in the current database and
 * then refreshes the structure. A language listener keeps the dialog's texts current between uses.
 */
#include "schema/keys/KeyCommands.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "core/Prompts.h"
#include "schema/SchemaPrompts.h"
#include "schema/SchemaStatements.h"
#include "schema/keys/KeyColumnsDialog.h"
#include "shell/MainFrame.h"

#include <QAction>
#include <algorithm>

namespace {

// Returns empty both for a missing field and for SQL NULL. isNull below likewise treats a missing
// field as NULL.
QString text(const TMySQLDataset &q, const char *name)
{
    const TField *f = q.FindField(QLatin1String(name));
    return f && !f->IsNull() ? f->AsString() : QString();
}

bool isNull(const TMySQLDataset &q, const char *name)
{
    const TField *f = q.FindField(QLatin1String(name));
    return !f || f->IsNull();
}

} // namespace

// A menu item's text as a window title (without its accelerator mark).
QString KeyCommands::caption(const QString &item) const
{
    QAction *a = m_main.MenuItem(item);
    return a ? a->text().remove(QLatin1Char('&')) : QString();
}

// The single dialog serves all three key commands; each command refills it before showing it.
KeyCommands::KeyCommands(MainFrame &main) : m_main(main), m_dialog(new KeyColumnsDialog(&main.Window()))
{
    main.SetCommand(QStringLiteral("M_PRI"), [this] { M_PRIClick(); });
    main.SetCommand(QStringLiteral("M_UNI"), [this] { M_UNIClick(); });
    main.SetCommand(QStringLiteral("M_IDX"), [this] { M_IDXClick(); });
    main.SetCommand(QStringLiteral("PRIMARYKEYlschen2"), [this] { PRIMARYKEYlschen2Click(); });
    main.SetCommand(QStringLiteral("INDEXlsche1"), [this] { INDEXlsche1Click(); });
    // Each command sets the dialog's texts when it shows it; between uses
    // the dialog still speaks the interface language.
    main.AddLanguageListener([this](const QString &) {
        m_dialog->setWindowTitle(m_main.GetText(9155));
        m_dialog->SetHeadings(m_main.GetText(9126), m_main.GetText(9127));
    });
}

KeyCommands::~KeyCommands() = default;

void KeyCommands::M_PRIClick()
{
    editKeys(KeyPlan::Kind::Primary, caption(QStringLiteral("M_PRI")));
}

void KeyCommands::M_UNIClick()
{
    editKeys(KeyPlan::Kind::Unique, caption(QStringLiteral("M_UNI")));
}

void KeyCommands::M_IDXClick()
{
    editKeys(KeyPlan::Kind::Plain, caption(QStringLiteral("M_IDX")));
}

// The table's columns and indexes as they are now, read from fresh DESC and
// SHOW INDEX results.
KeyPlan KeyCommands::plan(KeyPlan::Kind kind)
{
    // Reloads Q_1 and Q_Indizes. The loops below read whatever those datasets hold, so skipping
    // this would build the plan from an earlier structure.
    m_main.RefreshStructure();
    QList<KeyColumn> columns;
    TMySQLDataset &q1 = m_main.Q_1();
    for (q1.First(); !q1.Eof(); q1.Next())
        // Only "YES" allows NULL; servers from 5.0 say "NO" for the others.
        columns.append(
            {text(q1, "Field"), text(q1, "Null").compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0});
    // Puts Q_1 back on its first row instead of leaving it past the end.
    q1.First();

    QList<KeyIndex> indexes;
    TMySQLDataset &qi = m_main.Q_Indizes();
    // SHOW INDEX gives one row per index column, and rows with the same Key_name merge into one
    // KeyIndex in row order. For example, rows (ab, a) and (ab, b) give index ab with columns a,
    // b.
    for (qi.First(); !qi.Eof(); qi.Next()) {
        const QString name = text(qi, "Key_name");
        auto it =
            std::find_if(indexes.begin(), indexes.end(), [&](const KeyIndex &i) { return i.name == name; });
        if (it == indexes.end()) {
            KeyIndex index;
            index.name = name;
            // Non_unique is "0" only for unique indexes, the primary key included.
            index.unique = text(qi, "Non_unique") == QLatin1String("0");
            index.type = text(qi, "Index_type");
            if (index.type.isEmpty()) // servers before 4.0.2 named FULLTEXT in the comment
                index.type = text(qi, "Comment");
            indexes.append(index);
            // The iterator is taken after the append, which may reallocate, so the column below
            // goes to the new entry.
            it = indexes.end() - 1;
        }
        it->columns << text(qi, "Column_name");
        // One prefixed column marks the whole index as prefix.
        if (!isNull(qi, "Sub_part"))
            it->prefix = true;
    }
    qi.First();
    return KeyPlan(kind, columns, indexes,
                   foreignKeyColumns(m_main.CurrentDatabase(), m_main.CurrentTable()));
}

// Collects columns that stand first in a foreign key: either on this table's side, or as the
// referenced column of another table's key into this one. UNION drops duplicates, and its result
// column takes the first SELECT's name, COLUMN_NAME. Servers before 5.0 get an empty set.
QSet<QString> KeyCommands::foreignKeyColumns(const QString &database, const QString &table)
{
    TMySQLServer &server = m_main.MainServer();
    QSet<QString> out;
    if (server.IntVer() < 50000)
        return out; // no information_schema, and no foreign keys worth the name
    // Names go in as escaped string literals, not identifiers, because they are compared against
    // information_schema values.
    const QString db = QLatin1Char('\'') + server.EscapeString(database) + QLatin1Char('\'');
    const QString t = QLatin1Char('\'') + server.EscapeString(table) + QLatin1Char('\'');
    TMySQLDataset q;
    q.SetServer(&server);
    q.SetMacrosEnabled(false);
    q.SetSQL(
        QStringLiteral("SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = ") +
        db + QStringLiteral(" AND TABLE_NAME = ") + t +
        QStringLiteral(" AND REFERENCED_TABLE_NAME IS NOT NULL AND ORDINAL_POSITION = 1 UNION "
                       "SELECT REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE "
                       "REFERENCED_TABLE_SCHEMA = ") +
        db + QStringLiteral(" AND REFERENCED_TABLE_NAME = ") + t +
        QStringLiteral(" AND ORDINAL_POSITION = 1"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out.insert(text(q, "COLUMN_NAME"));
    q.Close();
    return out;
}

// With no current table, nothing is read or shown.
void KeyCommands::editKeys(KeyPlan::Kind kind, const QString &title)
{
    const QString table = m_main.CurrentTable();
    if (table.isEmpty())
        return;
    const KeyPlan keys = plan(kind);
    m_dialog->setWindowTitle(title);
    // The headings are set again because the language listener may have run since the last use.
    m_dialog->SetHeadings(m_main.GetText(9126), m_main.GetText(9127));
    m_dialog->SetLists(keys.Available(), keys.Chosen());
    if (prompts().showModal(m_dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = m_dialog->Chosen();
    // An empty unique key is refused with a message. For the other kinds an empty choice is passed
    // on to Statement.
    if (kind == KeyPlan::Kind::Unique && chosen.isEmpty()) {
        prompts().showInfo(m_main.GetText(9034));
        return;
    }
    TMySQLServer &server = m_main.MainServer();
    // Statement receives the server's identifier quoting, so the names it writes match the
    // connection's rules.
    const QString sql = keys.Statement(
        table, chosen, [&server](const QString &name) { return server.QuoteIdentifier(name); });
    if (sql.isEmpty())
        return; // nothing changed
    send(sql);
}

void KeyCommands::send(const QString &sql)
{
    // Refreshing afterwards keeps the datasets that plan and the index grid read in step with the
    // change.
    ExecuteInDatabase(m_main, m_main.CurrentDatabase(), sql);
    m_main.RefreshStructure();
}

void KeyCommands::PRIMARYKEYlschen2Click()
{
    const QString table = m_main.CurrentTable();
    if (table.isEmpty())
        return;
    // The plan is built only to ask HasPrimaryKey, which also refreshes the structure first.
    if (!plan(KeyPlan::Kind::Primary).HasPrimaryKey()) {
        prompts().showInfo(m_main.GetText(9362));
        return;
    }
    SchemaPrompts ask(m_main);
    if (!ask.ConfirmDelete(SchemaPrompts::Confirmation::Plain, m_main.GetText(9363), m_main.GetText(9364),
                           table))
        return;
    send(QStringLiteral("ALTER TABLE ") + m_main.MainServer().QuoteIdentifier(table) +
         QStringLiteral(" DROP PRIMARY KEY"));
}

void KeyCommands::INDEXlsche1Click()
{
    const QString table = m_main.CurrentTable();
    if (table.isEmpty())
        return;
    TMySQLDataset &qi = m_main.Q_Indizes();
    // The index grid's current row, when it belongs to the current table.
    const QString index =
        qi.Active() && !qi.IsEmpty() && text(qi, "Table") == table ? text(qi, "Key_name") : QString();
    if (index.isEmpty()) {
        prompts().showInfo(m_main.GetText(9365));
        return;
    }
    // PRIMARY is the name SHOW INDEX gives the primary key, so that row takes the primary key
    // command's path, with that command's own check and confirmation.
    if (index == QLatin1String("PRIMARY")) {
        PRIMARYKEYlschen2Click();
        return;
    }
    SchemaPrompts ask(m_main);
    if (!ask.ConfirmDelete(SchemaPrompts::Confirmation::Plain, m_main.GetText(9366), m_main.GetText(9367),
                           index))
        return;
    TMySQLServer &server = m_main.MainServer();
    // Both the table and the index name are quoted as identifiers.
    send(QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(table) + QStringLiteral(" DROP INDEX ") +
         server.QuoteIdentifier(index));
}
