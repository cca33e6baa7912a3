#pragma once

#include "shell/MainFeature.h"

#include <QString>
#include <QStringList>

class MainFrame;

// The commands on a whole database: create and drop it, show the status of
// its tables, optimize, repair or change the type of all its tables. Every
// name goes into SQL through the connection's QuoteIdentifier; errors of the
// server reach the standard error box and end the command at that statement.
class DatabaseCommands : public MainFeature
{
public:
    explicit DatabaseCommands(MainFrame &main);

    void M_NeueDBClick();
    void M_DBLoeschenClick();
    void M_TableStatusClick();
    void M_OptAllClick();
    void M_RepairAllClick();
    // The type of all tables; type is a caption of the type menu.
    void ChangeAllTypes(const QString &type);

    // Shows the type menu's entries for the engines the server can create
    // and hides the others (run before the menu shows).
    void UpdateTypeMenu();

private:
    enum class Maintenance { Optimize, Repair };
    void maintainAll(Maintenance what);

    MainFrame &m_main;
};
