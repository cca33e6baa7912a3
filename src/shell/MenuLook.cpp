/*
 * Builds one fixed style sheet for a window's menu bar and menus and installs or removes it. Each
 * of the two optional pictures is tested for existence first. A missing file leaves its %1 or %2
 * slot empty, so the sheet still loads without the icon column or the check mark.
 */
#include "shell/MenuLook.h"

#include "core/Paths.h"

#include <QFileInfo>
#include <QWidget>

QString FlatMenuStyleSheet(const ProgramPaths &paths)
{
    // A missing picture leaves its part out rather than fail to load.
    const auto image = [&paths](const char *name, const char *rule) {
        const QString file = paths.ProgramFile(QLatin1String(name));
        return QFileInfo::exists(file) ? QString::fromLatin1(rule).arg(file) : QString();
    };
    const QString column =
        image("pictures/menu_column.png", "background-image: url(\"%1\"); background-repeat: repeat-y; "
                                          "background-position: left top;");
    const QString check =
        image("pictures/menu_check.png", "QMenu::indicator:checked { image: url(\"%1\"); }");
    // The two-argument arg fills %1 and %2 in one pass, so a percent sign inside a file path is
    // not taken for a further placeholder.
    return QStringLiteral(R"(
QMenuBar { background-color: palette(button); font-family: "Tahoma"; font-size: 8pt; }
QMenuBar::item { background: transparent; color: black; padding: 2px 7px; border: 1px solid transparent; }
QMenuBar::item:selected, QMenuBar::item:pressed { background-color: rgb(179,184,212); border: 1px solid navy; color: black; }
QMenuBar::item:disabled { color: gray; }
QMenu { font-family: "Tahoma"; font-size: 8pt; color: black; background-color: rgb(249,248,247);
        %1
        border: 1px solid rgb(102,102,102); padding: 1px; }
QMenu::item { background: transparent; padding: 3px 24px 3px 30px; border: 1px solid transparent; }
QMenu::item:selected { background-color: rgb(179,184,212); border: 1px solid navy; color: black; }
QMenu::item:disabled { color: gray; }
QMenu::item:disabled:selected { background: transparent; border: 1px solid transparent; }
QMenu::icon { padding-left: 4px; }
QMenu::separator { height: 1px; background: rgb(173,172,172); margin: 2px 1px 2px 30px; }
QMenu::indicator { width: 16px; height: 16px; left: 4px; }
%2
QMenu::indicator:unchecked { image: none; }
QMenu::right-arrow { width: 8px; height: 8px; }
)")
        .arg(column, check);
}

void ApplyMenuLook(QWidget *window, bool flat, const ProgramPaths &paths)
{
    // An empty style sheet clears the window's own sheet, so its menus return to the platform
    // style.
    window->setStyleSheet(flat ? FlatMenuStyleSheet(paths) : QString());
}
