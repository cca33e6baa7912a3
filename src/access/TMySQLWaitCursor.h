#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

// Shows the SQL-wait mouse cursor while a statement runs (only when the
// process has a GUI); restores it also when an error passes.
class TMySQLWaitCursor
{
public:
    TMySQLWaitCursor() : m_active(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TMySQLWaitCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    TMySQLWaitCursor(const TMySQLWaitCursor &) = delete;
    TMySQLWaitCursor &operator=(const TMySQLWaitCursor &) = delete;

private:
    bool m_active;
};
