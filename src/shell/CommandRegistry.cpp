/*
 * Keeps two maps: primary menu items to their commands, and alias entries to their primary items.
 * Triggers and clicks of both are wired to Run. Set stores a command and enables the item, the
 * submenus holding it and its aliases. Alias connects an entry that stays disabled until its
 * primary item has a command. Has and SetEnabled together keep entries without a command disabled,
 * and destroyed objects remove themselves from the maps.
 */
#include "shell/CommandRegistry.h"

#include "shell/Guarded.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QWidget>
#include <algorithm>

namespace {

// Enables the submenus that hold an entry (not the menus of the menu bar,
// which EnableMenu/DisableMenu govern).
void enableSubmenusOf(QAction *entry)
{
    // A menu showing entry is enabled only when its menuAction sits in another menu. The walk then
    // recurses upward so the parents of a nested submenu are enabled too. A menu whose action is
    // already enabled stops the walk there.
    for (QObject *o : entry->associatedObjects()) {
        auto *menu = qobject_cast<QMenu *>(o);
        if (!menu)
            continue;
        QAction *menuAction = menu->menuAction();
        const QList<QObject *> holders = menuAction->associatedObjects();
        const bool submenu =
            std::any_of(holders.begin(), holders.end(), [](QObject *h) { return qobject_cast<QMenu *>(h); });
        if (submenu && !menuAction->isEnabled()) {
            menuAction->setEnabled(true);
            enableSubmenusOf(menuAction);
        }
    }
}

} // namespace

CommandRegistry::CommandRegistry(QObject *parent) : QObject(parent) {}

void CommandRegistry::Set(QAction *item, std::function<void()> run)
{
    if (!item)
        return;
    // Signals are connected only the first time an item gets a command, so replacing a command
    // does not add a second connection per trigger.
    const bool connected = m_commands.contains(item);
    m_commands.insert(item, std::move(run));
    if (!connected) {
        connect(item, &QAction::triggered, this, [this, item] { Run(item); });
        // Removing the command when the item is destroyed keeps the pointer key from outliving its
        // object.
        connect(item, &QObject::destroyed, this, [this, item] { m_commands.remove(item); });
    }
    item->setEnabled(true);
    enableSubmenusOf(item);
    // Aliases of this item stayed disabled while it had no command; SetEnabled checks them again
    // now that Has holds.
    for (auto it = m_aliases.cbegin(); it != m_aliases.cend(); ++it)
        if (it.value() == item) {
            SetEnabled(it.key(), true);
            if (auto *action = qobject_cast<QAction *>(it.key()))
                enableSubmenusOf(action);
        }
}

void CommandRegistry::Alias(QObject *entry, QAction *item)
{
    // Null entries and an item aliased to itself are ignored.
    if (!entry || !item || entry == item)
        return;
    m_aliases.insert(entry, item);
    if (auto *action = qobject_cast<QAction *>(entry))
        connect(action, &QAction::triggered, this, [this, entry] { Run(entry); });
    else if (auto *button = qobject_cast<QAbstractButton *>(entry))
        connect(button, &QAbstractButton::clicked, this, [this, entry] { Run(entry); });
    connect(entry, &QObject::destroyed, this, [this, entry] { m_aliases.remove(entry); });
    // Has is false until item has a command, so the entry stays disabled here until Set runs for
    // item.
    SetEnabled(entry, true);
}

QAction *CommandRegistry::Primary(QObject *entry) const
{
    if (const auto it = m_aliases.constFind(entry); it != m_aliases.cend())
        return it.value();
    return qobject_cast<QAction *>(entry);
}

bool CommandRegistry::menuHas(const QMenu *menu) const
{
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && Has(a))
            return true;
    return false;
}

bool CommandRegistry::Has(QObject *entry) const
{
    if (!entry)
        return false;
    if (const auto *menu = qobject_cast<const QMenu *>(entry))
        return menuHas(menu);
    if (auto *action = qobject_cast<QAction *>(entry); action && action->menu())
        return menuHas(action->menu());
    const QAction *primary = Primary(entry);
    return primary && m_commands.contains(primary);
}

bool CommandRegistry::Run(QObject *entry)
{
    const QAction *primary = Primary(entry);
    // The lookup goes by primary item, so running an alias runs its item's command; a stored empty
    // function counts as no command.
    const auto it = primary ? m_commands.constFind(primary) : m_commands.cend();
    if (it == m_commands.cend() || !it.value())
        return false;
    // A copy: the command may replace itself or the registry's contents.
    const std::function<void()> run = it.value();
    Guarded::Run(run);
    return true;
}

void CommandRegistry::SetEnabled(QObject *entry, bool rule)
{
    // A rule that holds still gives a disabled entry when Has is false: SetEnabled(button, true)
    // before Set on its item keeps the button off.
    const bool on = rule && Has(entry);
    // A QMenu is switched through its menuAction, which is how it shows in its parent menu or bar;
    // objects of other kinds are left unchanged.
    if (auto *menu = qobject_cast<QMenu *>(entry))
        menu->menuAction()->setEnabled(on);
    else if (auto *action = qobject_cast<QAction *>(entry))
        action->setEnabled(on);
    else if (auto *w = qobject_cast<QWidget *>(entry))
        w->setEnabled(on);
}
