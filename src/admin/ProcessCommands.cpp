/*
 * Drives the process window. M_SysProcClick leases a record set, opens the process list on it
 * without a database and shows TFProzesse modally. While it is shown, the window calls back into
 * Kill and RefreshList through its OnKill and OnRefresh hooks. Both rerun the list and restore the
 * selected row by its Id. m_busy, set for each statement's span by BusyScope, makes a kill or
 * refresh arriving meanwhile return at once.
 */
#include "admin/ProcessCommands.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "admin/AdminFailure.h"
#include "admin/TFProzesse.h"
#include "core/Prompts.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

namespace {

// Sets a flag for the lifetime of the scope.
class BusyScope
{
public:
    // The destructor clears the flag even when an exception leaves the scope, so a failed
    // statement never leaves the window's commands blocked.
    explicit BusyScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_flag;
};

const QString kId = QStringLiteral("Id");

// Empty when the rows are closed, empty or lack an Id field. That empty text fails KillStatement's
// digit check, so nothing is sent.
QString currentId(const TDataSet &rows)
{
    if (!rows.Active() || rows.IsEmpty())
        return QString();
    const TField *id = rows.FindField(kId);
    return id ? id->AsString() : QString();
}

// Moves to the first row whose Id text equals id; an unlisted process leaves the row where
// reopening put it.
void selectId(TDataSet &rows, const QString &id)
{
    const TField *field = rows.FindField(kId);
    if (!field || id.isEmpty())
        return;
    for (qint64 row = 0; row < rows.RowCount(); ++row) {
        if (field->AsStringAt(row) == id) {
            rows.GotoRow(row);
            return;
        }
    }
}

} // namespace

ProcessCommands::ProcessCommands(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_SysProc"), [this] { M_SysProcClick(); });
}

ProcessCommands::~ProcessCommands()
{
    if (m_window) { // a window of our own, or one the registry still holds
        m_window->OnKill = nullptr;
        m_window->OnRefresh = nullptr;
    }
}

TFProzesse &ProcessCommands::Window()
{
    // The registry's window is preferred; only when it has none is one created and owned here. The
    // hooks are set once, on first use.
    if (!m_window) {
        m_window = m_main.Windows().Find<TFProzesse>();
        if (!m_window) {
            m_ownWindow = std::make_unique<TFProzesse>(m_main.Context());
            m_window = m_ownWindow.get();
        }
        m_window->OnKill = [this](AdminStatements::Kill what) { Kill(what); };
        m_window->OnRefresh = [this] { RefreshList(); };
    }
    return *m_window;
}

AdminStatements::ServerKind ProcessCommands::server() const
{
    const TMySQLServer &s = m_main.MainServer();
    return {s.ServerVersion(), s.IntVer()};
}

QSet<QString> ProcessCommands::OwnConnectionIds() const
{
    TMySQLServer &s = m_main.MainServer();
    QSet<QString> ids;
    // Thread ids become decimal text to match the grid's Id column; a null handle is skipped and
    // duplicates collapse.
    const auto add = [&](MYSQL *handle) {
        if (handle)
            ids.insert(QString::number(s.Api().threadId(handle)));
    };
    add(s.Handle());
    for (TMySQLDataset *q : {&m_main.Q_1(), &m_main.Q_2(), &m_main.Q_3(), &m_main.Q_Indizes()})
        add(q->Handle());
    return ids;
}

// Closes and opens Q_2 with the list statement of the window's choice.
void ProcessCommands::openList()
{
    TMySQLDataset &q2 = m_main.Q_2();
    const QString statement = AdminStatements::ProcessList(
        Window().FullText() ? AdminStatements::ProcessText::Full : AdminStatements::ProcessText::Short);
    q2.Close();
    q2.SetSQL(statement);
    q2.Open();
    Window().SetOwnConnections(OwnConnectionIds());
}

void ProcessCommands::M_SysProcClick()
{
    TFProzesse &window = Window();
    // Borrowed for the whole showing, refreshes included, without a database
    // (a dropped current database cannot make the list fail).
    RecordSetLease lease = m_main.Lease();
    TMySQLDataset &q2 = *lease;
    q2.Close();
    q2.SetDatabaseName(QString());
    QString failure;
    const AdminFailure::Outcome opened = AdminFailure::Run(
        [this] {
            // Busy and the working window cover only the opening. The modal showing below runs
            // with m_busy clear, so the window's kills and refreshes can run.
            BusyScope busy(m_busy);
            WorkingWindowScope working(m_main.Working());
            openList();
        },
        failure);
    if (opened != AdminFailure::Outcome::Done) {
        if (opened == AdminFailure::Outcome::Failed)
            prompts().showError(AdminFailure::Text(m_main, failure));
        return;
    }

    // The window lets go of Q_2 before the lease closes it, also when
    // showing it throws.
    struct Session
    {
        TFProzesse &window;
        ~Session() { window.EndSession(); }
    } session{window};
    window.SetKillQueryAvailable(AdminStatements::HasKillQuery(server()));
    window.SetMarkup(m_main.Markup());
    window.BeginSession(q2);
    prompts().showModal(&window);
}

void ProcessCommands::Kill(AdminStatements::Kill what)
{
    if (m_busy)
        return;
    const QString statement = AdminStatements::KillStatement(what, currentId(m_main.Q_2()));
    if (statement.isEmpty())
        return;
    BusyScope busy(m_busy);
    {
        // The table overview's record set sends the kill; it shows nothing
        // until the table status is read again.
        RecordSetLease q3 = m_main.Lease(SharedRecordSet::Q_3);
        // The record set is closed and its statement and database cleared before the kill
        // statement is executed on it.
        q3->Close();
        q3->SetSQL(QStringList());
        q3->SetDatabaseName(QString());
        q3->ExecuteSQL(statement);
    }

    // The lease has ended before Q_2 is reopened, so the list is read after the kill was sent.
    TMySQLDataset &q2 = m_main.Q_2();
    const QString selected = currentId(q2);
    q2.Close();
    q2.Open();
    Window().SetOwnConnections(OwnConnectionIds());
    selectId(q2, selected);
}

void ProcessCommands::RefreshList()
{
    if (m_busy)
        return;
    BusyScope busy(m_busy);
    TMySQLDataset &q2 = m_main.Q_2();
    const QString selected = currentId(q2);
    QString failure;
    const AdminFailure::Outcome outcome = AdminFailure::Run(
        [&] {
            openList();
            selectId(q2, selected);
        },
        failure);
    // A cancelled refresh keeps the timer running; only a failure stops it, so one server error is
    // not shown again on every tick.
    if (outcome != AdminFailure::Outcome::Failed)
        return;
    Window().StopAutoRefresh();
    prompts().showError(AdminFailure::Text(m_main, failure));
}
