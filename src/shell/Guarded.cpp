/*
 * Routes every event delivery through Guarded::Run; handled stays false when delivery throws.
 */
#include "shell/Guarded.h"

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    Guarded::Run([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
