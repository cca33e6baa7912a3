#include "data/sql/SqlCommand.h"

#include "access/StatementRunner.h"
#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "core/AppContext.h"
#include "core/IniFile.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "data/DataWindow.h"
#include "data/querybuilder/QueryBuilderCommands.h"
#include "data/sql/SqlScript.h"
#include "data/sql/TFSQL.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTreeWidget>

namespace {

// How often a running script lets the program paint and the working
// window's Cancel be pressed, between two statements.
constexpr qint64 PumpEveryMs = 100;

} // namespace

SqlCommand::SqlCommand(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_SQL"), [this] { M_SQLClick(); });
    // The names are read again after the tree was rebuilt (a table made,
    // dropped or renamed) and after a connection change.
    if (QTreeWidget *tree = main.Window().findChild<QTreeWidget *>(QStringLiteral("DB_Tree"))) {
        QAbstractItemModel *model = tree->model();
        const auto stale = [this] { m_namesStale = true; };
        // Connected for this command's lifetime only: the tree outlives it and
        // resets its model while the main window is destroyed.
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_lifetime, stale);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_lifetime, stale);
        QObject::connect(model, &QAbstractItemModel::modelReset, &m_lifetime, stale);
    }
    main.AddConnectionListener([this](bool) { m_namesStale = true; });
    window();
}

TFSQL *SqlCommand::window()
{
    if (!m_window) {
        m_window = m_main.Windows().Find<TFSQL>();
        if (m_window) {
            m_window->Attach(m_main, [this] { return SchemaNames(); });
            m_window->SetQueryBuilder([this](QStringList &lines) {
                const std::optional<QStringList> built = RunQueryBuilder(m_main);
                if (built)
                    lines = *built;
                return built.has_value();
            });
        }
    }
    return m_window;
}

QStringList SqlCommand::SchemaNames()
{
    const QString database = m_main.CurrentDatabase();
    if (database.isEmpty())
        return {};
    if (!m_namesStale && database == m_namesDatabase)
        return m_names;
    m_names.clear();
    m_namesDatabase = database;
    m_namesStale = false;
    TMySQLServer &server = m_main.MainServer();
    if (!server.Connected())
        return {};
    try {
        server.GetTableNames(database, m_names);
        if (server.IntVer() >= 50000) {
            TMySQLDataset columns;
            columns.SetServer(&server);
            columns.SetMacrosEnabled(false);
            columns.SetAllFieldValues(false);
            columns.SetSQL(QStringLiteral("SELECT DISTINCT COLUMN_NAME FROM information_schema.COLUMNS "
                                          "WHERE TABLE_SCHEMA = '") +
                           server.EscapeString(database) + QLatin1Char('\''));
            columns.Open();
            for (; !columns.Eof(); columns.Next())
                m_names << columns.Fields(0)->AsString();
        } else {
            const QStringList tables = m_names;
            for (const QString &table : tables) {
                QStringList fields;
                server.GetFieldNames(database, table, fields);
                m_names += fields;
            }
        }
    } catch (const EDatabaseError &) {
        // Completion goes on with the SQL words alone.
    }
    m_names.removeDuplicates();
    return m_names;
}

void SqlCommand::M_SQLClick()
{
    // After a failure the window opens again with the text that failed.
    for (;;) {
        const QString database = m_main.CurrentDatabase();
        if (database.isEmpty())
            return;
        TFSQL *sql = window();
        if (!sql || prompts().showModal(sql) != QDialog::Accepted)
            return;
        if (runOnce(*sql, database))
            return;
    }
}

void SqlCommand::OpenWithLines(const QStringList &lines)
{
    if (TFSQL *sql = window())
        sql->SetText(lines.join(QLatin1Char('\n')));
    M_SQLClick();
}

bool SqlCommand::runOnce(TFSQL &sql, const QString &database)
{
    // Borrowed until the data window showing the result is closed.
    RecordSetLease lease = m_main.Lease();
    TMySQLDataset &q = *lease;
    SqlScript script;
    QString failure;
    try {
        WorkingWindowScope working(m_main.Working());
        // A script of many megabytes is cut into statements on the worker
        // thread while the working window paints. The editor's text stays
        // put meanwhile: the working window takes all input.
        const std::string_view text = sql.TextUtf8();
        StatementRunner::Run(
            nullptr, [&script, text] { script.Split(text); }, nullptr);
        if (script.size() == 0)
            return true;
        if (q.Active())
            q.Close();
        const bool catchData =
            m_main.Context().settings.ReadBool(Settings::General, Settings::CatchData, false);
        q.SetResultType(catchData ? rtIncremental : rtLocal);
        runScript(script, database);
    } catch (const EAbort &) {
        // A cancel, or a silent abort: no message; the outcome list tells.
        sql.ShowOutcomes(script.Outcomes(), script.size());
        return true;
    } catch (const EDatabaseError &e) {
        failure = e.message();
    }
    sql.ShowOutcomes(script.Outcomes(), script.size());
    if (!failure.isEmpty()) {
        prompts().showError(m_main.GetText(9114) + QStringLiteral(" / ") + failure);
        return false;
    }
    showResult();
    return true;
}

void SqlCommand::runScript(SqlScript &script, const QString &database)
{
    TMySQLDataset &q = m_main.Q_2();
    struct Restore
    {
        TMySQLDataset &q;
        TMySQLEvent onExecSQL;
        TFArbeite *working;
        ~Restore()
        {
            q.OnExecSQL = std::move(onExecSQL);
            if (working)
                working->SetCancelAction({});
        }
    } const restore{q, q.OnExecSQL, m_main.Working()};
    if (const TMySQLEvent log = restore.onExecSQL) {
        q.OnExecSQL = [log](TMySQLDatasetBase *dataSet, QString &sql, bool &cont) {
            if (sql.size() <= MonitorLength) {
                log(dataSet, sql, cont);
                return;
            }
            QString shown = sql.left(MonitorLength) + QChar(0x2026);
            log(dataSet, shown, cont);
        };
    }

    // Between statements the program paints, and the working window (modal,
    // so input reaches nothing else) takes a click on Cancel, which stops
    // the script before its next statement. A statement that runs long is
    // cancelled through the statement runner, as every statement is.
    bool cancelRequested = false;
    QElapsedTimer sincePump;
    sincePump.start();
    const auto between = [&] {
        if (sincePump.elapsed() < PumpEveryMs)
            return;
        TFArbeite *working = restore.working;
        const bool modal = working && working->isVisible();
        if (modal)
            working->SetCancelAction([&cancelRequested] { cancelRequested = true; });
        QCoreApplication::processEvents(modal ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        sincePump.restart();
        if (cancelRequested)
            throw EStatementCancelled();
    };
    script.Run(q, database, between);
}

void SqlCommand::showResult()
{
    TMySQLDataset &q = m_main.Q_2();
    // Text 9024 holds a place for a table name; a query has none.
    QString caption = m_main.GetText(9024);
    caption.replace(QLatin1String("%s"), QString());
    const bool rows = q.Active() && q.FieldCount() > 0 && !q.IsEmpty();
    if (!rows && !prompts().askYesNo(m_main.GetText(9123)))
        return;
    try {
        ShowInDataWindow(m_main, {caption.trimmed(), true, true});
    } catch (const EDatabaseError &) {
        prompts().showError(m_main.GetText(9119));
    }
}
