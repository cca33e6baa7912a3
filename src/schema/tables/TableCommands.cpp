/*
 * Provides the create-table command. Clicking it prepares the dialog with the server's table types
 * and the main window's row colours. It then binds OnOK to CreateTable and shows the dialog
 * modally, rebuilding the tree only when the dialog was accepted. CreateTable checks in a fixed
 * order and stops with a message at the first problem: an existing name, no rows, an invalid table
 * or column name, then unknown NULL or extra values. Only after that does it send CREATE TABLE and
 * the optional type change. Only a completed create reaches accept().
 */
#include "schema/tables/TableCommands.h"

#include "access/TMySQLServer.h"
#include "core/Colors.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "schema/NameCheck.h"
#include "schema/SchemaStatements.h"
#include "schema/TableTypes.h"
#include "schema/tables/TFNeueTabelle.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <stdexcept>

TableCommands::TableCommands(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_TabNeu"), [this] { M_TabNeuClick(); });
}

void TableCommands::M_TabNeuClick()
{
    // With no current database there is nowhere to create a table, so the command does nothing.
    if (m_main.CurrentDatabase().isEmpty())
        return;
    TFNeueTabelle *dialog = m_main.Windows().Find<TFNeueTabelle>();
    if (!dialog)
        throw std::logic_error("no window TFNeueTabelle");
    dialog->FormShow(TableTypes::Available(m_main.MainServer()));
    // Rows alternate between the two row colours, as in the main window's grids.
    QTableWidget *grid = dialog->DB_Tables();
    grid->setAlternatingRowColors(m_main.Markup().use);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, Colors::ToQColor(m_main.Markup().color1));
    palette.setColor(QPalette::AlternateBase, Colors::ToQColor(m_main.Markup().color2));
    grid->setPalette(palette);
    // OnOK points at this command only during the show below and is cleared afterwards.
    dialog->OnOK = [this, dialog] { CreateTable(*dialog); };
    // The result is Accepted only when CreateTable has run accept(); Abort rejects.
    const bool created = prompts().showModal(dialog) == QDialog::Accepted;
    dialog->OnOK = nullptr;
    if (created)
        m_main.BaueListe();
}

void TableCommands::CreateTable(TFNeueTabelle &dialog)
{
    TMySQLServer &server = m_main.MainServer();
    const QString database = m_main.CurrentDatabase();
    const QString name = dialog.E_Name()->text();
    QList<ColumnRow> rows = dialog.Rows();
    // A row appended but never filled in counts as no row.
    rows.removeIf([](const ColumnRow &r) { return r.Untouched(); });

    QStringList tables;
    server.GetTableNames(database, tables);
    // Names are compared without regard to case, so "Orders" is refused when "orders" exists.
    for (const QString &t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0) {
            prompts().showInfo(m_main.GetText(9117));
            return;
        }
    if (rows.isEmpty()) {
        prompts().showInfo(m_main.GetText(9074));
        return;
    }
    if (!IsAValidName(m_main.SettingsFile(), name)) {
        prompts().showInfo(m_main.GetText(9072));
        return;
    }
    for (const ColumnRow &r : rows)
        if (!IsAValidName(m_main.SettingsFile(), r.Field)) {
            prompts().showInfo(LayerTexts::Format(m_main.GetText(9073), {r.Field}));
            return;
        }
    // NULL and Extra go into the statement as they stand: only their pick
    // list entries are taken.
    for (const ColumnRow &r : rows) {
        // The check is exact, so "null" or "not null" typed in lower case is refused.
        const bool nullOk =
            r.Null.isEmpty() || r.Null == QLatin1String("NULL") || r.Null == QLatin1String("NOT NULL");
        const bool extraOk = r.Extra.isEmpty() || r.Extra == QLatin1String("auto_increment");
        if (!nullOk || !extraOk) {
            prompts().showInfo(LayerTexts::Format(m_main.GetText(9381), {r.Field}));
            return;
        }
    }
    const QStringList lines = TableDefinition::CreateLines(server, name, rows);
    {
        // Both statements run while the working window is in scope.
        WorkingWindowScope working(m_main.Working());
        // The statement lines are sent as one text joined by newlines.
        ExecuteInDatabase(m_main, database, lines.join(QLatin1Char('\n')));
        // Index 0 is the "Default" entry, so the type is changed by a separate ALTER TABLE only
        // for another choice.
        if (dialog.CB_Type()->currentIndex() > 0)
            ExecuteInDatabase(m_main, database,
                              QStringLiteral("ALTER TABLE ") + server.QuoteIdentifier(name) +
                                  TableTypes::Clause(server, dialog.CB_Type()->currentText()));
    }
    // Reached only after both statements have returned, so a refusal above leaves the dialog open
    // with its rows.
    dialog.accept();
}
