#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;

// The commands of the main window's menu items, and the other entries that run
// the same command: buttons of the button bar, popup menu items, the links of
// the database page.
//
// A command belongs to one menu item (its "primary" item, usually the item of
// the menu bar). Other entries are aliases of that item: running an alias runs
// the primary item's command. An entry whose command does not exist yet (its
// feature is not built) never runs anything: the enabling rules keep it
// disabled (see SetEnabled), so no entry looks usable while doing nothing.
//
// Commands run through Guarded::Run: a database or conversion error is shown
// in the error box, a silent abort ends the command without a message.
class CommandRegistry : public QObject
{
    Q_OBJECT

public:
    explicit CommandRegistry(QObject *parent = nullptr);

    // Gives an item its command (replacing an earlier one) and enables the
    // item and its aliases; the menus' enabling rules may disable them again.
    void Set(QAction *item, std::function<void()> run);
    // Makes entry (a QAction, a QAbstractButton, or any other object that
    // calls Run itself, such as a link label) run item's command. Actions and
    // buttons are connected here; the entry is disabled until item has a command.
    void Alias(QObject *entry, QAction *item);

    // The item whose command entry runs (entry itself when it is no alias).
    QAction *Primary(QObject *entry) const;
    // Whether entry runs a command. A submenu (QMenu or its menuAction) runs a
    // command when any entry in it does.
    bool Has(QObject *entry) const;
    // Runs entry's command guarded; false when it has none.
    bool Run(QObject *entry);
    // Enables entry exactly when rule holds and it runs a command.
    void SetEnabled(QObject *entry, bool rule);

private:
    bool menuHas(const QMenu *menu) const;

    QHash<const QObject *, std::function<void()>> m_commands;
    QHash<QObject *, QPointer<QAction>> m_aliases; // entry -> primary item
};
