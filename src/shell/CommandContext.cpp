/*
 * Resolves a menu item by its design name before giving it a command, and maps a SharedRecordSet
 * value to the record set that a RecordSetLease borrows.
 */
#include "shell/CommandContext.h"

#include <stdexcept>

void CommandContext::SetCommand(const QString &itemName, std::function<void()> run)
{
    QAction *item = MenuItem(itemName);
    if (!item)
        throw std::logic_error("no menu item named " + itemName.toStdString());
    SetCommand(item, std::move(run));
}

RecordSetLease CommandContext::Lease(SharedRecordSet which)
{
    switch (which) {
    case SharedRecordSet::Q_1:
        return RecordSetLease(Q_1());
    case SharedRecordSet::Q_3:
        return RecordSetLease(Q_3());
    case SharedRecordSet::Q_Indizes:
        return RecordSetLease(Q_Indizes());
    case SharedRecordSet::Q_2:
        // Q_2, and any value outside the four, falls through to the general record set.
        break;
    }
    return RecordSetLease(Q_2());
}
