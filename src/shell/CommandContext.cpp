#include "shell/CommandContext.h"

#include <stdexcept>

void CommandContext::SetCommand(const QString &itemName, std::function<void()> run)
{
    QAction *item = MenuItem(itemName);
    if (!item)
        throw std::logic_error("no menu item named " + itemName.toStdString());
    SetCommand(item, std::move(run));
}
