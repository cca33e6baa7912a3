#pragma once

class QWidget;

// Centres a window on the screen it is on (the primary screen before it is shown).
void CenterOnScreen(QWidget *window);
// Centres a window over another one.
void CenterOnWindow(QWidget *window, const QWidget *over);
// Places a window beside another one without covering it: to its right,
// else to its left, else below or above it, as far as the screen allows.
void PlaceBeside(QWidget *window, const QWidget *other);
