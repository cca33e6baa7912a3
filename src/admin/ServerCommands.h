#pragma once

#include "admin/AdminStatements.h"
#include "shell/MainFeature.h"

#include <functional>

class CommandContext;
class MainFrame;

// Server status and variables (M_SysInfo, M_Sysvar: Q_2 shown read-only in
// the data window) and the five flush commands (M_A1 to M_A5: one statement
// on Q_2, then its success text). The statements run without a database,
// so a dropped current database cannot make them fail. Q_2 is borrowed
// through a lease; every failure shows text 9115 followed by the server's
// message; a cancelled statement shows nothing.
class ServerCommands : public MainFeature
{
public:
    explicit ServerCommands(MainFrame &main);

    void M_SysInfoClick();
    void M_SysvarClick();
    void RunFlush(AdminStatements::Flush what);

private:
    void showServerList(const QString &statement, int captionText);
    // Runs work; on an error closes Q_2 and reports it (see the class comment).
    void reportingErrors(const std::function<void()> &work);
    AdminStatements::ServerKind server() const;

    CommandContext &m_main;
};
