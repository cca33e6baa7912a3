#include "data/DataCommands.h"

#include "access/StatementRunner.h"
#include "access/TMySQLDataset.h"
#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "data/TFDaten.h"
#include "data/TFFilter.h"
#include "data/search/RecordSearch.h"
#include "shell/MainFrame.h"
#include "shell/WindowRegistry.h"

DataCommands::DataCommands(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_Inhalt"), [this] { M_InhaltClick(); });
    window(); // the other commands show their results in it too
}

TFDaten *DataCommands::window()
{
    if (!m_window) {
        m_window = m_main.Windows().Find<TFDaten>();
        if (m_window)
            m_window->Attach(m_main, m_main.Feature<RecordSearch>(), m_main.Windows().Find<TFFilter>());
    }
    return m_window;
}

int DataCommands::LimitValueForQuery(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 ? value : 1;
}

void DataCommands::M_InhaltClick()
{
    const QString database = m_main.CurrentDatabase(), table = m_main.CurrentTable();
    if (database.isEmpty() || table.isEmpty())
        return;
    TFDaten *daten = window();
    if (!daten)
        return;
    const IniFile &settings = m_main.Context().settings;
    using namespace Settings;
    // Borrowed for as long as the window shows the rows.
    RecordSetLease lease = m_main.Lease();
    TMySQLDataset &q = *lease;
    q.Close();
    q.SetResultType(settings.ReadBool(General, CatchData, false) ? rtIncremental : rtLocal);
    // The window is made ready while the server executes the SELECT (the GUI
    // thread would only wait then); at the latest when Open returns. Q_2 is
    // closed by then, so the grid has no rows to tell of the change.
    const QString title = m_main.GetText(9024).replace(QLatin1String("%s"), table);
    StatementRunner::WhileWaiting prepare([daten, title] {
        daten->SetDetailPanel(true);
        daten->setWindowTitle(title);
        daten->SetEditable(true);
    });
    q.SetMacrosEnabled(true);
    q.SetSQL(QStringLiteral("select [$FIELDS] from [$TABLENAME] [JOIN] [WHERE] [GROUPBY] [ORDER] [LIMIT]"));
    q.ClearMacros(); // no filter or order of an earlier showing
    q.SetDatabaseName(database);
    if (settings.ReadBool(General, Limit, false)) {
        const int limit = LimitValueForQuery(settings.ReadString(General, LimitValue, QStringLiteral("1")));
        q.MacroByName(QStringLiteral("LIMIT")).SetValue(QStringLiteral("LIMIT 0, ") + QString::number(limit));
        daten->SetLimitValue(settings.ReadInteger(General, LimitValue, 0));
    } else {
        q.MacroByName(QStringLiteral("LIMIT")).Clear();
        daten->SetLimitValue(0);
    }
    q.SetTableName(table);
    q.Open();
    prepare.Finish();

    daten->SetLimitAndFilter(true);
    daten->ShowModal();
    daten->SetLimitAndFilter(false);
}
