/*
 * Puts the main window's menus, task buttons, popups and database-page links under the command
 * registry. The constructor registers the four enable and disable services, aliases each entry to
 * the item whose command it runs, turns link labels into click targets and assigns pictures. It
 * then gives the entries of the listed menus their start state and connects each menu's
 * aboutToShow and each grid's context-menu request to an enabling rule. Rules read the connection,
 * the current database and table, the tree and Q_1's current row, and pass the outcome to
 * CommandRegistry::SetEnabled.
 */
#include "shell/MenuCommands.h"

#include "shell/Guarded.h"

#include "core/IniFile.h"
#include "core/Settings.h"
#include "shell/CommandRegistry.h"
#include "shell/MainPictures.h"
#include "shell/MainPopups.h"
#include "shell/TFMain.h"
#include "ui_TFMain.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Runs the command of a link label of the database page on a left click.
class LinkClicks : public QObject
{
public:
    LinkClicks(CommandRegistry &commands, QObject *parent) : QObject(parent), m_commands(commands) {}

    // Left releases are always swallowed (true), but the command runs only if the label is enabled
    // and the cursor is still inside it, so pressing and dragging off a link does nothing; all
    // other events, right releases included, pass on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            auto *label = qobject_cast<QLabel *>(watched);
            if (label && label->isEnabled() &&
                label->rect().contains(static_cast<QMouseEvent *>(event)->pos()))
                m_commands.Run(label);
            return true;
        }
        return false;
    }

private:
    CommandRegistry &m_commands;
};

} // namespace

MenuCommands::MenuCommands(TFMain &main) : m_main(main)
{
    using Service = MainFrame::Service;
    main.Provide(Service::EnableMenu, [this] { EnableMenu(); });
    main.Provide(Service::DisableMenu, [this] { DisableMenu(); });
    main.Provide(Service::EnableButtons, [this] { EnableButtons(); });
    main.Provide(Service::DisableButtons, [this] { DisableButtons(); });
    Ui::TFMain &f = main.Form();
    MainPopups &p = main.Popups();
    addAliases();
    setUpLinks();
    setPictures();

    // Every entry of a command starts disabled unless its command exists.
    CommandRegistry &c = main.Commands();
    const QList<QMenu *> menus = {
        f.Verbinden1, f.Ansicht1, f.Administration1, f.Datenbank1,  f.Tabelle1,    f.Spalte1,     p.M_Tree,
        p.M_Fields,   p.M_Index,  p.M_CopyDataBase,  p.M_CopyTable, p.M_CopyField, p.Menu_Monitor};
    // Recursive through std::function so a submenu's own entries are handled before its menu
    // action; e.g. the tree popup's M_11 entry first enables Strukturkopieren3 and
    // StrukturDatenkopieren3, then itself.
    const std::function<void(QMenu *)> startState = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            // Separators carry no command, and entries whose objectName starts with P_ keep
            // whatever state they have.
            if (a->isSeparator() || a->objectName().startsWith(QLatin1String("P_")))
                continue;
            if (a->menu())
                startState(a->menu());
            c.SetEnabled(a, true);
        }
    };
    for (QMenu *menu : menus)
        startState(menu);
    // These two items are given their start state on their own, besides the menus above.
    for (QAction *a : {f.M_Profile, f.M_Einstellungen})
        c.SetEnabled(a, true);
    setButtons(true);

    // Each menu-bar rule runs just before its menu opens, so it sees the state at that moment
    // rather than at the last change.
    QObject::connect(f.Ansicht1, &QMenu::aboutToShow, &main, guarded([this] { Ansicht1Popup(); }));
    QObject::connect(f.Administration1, &QMenu::aboutToShow, &main,
                     guarded([this] { Administration1Popup(); }));
    QObject::connect(f.Datenbank1, &QMenu::aboutToShow, &main, guarded([this] { Datenbank1Popup(); }));
    QObject::connect(f.Tabelle1, &QMenu::aboutToShow, &main, guarded([this] { Tabelle1Popup(); }));
    QObject::connect(f.Spalte1, &QMenu::aboutToShow, &main, guarded([this] { Spalte1Popup(); }));

    // For scroll areas Qt reports the request point in viewport coordinates, hence the mapping
    // from the viewport; the tree rule runs inside Guarded::Run and the popup is executed after it
    // returns.
    QObject::connect(f.DB_Tree, &QWidget::customContextMenuRequested, &main,
                     [this, &f, &p](const QPoint &at) {
                         Guarded::Run([this] { DB_TreeContextPopup(); });
                         p.M_Tree->exec(f.DB_Tree->viewport()->mapToGlobal(at));
                     });
    QObject::connect(f.RowGrid, &QWidget::customContextMenuRequested, &main,
                     [this, &f, &p](const QPoint &at) {
                         M_FieldsPopup();
                         p.M_Fields->exec(f.RowGrid->viewport()->mapToGlobal(at));
                     });
    // The index popup has no rule: its items keep the state SetEnabled gave them at start.
    QObject::connect(f.IndexGrid, &QWidget::customContextMenuRequested, &main, [&f, &p](const QPoint &at) {
        p.M_Index->exec(f.IndexGrid->viewport()->mapToGlobal(at));
    });

    // On connect the menus and tree groups are enabled, on disconnect disabled; the task buttons
    // are not touched here.
    main.AddConnectionListener([this](bool isConnected) { isConnected ? EnableMenu() : DisableMenu(); });
}

// The entries that run the command of another item: the buttons, the popup
// items and the links of the database page.
void MenuCommands::addAliases()
{
    Ui::TFMain &f = m_main.Form();
    MainPopups &p = m_main.Popups();
    const std::pair<QObject *, QAction *> aliases[] = {
        {f.TaskButton1, f.M_Einstellungen},
        {f.TaskButton2, f.M_Profile},
        {f.TaskButton3, f.M_Aktualisieren},
        {f.TaskButton4, f.M_Ausklappen},
        {f.TaskButton5, f.M_Einklappen},
        {f.TaskButton6, f.M_SysInfo},
        {f.TaskButton7, f.M_Sysvar},
        {f.TaskButton8, f.M_SysProc},
        {f.TaskButton9, f.M_Rechte},
        {p.M_1, f.M_NeueDB},
        {p.M_2, f.M_DBLoeschen},
        {p.M_3, f.M_ExportDBStrukt},
        {p.M_4, f.M_SQL},
        {p.M_5, f.M_TabNeu},
        {p.M_6, f.M_TabLoeschen},
        {p.M_7, f.M_TabLeeren},
        {p.M_15, f.M_DruckStrukt},
        {p.M_8, f.M_TabUmbenennen},
        {p.M_9, f.M_TabKopieren},
        {p.M_10, f.M_StruktKopieren},
        {p.Strukturkopieren3, f.Strukturkopieren1},
        {p.StrukturDatenkopieren3, f.StrukturDatenkopieren1},
        {p.M_12, f.M_Inhalt},
        {p.M_13, f.M_Import},
        {p.PRIMARYKEYhinzufgen2, f.M_PRI},
        {p.UNIQUEhinzufgen2, f.M_UNI},
        {p.INDEXhinzufgen2, f.M_IDX},
        {p.Spalteeinfgen1, f.M_TabSpalteNeu},
        {p.Spaltelschen1, f.M_SpalteLoeschen},
        {p.Spaltendern1, f.M_SpalteAendern},
        {p.Spalteumbennen1, f.M_SpalteRename},
        {p.M_AddAI, f.M_Auto1},
        {p.M_DelAI, f.autoincremententfernen1},
        {p.Copytoclipboard1, p.Copytoclipboard5},
        {p.PRIMARYKEYhinzufgen1, f.M_PRI},
        {p.UNIQUEhinzufgen1, f.M_UNI},
        {p.INDEXhinzufgen1, f.M_IDX},
        {f.Label2, f.M_SysInfo},
        {f.Label3, f.M_Sysvar},
        {f.Label4, f.M_SysProc},
        {f.Label5, f.M_Rechte},
        {f.Label6, f.M_A1},
        {f.Label7, f.M_A2},
        {f.Label8, f.M_A3},
        {f.Label9, f.M_A4},
        {f.Label10, f.M_A5},
        {f.Label11, f.M_NeueDB},
        {f.Label12, f.M_DBLoeschen},
        {f.Label13, f.M_ExportDBStrukt},
        {f.Label14, f.M_SQL},
        {f.Label20, f.M_QueryBuilder},
        {f.Label15, f.M_TableStatus},
        {f.Label16, f.M_OptAll},
    };
    // Several entries may alias one item, as the tree and index popups' key items both run M_PRI,
    // M_UNI and M_IDX; Copytoclipboard1 runs another popup item, Copytoclipboard5.
    for (const auto &[entry, item] : aliases)
        m_main.Commands().Alias(entry, item);
}

void MenuCommands::setUpLinks()
{
    Ui::TFMain &f = m_main.Form();
    // Links are marked by the dynamic property link and headings by heading; a disabled link turns
    // grey and loses its underline, so it no longer looks clickable.
    f.HAlloContent->setStyleSheet(
        QStringLiteral("QLabel[link=\"true\"] { color: navy; text-decoration: underline; }"
                       "QLabel[link=\"true\"]:disabled { color: gray; text-decoration: none; }"
                       "QLabel[heading=\"true\"] { font-weight: bold; margin-top: 8px; }"));
    auto *clicks = new LinkClicks(m_main.Commands(), &m_main);
    // findChildren searches all descendants, so labels inside nested widgets are found too; labels
    // without a true link property stay plain text and get no filter.
    for (QLabel *label : f.HAlloContent->findChildren<QLabel *>()) {
        if (!label->property("link").toBool())
            continue;
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(clicks);
    }
}

void MenuCommands::setPictures()
{
    using namespace MainPictures;
    Ui::TFMain &f = m_main.Form();
    MainPopups &p = m_main.Popups();
    const ProgramPaths &paths = m_main.Paths();
    const std::pair<Picture, QList<QObject *>> pictures[] = {
        {Options, {f.TaskButton1, f.M_Einstellungen}},
        {Connect, {f.TaskButton2, f.M_Profile, f.Serverwhlen1}},
        {Refresh, {f.TaskButton3, f.M_Aktualisieren}},
        {Expand, {f.TaskButton4, f.M_Ausklappen}},
        {Collapse, {f.TaskButton5, f.M_Einklappen}},
        {ServerStatus, {f.TaskButton6, f.M_SysInfo}},
        {Variables, {f.TaskButton7, f.M_Sysvar}},
        {Processes, {f.TaskButton8, f.M_SysProc}},
        {Users, {f.TaskButton9, f.M_Rechte}},
        {Help, {f.TaskButton10, f.Inhalt1}},
        {WebHelp, {f.TaskButton11, f.WebInfos1}},
        {Info, {f.TaskButton12, f.Infos1}},
        {Database, {f.M_NeueDB, p.M_1}},
        {Table, {f.M_TabNeu, p.M_5, f.M_Inhalt, p.M_12}},
        {Copy,
         {p.N5831, p.Copytoclipboard1, p.Copytoclipboard2, p.Copytoclipboard3, p.Copytoclipboard4,
          p.Copytoclipboard5}},
        {Save, {p.Savetofile1}},
        {Clear, {p.Deletecontent1}},
        {Delete, {f.M_DBLoeschen, p.M_2, f.M_TabLoeschen, p.M_6, f.M_SpalteLoeschen, p.Spaltelschen1}},
        {Print, {f.M_DruckStrukt, p.M_15}},
        {Exit, {f.M_Beenden}},
    };
    // Each picture is loaded once and the same QIcon is given to all of its entries; entries that
    // are neither an action nor a tool button are passed over.
    for (const auto &[picture, entries] : pictures) {
        const QIcon icon = Icon(paths, picture);
        for (QObject *entry : entries) {
            if (auto *action = qobject_cast<QAction *>(entry))
                action->setIcon(icon);
            else if (auto *button = qobject_cast<QToolButton *>(entry))
                button->setIcon(icon);
        }
    }
}

bool MenuCommands::connected() const
{
    return m_main.MainServer().Connected();
}

void MenuCommands::setMenus(bool on)
{
    Ui::TFMain &f = m_main.Form();
    MainPopups &p = m_main.Popups();
    // The menu-bar menus are switched through their menu actions directly, not through the
    // registry, so a disabled menu cannot be opened.
    for (QMenu *menu : {f.Ansicht1, f.Administration1, f.Datenbank1, f.Tabelle1, f.Spalte1})
        menu->menuAction()->setEnabled(on);
    // The submenus M_11 and M_14 go to SetEnabled as whole objects; the copy item N5831 is not in
    // the list.
    for (QObject *entry :
         std::initializer_list<QObject *>{p.M_1, p.M_2, p.M_3, p.M_4, p.M_5, p.M_6, p.M_7, p.M_15, p.M_8,
                                          p.M_9, p.M_10, p.M_11, p.M_12, p.M_13, p.M_14})
        m_main.Commands().SetEnabled(entry, on);
}

void MenuCommands::EnableMenu()
{
    setMenus(true);
}

void MenuCommands::DisableMenu()
{
    setMenus(false);
}

void MenuCommands::setButtons(bool on)
{
    Ui::TFMain &f = m_main.Form();
    // TaskButton3 to TaskButton9 follow on; TaskButton1 and TaskButton2 are set enabled whatever
    // on is, and TaskButton10 to TaskButton12 are not touched here.
    for (QToolButton *b : {f.TaskButton3, f.TaskButton4, f.TaskButton5, f.TaskButton6, f.TaskButton7,
                           f.TaskButton8, f.TaskButton9})
        m_main.Commands().SetEnabled(b, on);
    // Buttons outside the group follow their command only.
    for (QToolButton *b : {f.TaskButton1, f.TaskButton2})
        m_main.Commands().SetEnabled(b, true);
}

void MenuCommands::EnableButtons()
{
    setButtons(true);
}

void MenuCommands::DisableButtons()
{
    setButtons(false);
}

void MenuCommands::Ansicht1Popup()
{
    Ui::TFMain &f = m_main.Form();
    CommandRegistry &c = m_main.Commands();
    // Expand and collapse need at least one top-level node; Refresh is then overridden to also
    // allow a connection, so with an empty tree and a live server only Refresh is enabled.
    const bool nodes = f.DB_Tree->topLevelItemCount() > 0;
    for (QAction *a : {f.M_Aktualisieren, f.M_Ausklappen, f.M_Einklappen})
        c.SetEnabled(a, nodes);
    // A tree emptied by a server that went away is refreshed once it is back.
    c.SetEnabled(f.M_Aktualisieren, nodes || connected());
    const IniFile &s = m_main.SettingsFile();
    // The check marks are read from the settings file each time the menu opens, true when no value
    // is stored.
    f.M_Summary->setChecked(s.ReadBool(Settings::View, Settings::Summary, true));
    f.M_Query->setChecked(s.ReadBool(Settings::View, Settings::Query, true));
}

void MenuCommands::Administration1Popup()
{
    Ui::TFMain &f = m_main.Form();
    CommandRegistry &c = m_main.Commands();
    const bool on = connected();
    // M_NeueDB is also set by Datenbank1Popup with a looser rule; the action keeps the state from
    // whichever of the two menus opened last.
    for (QAction *a : {f.M_SysInfo, f.M_Sysvar, f.M_SysProc, f.M_Rechte, f.M_A1, f.M_A2, f.M_A3, f.M_A4,
                       f.M_A5, f.M_NeueDB})
        c.SetEnabled(a, on);
}

void MenuCommands::Datenbank1Popup()
{
    Ui::TFMain &f = m_main.Form();
    CommandRegistry &c = m_main.Commands();
    const bool on = connected();
    const bool database = !m_main.CurrentDatabase().isEmpty();
    // Enabled with a connection or a current database, e.g. disconnected but with a database still
    // current it stays on.
    c.SetEnabled(f.M_NeueDB, on || database);
    for (QAction *a : {f.M_DBLoeschen, f.M_ExportDBStrukt, f.M_SQL, f.M_TableStatus, f.M_OptAll,
                       f.M_QueryBuilder, f.M_RepairAll})
        c.SetEnabled(a, on);
    // M_Typ depends on the current database alone, not on the connection.
    c.SetEnabled(f.M_Typ, database);
}

void MenuCommands::Tabelle1Popup()
{
    Ui::TFMain &f = m_main.Form();
    CommandRegistry &c = m_main.Commands();
    const bool table = !m_main.CurrentTable().isEmpty();
    // New table needs only a current database or table; every other entry needs a current table.
    c.SetEnabled(f.M_TabNeu, table || !m_main.CurrentDatabase().isEmpty());
    for (QObject *entry : std::initializer_list<QObject *>{
             f.M_TabLoeschen, f.M_TabLeeren, f.M_Schluessel, f.M_DruckStrukt, f.M_TabUmbenennen,
             f.M_TabKopieren, f.M_StruktKopieren, f.M_TabStruktExport, f.M_InAndereDB, f.M_Inhalt, f.M_Import,
             f.M_TabOpt, f.M_Repair, f.M_SingleTyp})
        c.SetEnabled(entry, table);
}

void MenuCommands::Spalte1Popup()
{
    Ui::TFMain &f = m_main.Form();
    CommandRegistry &c = m_main.Commands();
    const bool table = !m_main.CurrentTable().isEmpty();
    for (QObject *entry :
         std::initializer_list<QObject *>{f.M_TabSpalteNeu, f.M_SpalteLoeschen, f.M_SpalteAendern,
                                          f.M_SpalteRename, f.M_Auto, f.M_Schluessel})
        c.SetEnabled(entry, table);
}

void MenuCommands::DB_TreeContextPopup()
{
    Ui::TFMain &f = m_main.Form();
    MainPopups &p = m_main.Popups();
    // With an empty tree the groups are left as they were; the caller still shows the popup.
    if (f.DB_Tree->topLevelItemCount() == 0)
        return;
    // ErmittleDB runs before the two reads below, which depend on the current database and table
    // it leaves.
    m_main.ErmittleDB();
    const bool database = !m_main.CurrentDatabase().isEmpty();
    const bool table = !m_main.CurrentTable().isEmpty();
    f.DB_Rows->setVisible(table);

    CommandRegistry &c = m_main.Commands();
    // The groups exclude each other: with a current table only the table group is on; with a
    // database and no table only the database group; with neither, both are off.
    const auto setGroups = [&] {
        for (QObject *e : std::initializer_list<QObject *>{p.M_1, p.M_2, p.M_3, p.M_4})
            c.SetEnabled(e, database && !table);
        for (QObject *e : std::initializer_list<QObject *>{p.M_5, p.M_6, p.M_7, p.M_15, p.M_8, p.M_9, p.M_10,
                                                           p.M_11, p.M_12, p.M_13, p.M_14})
            c.SetEnabled(e, table);
    };
    // The groups are set also when loading the structure fails (the error
    // is reported by the caller).
    try {
        // Only a table has a structure to load; if loading throws, the groups are still set before
        // the exception goes on to the caller.
        if (table)
            m_main.LoadStructure();
    } catch (...) {
        setGroups();
        throw;
    }
    setGroups();
}

void MenuCommands::M_FieldsPopup()
{
    MainPopups &p = m_main.Popups();
    TMySQLDataset &q1 = m_main.Q_1();
    // FindField is only called on an open data set; a closed one counts as having no Extra column.
    const TField *extra = q1.Active() ? q1.FindField(QStringLiteral("Extra")) : nullptr;
    // The match is exact and needs a non-empty result; e.g. with Q_1 closed the remove item is off
    // and the add item on.
    const bool autoIncrement = extra && !q1.IsEmpty() && extra->AsString() == QLatin1String("auto_increment");
    m_main.Commands().SetEnabled(p.M_DelAI, autoIncrement);
    m_main.Commands().SetEnabled(p.M_AddAI, !autoIncrement);
}
