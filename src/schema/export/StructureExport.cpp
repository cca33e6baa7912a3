/*
 * Registers the table and database structure export commands and runs them. Each reads the current
 * names, lets ask show the export dialog starting from the last choice for that scope, builds the
 * entries through StructureScript and hands them to save. save asks for the file, then either
 * streams structure and rows through WriteWithData or writes FileText's whole script through
 * AtomicFile. report then tells what was written, adding the tables read without transactions.
 */
#include "schema/export/StructureExport.h"

#include "access/TMySQLServer.h"
#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "formats/TableFormat.h"
#include "schema/export/StructureExportDialog.h"
#include "schema/operations/TableSql.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Adds .sql only to a path without a suffix: "dump" becomes "dump.sql", "dump.txt" stays, and an
// empty path stays empty so a cancelled dialog is still recognised.
QString withDefaultSuffix(const QString &path)
{
    return path.isEmpty() || !QFileInfo(path).suffix().isEmpty() ? path : path + QStringLiteral(".sql");
}

// The position of the structure-and-data entry in the filters.
constexpr int WithDataFilter = 3;

enum Text {
    WrittenStructure = 9328,
    WrittenWithData = 9329,
    WithoutTransactions = 9330,
};

} // namespace

StructureExport::StructureExport(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_TabStruktExport"), [this] { M_TabStruktExportClick(); });
    main.SetCommand(QStringLiteral("M_ExportDBStrukt"), [this] { M_ExportDBStruktClick(); });
}

std::optional<StructureScript::Options> StructureExport::ask(Scope scope)
{
    // last refers to the stored member, so an accepted choice is remembered for the next showing
    // and a cancel leaves it unchanged.
    StructureScript::Options &last = scope == Scope::Table ? m_tableOptions : m_databaseOptions;
    StructureExportDialog dialog(m_main,
                                 scope == Scope::Table ? StructureExportDialog::Scope::Table
                                                       : StructureExportDialog::Scope::Database,
                                 last);
    if (prompts().showModal(&dialog) != QDialog::Accepted)
        return std::nullopt;
    last = dialog.Options();
    return last;
}

void StructureExport::M_TabStruktExportClick()
{
    const QString database = m_main.CurrentDatabase();
    const QString table = m_main.CurrentTable();
    // Without a current table the command does nothing.
    if (database.isEmpty() || table.isEmpty())
        return;
    const std::optional<StructureScript::Options> options = ask(Scope::Table);
    if (!options)
        return;
    // The table's structure is read outside any working window, unlike the database case.
    save(StructureScript::ForTable(m_main, database, table, *options), *options);
}

void StructureExport::M_ExportDBStruktClick()
{
    const QString database = m_main.CurrentDatabase();
    if (database.isEmpty())
        return;
    const std::optional<StructureScript::Options> options = ask(Scope::Database);
    if (!options)
        return;
    StructureScript::Entries entries;
    {
        // Hidden again before the dialog, also when a statement fails.
        WorkingWindowScope working(m_main.Working());
        entries = StructureScript::ForDatabase(m_main, database, *options);
    }
    save(entries, *options);
}

// options comes by value, so setting withData from the filter does not change the choice ask
// stored.
bool StructureExport::save(const StructureScript::Entries &entries, StructureScript::Options options)
{
    // The last filter adds the rows too, for those who know it.
    const QString filters =
        m_main.GetText(9701) + QStringLiteral(";;") + m_main.GetText(9421) + QStringLiteral(" (*.sql)");
    int filter = 0;
    const QString path =
        withDefaultSuffix(prompts().saveFileName(m_main.GetText(9420), m_lastPath, filters, &filter));
    if (path.isEmpty())
        return false;
    // Stored before writing, so after a failed write the next dialog still starts at this path.
    m_lastPath = path;
    TMySQLServer &server = m_main.MainServer();
    if (filter == WithDataFilter)
        options.withData = true;
    if (options.withData) {
        StructureScript::Summary summary;
        // Only FormatError is caught here; the working scope lies inside the try, so it has closed
        // before the error box shows.
        try {
            WorkingWindowScope working(m_main.Working());
            // No progress callback is passed, so WriteWithData skips its progress calls.
            summary = StructureScript::WriteWithData(m_main, entries, path, {}, options.databaseName);
        } catch (const formats::FormatError &e) {
            prompts().showError(e.message());
            return false;
        }
        report(path, summary, true);
        return true;
    }
    QString error;
    // The whole script is built in memory and written in one step; on failure AtomicFile's reason
    // goes into SaveFailedText.
    if (!AtomicFile::Write(path,
                           StructureScript::FileText(entries, server.QuoteIdentifier(entries.database),
                                                     options.databaseName),
                           AtomicFile::NewFileMode::Default, &error)) {
        prompts().showError(m_main.Context().SaveFailedText(path, error));
        return false;
    }
    // The structure text shows no row count, so the summary from Count is enough here.
    report(path, StructureScript::Count(entries), false);
    return true;
}

void StructureExport::report(const QString &path, const StructureScript::Summary &s, bool withData)
{
    const QString file = QDir::toNativeSeparators(path);
    // Both texts get the native file path first; the data text adds the row count as its third
    // value, after the table count.
    QString text = withData ? LayerTexts::Format(m_main.GetText(WrittenWithData),
                                                 {file, QString::number(s.tables), QString::number(s.rows),
                                                  QString::number(s.views), QString::number(s.routines),
                                                  QString::number(s.triggers), QString::number(s.events)})
                            : LayerTexts::Format(m_main.GetText(WrittenStructure),
                                                 {file, QString::number(s.tables), QString::number(s.views),
                                                  QString::number(s.routines), QString::number(s.triggers),
                                                  QString::number(s.events)});
    // Tables read outside the snapshot follow after a blank line, joined by commas.
    if (!s.withoutTransactions.isEmpty())
        text +=
            QStringLiteral("\n\n") + LayerTexts::Format(m_main.GetText(WithoutTransactions),
                                                        {s.withoutTransactions.join(QStringLiteral(", "))});
    prompts().showInfo(text);
}
