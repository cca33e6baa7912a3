#pragma once

#include "admin/AdminStatements.h"
#include "shell/MainFeature.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

class CommandContext;
class MainFrame;
class TFProzesse;

// The process command (M_SysProc): opens Q_2 on the server's process list
// and shows it in the process window; kills the selected process (KILL, or
// KILL QUERY for its running statement only) through Q_3 and reads the list
// again. A failing kill reaches the error box of the guarded click and
// leaves the list as it was; a failing list shows text 9115 and the
// server's message.
class ProcessCommands : public MainFeature
{
public:
    explicit ProcessCommands(MainFrame &main);
    ~ProcessCommands() override;

    void M_SysProcClick();
    // The Id of the current row of Q_2 goes into the statement only when it
    // is all digits; otherwise nothing is sent.
    void Kill(AdminStatements::Kill what);
    // Reads the list again (the full or the short statement texts), keeping
    // the selected process current while it is listed. Failures are
    // reported and stop the automatic refresh.
    void RefreshList();

    TFProzesse &Window();
    // The ids of this program's connections: the shared handle of the
    // connection and the own handles of the shared record sets.
    QSet<QString> OwnConnectionIds() const;

private:
    void openList();
    AdminStatements::ServerKind server() const;

    CommandContext &m_main;
    // The registry deletes its windows before the main window and its
    // features go.
    QPointer<TFProzesse> m_window;
    std::unique_ptr<TFProzesse> m_ownWindow; // only while the registry has none
    // A statement of the window is under way: the timer's refresh, fired
    // while a statement waits for the server, leaves it alone.
    bool m_busy = false;
};
