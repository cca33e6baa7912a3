/*
 * Connects the query builder window to the main frame. RunQueryBuilder finds the registered
 * builder window and returns the lines of its statement. The M_QueryBuilder command loads those
 * lines into a leased dataset, opens it and shows the result in the data window. An open that
 * throws is shown as an error and its lines go to the handler set through
 * SetFailedStatementHandler.
 */
#include "data/querybuilder/QueryBuilderCommands.h"

#include "access/TMySQLDataset.h"
#include "core/AppContext.h"
#include "core/LayerTexts.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "data/DataWindow.h"
#include "data/querybuilder/TFQueryBuilder.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

std::optional<QStringList> RunQueryBuilder(CommandContext &main)
{
    // No builder window or no current database gives nullopt, so callers must check the optional
    // before using the lines.
    auto *builder = main.Windows().Find<TFQueryBuilder>();
    if (!builder || main.CurrentDatabase().isEmpty())
        return std::nullopt;
    return builder->Execute(main);
}

QueryBuilderCommands::QueryBuilderCommands(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_QueryBuilder"), [this] { M_QueryBuilderClick(); });
    main.AddLanguageListener([this](const QString &) {
        if (auto *builder = m_main.Windows().Find<TFQueryBuilder>())
            builder->ApplyTexts();
    });
}

void QueryBuilderCommands::M_QueryBuilderClick()
{
    const QString database = m_main.CurrentDatabase();
    if (database.isEmpty())
        return;
    const std::optional<QStringList> lines = RunQueryBuilder(m_main);
    if (!lines)
        return;
    // The lease keeps the dataset for the whole method. The inner block below ends the working
    // scope before the data window is shown.
    RecordSetLease lease = m_main.Lease();
    TMySQLDataset &q = *lease;
    try {
        {
            WorkingWindowScope working(m_main.Working());
            // The dataset may still be open from an earlier query; it is closed before its SQL and
            // database are replaced.
            if (q.Active())
                q.Close();
            q.SetSQL(*lines);
            q.SetDatabaseName(database);
            // The CatchData setting picks incremental results over local ones; an unset setting
            // reads as false, which gives local.
            q.SetResultType(m_main.Context().settings.ReadBool(Settings::General, Settings::CatchData, false)
                                ? rtIncremental
                                : rtLocal);
            q.Open();
        }
        // The caption's mark takes the database: left unfilled it would show as "%s".
        ShowInDataWindow(m_main, {LayerTexts::Format(m_main.GetText(9024), {database}), true, true});
    } catch (const EAbort &) {
        // An EAbort ends quietly: no message is shown and the failed-statement handler is not
        // called.
        return;
    } catch (const std::exception &e) {
        prompts().showError(m_main.GetText(9114) + QStringLiteral(" / ") + QString::fromUtf8(e.what()));
        if (m_failed)
            m_failed(*lines);
    }
}
