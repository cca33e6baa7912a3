/*
 * Registers the privilege command with the main frame. When run, it shows the users window modally
 * for a session built from the main server's version and the configured grant database, and ends
 * the session however the dialog closes. If the dialog was accepted and the user agrees to prompt
 * 9118, it runs FLUSH PRIVILEGES on a leased record set and shows any failure.
 */
#include "admin/users/UserCommands.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"
#include "admin/AdminFailure.h"
#include "core/Prompts.h"
#include "shell/MainFrame.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"

UserCommands::UserCommands(MainFrame &main) : m_main(main)
{
    main.SetCommand(QStringLiteral("M_Rechte"), [this] { M_RechteClick(); });
}

UserCommands::~UserCommands() = default;

TFBenutzer &UserCommands::Window()
{
    // The lookup runs only while no window is cached: a window in the frame's registry is reused,
    // otherwise one is created and owned here, and later calls return that same window.
    if (!m_window) {
        m_window = m_main.Windows().Find<TFBenutzer>();
        if (!m_window) {
            m_ownWindow = std::make_unique<TFBenutzer>(m_main.Context());
            m_window = m_ownWindow.get();
        }
    }
    return *m_window;
}

void UserCommands::M_RechteClick()
{
    TFBenutzer &window = Window();
    const TMySQLServer &server = m_main.MainServer();
    TFBenutzer::Session session;
    // The version the client library reports (numeric, and whether MariaDB).
    session.server = {server.ServerVersion(), server.IntVer()};
    session.grantDatabase = m_grantDatabase;

    struct Showing
    {
        TFBenutzer &window;
        // The destructor ends the session on every way out of the block, including an exception
        // from BeginSession or showModal, so the window's record sets are always closed.
        ~Showing() { window.EndSession(); }
    };
    int result = 0;
    {
        Showing showing{window};
        {
            // The working indicator covers only BeginSession; its scope closes before the modal
            // dialog opens.
            WorkingWindowScope working(m_main.Working());
            window.BeginSession(m_main, session);
        }
        result = prompts().showModal(&window);
    }
    if (result != QDialog::Accepted || !prompts().askYesNo(m_main.GetText(9118)))
        return;
    // Harmless where account statements were sent: they need no reload.
    QString message;
    const auto outcome = AdminFailure::Run(
        [this] {
            RecordSetLease lease = m_main.Lease();
            TMySQLDataset &q2 = *lease;
            WorkingWindowScope working(m_main.Working());
            q2.Close();
            q2.SetDatabaseName(QString());
            q2.SetSQL(QStringList());
            q2.ExecuteSQL(QStringLiteral("FLUSH PRIVILEGES"));
        },
        message);
    if (outcome == AdminFailure::Outcome::Failed)
        prompts().showError(AdminFailure::Text(m_main, message));
}
