#pragma once

#include "shell/Markup.h"
#include "shell/RecordSetLease.h"

#include <QString>
#include <functional>

struct AppContext;
class CommandRegistry;
class QAction;
class QWidget;
class TFArbeite;
class TMySQLDataset;
class TMySQLServer;
class WindowRegistry;

// The record sets the main window shares with the commands.
enum class SharedRecordSet { Q_1, Q_2, Q_3, Q_Indizes };

// What a command of a subsystem (schema, data, administration) may use: the
// one connection and the shared record sets, the current objects, the working
// window, texts and windows, the monitor, and the refreshing of the tree and
// the structure grids. The main window implements it; subsystems never see
// its widgets, so they link the shell and nothing above it.
//
// Everything here lives for the whole run and is used on the GUI thread only.
class CommandContext
{
public:
    virtual ~CommandContext() = default;

    virtual AppContext &Context() const = 0;
    virtual QString GetText(int id) const = 0;
    virtual WindowRegistry &Windows() const = 0;
    // The parent for dialogs and message boxes of commands.
    virtual QWidget *DialogParent() = 0;
    // The working window (null in a program without one): use it through
    // WorkingWindowScope around work that may take a while.
    virtual TFArbeite *Working() const = 0;
    virtual const MarkupSettings &Markup() const = 0;
    virtual void ShowHilfe(const QString &page) = 0;

    // --- the connection and the shared record sets, bound to it for the run:
    // Q_1 the structure of the current table, Q_Indizes its indexes, Q_3 the
    // table status of the current database, Q_2 the general record set of the
    // commands and the data window.
    virtual TMySQLServer &MainServer() = 0;
    virtual TMySQLDataset &Q_1() = 0;
    virtual TMySQLDataset &Q_2() = 0;
    virtual TMySQLDataset &Q_3() = 0;
    virtual TMySQLDataset &Q_Indizes() = 0;
    // A command that sends statements through a shared record set, or shows
    // rows in it, borrows it for its run through this lease: when the lease
    // ends the record set is closed and set up as it was (see
    // RecordSetLease.h). Keep the lease for as long as a window shows the
    // rows.
    [[nodiscard]] RecordSetLease Lease(SharedRecordSet which = SharedRecordSet::Q_2);

    // --- current objects (the status panels)
    virtual QString CurrentDatabase() const = 0;
    virtual QString CurrentTable() const = 0;
    virtual QString CurrentColumn() const = 0; // name, three blanks, type

    // --- refreshing what the main window shows
    virtual void BaueListe() = 0;        // rebuild the tree, keeping expansion and selection
    virtual void ErmittleDB() = 0;       // selected node -> status panels and title
    virtual void MakeTitle() = 0;        // window title from host and status panels
    virtual void MakeTableEdit() = 0;    // table overview of the current database
    virtual void RefreshStructure() = 0; // structure and indexes of the current table
    virtual void EnableMenu() = 0;
    virtual void DisableMenu() = 0;
    virtual void EnableButtons() = 0;
    virtual void DisableButtons() = 0;
    // Writes a statement into the SQL monitor and the summary line, as the
    // shared record sets do (for the record sets of other windows).
    virtual void LogStatement(const QString &sql, const QString &affectedRows) = 0;

    // --- commands of the menus, buttons, popup items and links
    virtual CommandRegistry &Commands() const = 0;
    // A menu or popup item of the main window by its design name, or null.
    virtual QAction *MenuItem(const QString &name) const = 0;
    // Gives a menu item its command; the buttons, popup items and links of the
    // same command run it too (see CommandRegistry.h).
    virtual void SetCommand(QAction *item, std::function<void()> run) = 0;
    void SetCommand(const QString &itemName, std::function<void()> run);
};
