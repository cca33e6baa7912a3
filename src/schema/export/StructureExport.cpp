#include "schema/export/StructureExport.h"

#include "access/TMySQLServer.h"
#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "core/Prompts.h"
#include "formats/TableFormat.h"
#include "schema/export/StructureScript.h"
#include "schema/operations/TableSql.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"

#include <QFileInfo>

namespace {

QString withDefaultSuffix(const QString &path)
{
    return path.isEmpty() || !QFileInfo(path).suffix().isEmpty() ? path : path + QStringLiteral(".sql");
}

// The position of the structure-and-data entry in the filters.
constexpr int WithDataFilter = 3;

} // namespace

StructureExport::StructureExport(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_TabStruktExport"), [this] { M_TabStruktExportClick(); });
    main.SetCommand(QStringLiteral("M_ExportDBStrukt"), [this] { M_ExportDBStruktClick(); });
}

void StructureExport::M_TabStruktExportClick()
{
    const QString database = m_main.CurrentDatabase();
    const QString table = m_main.CurrentTable();
    if (database.isEmpty() || table.isEmpty())
        return;
    save(StructureScript::ForTable(m_main, database, table));
}

void StructureExport::M_ExportDBStruktClick()
{
    const QString database = m_main.CurrentDatabase();
    if (database.isEmpty())
        return;
    StructureScript::Entries entries;
    {
        // Hidden again before the dialog, also when a statement fails.
        WorkingWindowScope working(m_main.Working());
        entries = StructureScript::ForDatabase(m_main, database);
    }
    save(entries);
}

bool StructureExport::save(const StructureScript::Entries &entries)
{
    // The last filter adds the rows: a backup the command-line client restores.
    const QString filters =
        m_main.GetText(9701) + QStringLiteral(";;") + m_main.GetText(9421) + QStringLiteral(" (*.sql)");
    int filter = 0;
    const QString path =
        withDefaultSuffix(prompts().saveFileName(m_main.GetText(9420), m_lastPath, filters, &filter));
    if (path.isEmpty())
        return false;
    m_lastPath = path;
    if (filter == WithDataFilter) {
        try {
            WorkingWindowScope working(m_main.Working());
            StructureScript::WriteWithData(m_main, entries, path);
        } catch (const formats::FormatError &e) {
            prompts().showError(e.message());
            return false;
        }
        return true;
    }
    QString error;
    if (!AtomicFile::Write(
            path, StructureScript::FileText(entries, m_main.MainServer().QuoteIdentifier(entries.database)),
            AtomicFile::NewFileMode::Default, &error)) {
        prompts().showError(m_main.Context().SaveFailedText(path, error));
        return false;
    }
    return true;
}
