#pragma once

#include <QString>

class ProgramPaths;
class QWidget;

// The flat menu look: a style sheet for the menu bar and every menu of a
// window (menus inherit it from the window they belong to). Fonts and colours
// are fixed; the icon column and the check mark are pictures of the program
// directory.
QString FlatMenuStyleSheet(const ProgramPaths &paths);
// Switches the look of the window's menus on (flat) or back to the platform's.
void ApplyMenuLook(QWidget *window, bool flat, const ProgramPaths &paths);
