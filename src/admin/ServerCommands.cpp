/*
 * Registers the status, variables and five flush menu commands and runs each through
 * reportingErrors, which turns a thrown error into text 9115 plus the server's message. Each
 * command leases a record set, clears its database and runs one statement under the working
 * window. The list statements are then shown read-only in the data window; each flush statement is
 * followed by its success text.
 */
#include "admin/ServerCommands.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "admin/AdminFailure.h"
#include "core/Prompts.h"
#include "data/DataWindow.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"

using AdminStatements::Flush;

namespace {

// The success text of each flush command.
int successText(Flush what)
{
    switch (what) {
    case Flush::Privileges:
        return 9098;
    case Flush::Tables:
        return 9097;
    case Flush::Logs:
        return 9096;
    case Flush::Hosts:
        return 9095;
    case Flush::Status:
        return 9100;
    }
    return 0;
}

} // namespace

ServerCommands::ServerCommands(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_SysInfo"), [this] { M_SysInfoClick(); });
    main.SetCommand(QStringLiteral("M_Sysvar"), [this] { M_SysvarClick(); });
    const std::pair<const char *, Flush> flushes[] = {
        {"M_A1", Flush::Privileges}, {"M_A2", Flush::Tables}, {"M_A3", Flush::Logs},
        {"M_A4", Flush::Hosts},      {"M_A5", Flush::Status},
    };
    // The init-capture copies what into each command, since a structured binding cannot be
    // captured by name before C++20.
    for (const auto &[item, what] : flushes)
        main.SetCommand(QLatin1String(item), [this, what = what] { RunFlush(what); });
}

AdminStatements::ServerKind ServerCommands::server() const
{
    const TMySQLServer &s = m_main.MainServer();
    return {s.ServerVersion(), s.IntVer()};
}

void ServerCommands::reportingErrors(const std::function<void()> &work)
{
    QString message;
    const AdminFailure::Outcome outcome = AdminFailure::Run(work, message);
    // Done and Cancelled both show nothing here; success texts come from the work itself.
    if (outcome == AdminFailure::Outcome::Failed)
        prompts().showError(AdminFailure::Text(m_main, message));
}

void ServerCommands::M_SysInfoClick()
{
    showServerList(AdminStatements::Status(server()), 9088);
}

void ServerCommands::M_SysvarClick()
{
    showServerList(AdminStatements::Variables(server()), 9089);
}

void ServerCommands::showServerList(const QString &statement, int captionText)
{
    reportingErrors([&] {
        RecordSetLease lease = m_main.Lease();
        TMySQLDataset &q2 = *lease;
        {
            WorkingWindowScope working(m_main.Working());
            q2.Close();
            q2.SetDatabaseName(QString()); // a dropped current database cannot fail it
            q2.SetSQL(statement);
            q2.Open();
        }
        DataWindowMode mode;
        mode.caption = m_main.GetText(captionText);
        mode.editable = false;
        mode.detailPanel = false;
        ShowInDataWindow(m_main, mode);
    });
}

void ServerCommands::RunFlush(AdminStatements::Flush what)
{
    reportingErrors([&] {
        RecordSetLease lease = m_main.Lease();
        TMySQLDataset &q2 = *lease;
        {
            WorkingWindowScope working(m_main.Working());
            q2.Close();
            q2.SetDatabaseName(QString());
            // Clears the statement left by an earlier command before the flush statement is
            // executed.
            q2.SetSQL(QStringList());
            q2.ExecuteSQL(AdminStatements::FlushStatement(what, server()));
        }
        // Reached only when ExecuteSQL returned without throwing, so the success text never
        // follows a failed flush.
        prompts().showInfo(m_main.GetText(successText(what)));
    });
}
