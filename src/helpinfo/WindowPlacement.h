#pragma once

class QWidget;

// Centres a window on the screen it is on (the primary screen before it is shown).
void CenterOnScreen(QWidget *window);
// Centres a window over another one.
void CenterOnWindow(QWidget *window, const QWidget *over);
