/*
 * Chooses the icon for each picture of the main window from a table indexed by the Picture enum. A
 * theme icon is used only when the desktop theme has every picture that also ships as a file.
 * Otherwise the picture's own SVG from the program's pictures folder is used, and failing that a
 * standard style icon. Menu-only pictures have a theme name and no file, and several pictures have
 * only a file.
 */
#include "shell/MainPictures.h"

#include "core/Paths.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QStyle>

namespace MainPictures {
namespace {

struct Entry
{
    const char *theme;    // freedesktop icon name (null: our own file only)
    const char *altTheme; // a second name some themes use instead (or null)
    const char *file;     // our own SVG (null: menu-only picture)
    QStyle::StandardPixmap standard;
};

// In the order of the Picture enum.
constexpr Entry kPictures[] = {
    {"server-database", "drive-harddisk", "database.svg", QStyle::SP_DriveHDIcon},
    {"x-office-spreadsheet", nullptr, "table.svg", QStyle::SP_FileIcon},
    {"preferences-system", nullptr, "options.svg", QStyle::SP_ComputerIcon},
    {"network-server", nullptr, "connect.svg", QStyle::SP_DriveNetIcon},
    {"view-refresh", nullptr, "refresh.svg", QStyle::SP_BrowserReload},
    {"expand-all", "list-add", "expand.svg", QStyle::SP_ArrowDown},
    {"collapse-all", "list-remove", "collapse.svg", QStyle::SP_ArrowUp},
    {"utilities-system-monitor", nullptr, "status.svg", QStyle::SP_FileDialogInfoView},
    {"document-properties", nullptr, "variables.svg", QStyle::SP_FileDialogDetailedView},
    {"system-run", nullptr, "processes.svg", QStyle::SP_MediaPlay},
    {"system-users", nullptr, "users.svg", QStyle::SP_DirHomeIcon},
    {"help-contents", nullptr, "help.svg", QStyle::SP_DialogHelpButton},
    {"help-browser", nullptr, "webhelp.svg", QStyle::SP_DriveNetIcon},
    {"help-about", nullptr, "info.svg", QStyle::SP_MessageBoxInformation},
    {"edit-copy", nullptr, nullptr, QStyle::SP_CustomBase},
    {"document-save", nullptr, nullptr, QStyle::SP_CustomBase},
    {"edit-clear", nullptr, nullptr, QStyle::SP_CustomBase},
    {"edit-delete", nullptr, nullptr, QStyle::SP_CustomBase},
    {"document-print", nullptr, nullptr, QStyle::SP_CustomBase},
    {"application-exit", nullptr, nullptr, QStyle::SP_CustomBase},
    {"document-new", nullptr, nullptr, QStyle::SP_CustomBase},
    {nullptr, nullptr, "view.svg", QStyle::SP_FileLinkIcon},
    {nullptr, nullptr, "routine.svg", QStyle::SP_FileDialogContentsView},
    {nullptr, nullptr, "trigger.svg", QStyle::SP_MediaSeekForward},
    {nullptr, nullptr, "event.svg", QStyle::SP_BrowserReload},
};
// The table needs exactly one row per enum value up to Event, so a missing or extra row fails to
// compile.
static_assert(std::size(kPictures) == Event + 1);

QString themeName(const Entry &e)
{
    // Called only for entries with a theme name. The primary name wins, the alternate is tried
    // only when the theme lacks it, and an empty result means the theme has neither.
    if (QIcon::hasThemeIcon(QLatin1String(e.theme)))
        return QLatin1String(e.theme);
    if (e.altTheme && QIcon::hasThemeIcon(QLatin1String(e.altTheme)))
        return QLatin1String(e.altTheme);
    return QString();
}

bool svgReadable()
{
    // Computed once per run: whether the loaded image plugins can read SVG.
    static const bool readable = QImageReader::supportedImageFormats().contains("svg");
    return readable;
}

} // namespace

bool ThemeComplete()
{
    // Only entries with both a theme name and a file are checked, so a theme lacking a menu-only
    // name such as "edit-copy" still counts as complete. The result is computed once per run.
    static const bool complete = [] {
        for (const Entry &e : kPictures)
            if (e.theme && e.file && themeName(e).isEmpty())
                return false;
        return true;
    }();
    return complete;
}

QString OwnFile(const ProgramPaths &paths, Picture picture)
{
    const Entry &e = kPictures[picture];
    // Menu-only pictures have no file and give an empty path.
    return e.file ? paths.ProgramFile(QStringLiteral("pictures/") + QLatin1String(e.file)) : QString();
}

QIcon Icon(const ProgramPaths &paths, Picture picture)
{
    const Entry &e = kPictures[picture];
    // With an incomplete theme, entries that have a theme name fall to their file, and menu-only
    // entries give an empty icon.
    if (e.theme && ThemeComplete())
        return QIcon::fromTheme(themeName(e));
    if (!e.file)
        return QIcon();
    const QString file = OwnFile(paths, picture);
    // When SVG is unreadable or the file is missing, the style icon is used instead: the database
    // picture then shows SP_DriveHDIcon.
    if (svgReadable() && QFileInfo::exists(file))
        return QIcon(file);
    return QApplication::style()->standardIcon(e.standard);
}

} // namespace MainPictures
