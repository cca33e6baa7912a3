#pragma once

class IniFile;
class QWidget;

// Remembers a window between runs: its geometry (size, position, maximised),
// the sizes of its named splitters and the current page of its named tab
// widgets, in the settings file's section [WINDOWLAYOUT]. A window, splitter
// or page that no longer fits (another screen, a changed form, a damaged
// value) keeps what it has.
namespace WindowLayout {

inline constexpr char Section[] = "WINDOWLAYOUT";

void Restore(QWidget &window, const IniFile &settings);
// False when the settings file could not be written.
bool Save(const QWidget &window, IniFile &settings);

} // namespace WindowLayout
