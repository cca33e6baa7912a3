#include "helpinfo/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CenterOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void CenterOnWindow(QWidget *window, const QWidget *over)
{
    if (!over || !over->isVisible()) {
        CenterOnScreen(window);
        return;
    }
    const QSize size = window->frameGeometry().size();
    window->move(over->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
}
