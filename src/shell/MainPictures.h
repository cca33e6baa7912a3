#pragma once

#include <QIcon>

class ProgramPaths;

// The pictures of the main window (tree, button bar, menus). They come from
// the desktop's icon theme (freedesktop names) when the theme has every
// picture of the set, so that they look alike; otherwise from our own set of
// SVG files in the program directory's "pictures" folder, and where SVG
// cannot be read from Qt's built-in style icons.
namespace MainPictures {

enum Picture {
    Database,
    Table,
    Options,
    Connect,
    Refresh,
    Expand,
    Collapse,
    ServerStatus,
    Variables,
    Processes,
    Users,
    Help,
    WebHelp,
    Info,
    // Menu-only pictures: shown only when the desktop theme supplies them.
    Copy,
    Save,
    Clear,
    Delete,
    Print,
    Exit,
    NewItem,
    // Tree pictures of our own set only (the desktop themes have no common
    // names for them), whatever the theme supplies.
    View,
    Routine,
    Trigger,
    Event,
};

QIcon Icon(const ProgramPaths &paths, Picture picture);
// Whether the desktop theme supplies the whole set.
bool ThemeComplete();
// The file of our own picture (empty for menu-only pictures).
QString OwnFile(const ProgramPaths &paths, Picture picture);

} // namespace MainPictures
