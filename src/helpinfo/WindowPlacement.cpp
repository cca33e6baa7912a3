/*
 * Positions a window relative to a screen or to another window by moving its frame; each function
 * uses the frame size the window has at the call.
 */
#include "helpinfo/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void CenterOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    // Moves the frame's top left corner half the frame's width and height up and left of the
    // area's centre.
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void CenterOnWindow(QWidget *window, const QWidget *over)
{
    // A missing or hidden window gives no useful geometry to centre on, so the window is centred
    // on its screen instead.
    if (!over || !over->isVisible()) {
        CenterOnScreen(window);
        return;
    }
    const QSize size = window->frameGeometry().size();
    window->move(over->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

void PlaceBeside(QWidget *window, const QWidget *other)
{
    QScreen *screen = other->screen() ? other->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect near = other->frameGeometry();
    const QSize size = window->frameGeometry().size();
    // Each candidate touches the other frame on one side without overlapping it; right() and
    // bottom() are the last pixel inside, hence the +1 and the subtracted size.
    const QPoint candidates[] = {
        {near.right() + 1, near.top()},
        {near.left() - size.width(), near.top()},
        {near.left(), near.bottom() + 1},
        {near.left(), near.top() - size.height()},
    };
    for (const QPoint &at : candidates) {
        if (area.contains(QRect(at, size))) {
            window->move(at);
            return;
        }
    }
    // Nowhere free: as far right as the screen allows, so the other
    // window's buttons (at its bottom right) stay visible where possible.
    window->move(std::max(area.left(), area.right() + 1 - size.width()), area.top());
}
