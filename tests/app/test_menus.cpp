// The main window's menus, buttons, popup menus and links: which entries run
// which command, and the enabling rules.
#include "mainwindow/MainWindowFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// A QMenu counts as enabled by its menuAction. Any other entry is cast to QAction, so each entry
// must be one of the two. Names are returned in input order.
QStringList enabledEntries(const QList<QObject *> &entries)
{
    QStringList names;
    for (QObject *e : entries) {
        const bool on = qobject_cast<QMenu *>(e) ? qobject_cast<QMenu *>(e)->menuAction()->isEnabled()
                                                 : qobject_cast<QAction *>(e)->isEnabled();
        if (on)
            names << e->objectName();
    }
    return names;
}

} // namespace

class MenusTest : public MainWindowTest
{
protected:
    // Gives every command item a command that counts its runs, so that the
    // rules can be seen apart from which commands are built.
    void GiveEveryItemACommand()
    {
        // The lambda takes itself as "self", so it can recurse into submenus. It gives a counting
        // command only to items that have no command yet and are their own primary. Items whose
        // primary is another item keep running that item's command.
        const auto all = [this](QMenu *menu, const auto &self) -> void {
            for (QAction *a : menu->actions()) {
                if (a->menu())
                    self(a->menu(), self);
                else if (!a->isSeparator() && !main->Commands().Has(a) &&
                         !main->Commands().Primary(a)->menu() && main->Commands().Primary(a) == a)
                    main->SetCommand(a, [this, a] { ++runs[a->objectName()]; });
            }
        };
        for (QMenu *menu : {Form().Ansicht1, Form().Administration1, Form().Datenbank1, Form().Tabelle1,
                            Form().Spalte1, Popups().M_Tree})
            all(menu, all);
        // The content command is built; here only its entries matter.
        main->SetCommand(Form().M_Inhalt, [this] { ++runs["M_Inhalt"]; });
        // So are the create-table, column, table copy, structure export and print commands.
        for (const char *name :
             {"M_TabNeu", "M_TabSpalteNeu", "M_SpalteLoeschen", "M_SpalteAendern", "M_SpalteRename",
              "M_Auto1", "autoincremententfernen1", "StrukturDatenkopieren1", "M_TabStruktExport",
              "M_ExportDBStrukt", "M_DruckStrukt", "M_Rechte", "M_SQL", "M_Import"})
            main->SetCommand(main->MenuItem(QString::fromLatin1(name)),
                             [this, name] { ++runs[QString::fromLatin1(name)]; });
        // These two popup items get commands that do nothing, so they count as built without
        // adding runs.
        main->SetCommand(Popups().PRIMARYKEYlschen2, [] {});
        main->SetCommand(Popups().INDEXlsche1, [] {});
    }

    // Tabelle1's items in design order with the separators dropped, which is the order
    // enabledEntries reports.
    QList<QObject *> TabelleEntries()
    {
        auto &f = Form();
        return {f.M_TabNeu,        f.M_TabLoeschen, f.M_TabLeeren,      f.M_Schluessel,      f.M_DruckStrukt,
                f.M_TabUmbenennen, f.M_TabKopieren, f.M_StruktKopieren, f.M_TabStruktExport, f.M_InAndereDB,
                f.M_Inhalt,        f.M_Import,      f.M_TabOpt,         f.M_Repair,          f.M_SingleTyp};
    }
    QList<QObject *> SpalteEntries()
    {
        auto &f = Form();
        return {f.M_TabSpalteNeu, f.M_SpalteLoeschen, f.M_SpalteAendern, f.M_SpalteRename, f.M_Auto};
    }
    QList<QObject *> TreeEntries()
    {
        auto &p = Popups();
        // M_Tree's items in design order without separators.
        return {p.M_1, p.M_2, p.M_3,  p.M_4,  p.M_5,  p.M_6,  p.M_7,  p.M_15,
                p.M_8, p.M_9, p.M_10, p.M_11, p.M_12, p.M_13, p.M_14, p.N5831};
    }

    // Run counts of the counting commands, keyed by object name.
    QHash<QString, int> runs;
};

TEST_F(MenusTest, EveryEntryOfTheDesignExistsWithItsTagInOrder)
{
    // Separators are written as "-" and submenus by the submenu's object name.
    const auto names = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-")
                    : a->menu()      ? a->menu()->objectName()
                                     : a->objectName());
        return out;
    };
    EXPECT_EQ(names(Form().Server1),
              (QStringList{"Verbinden1", "-", "M_Profile", "M_Einstellungen", "-", "M_Beenden"}));
    EXPECT_EQ(names(Form().Verbinden1).mid(0, 3), (QStringList{"Serverwhlen1", "-", "P_1"}));
    EXPECT_EQ(names(Form().Verbinden1).size(), 32);
    EXPECT_EQ(names(Form().Ansicht1), (QStringList{"M_Aktualisieren", "-", "M_Ausklappen", "M_Einklappen",
                                                   "-", "M_Summary", "M_Query"}));
    EXPECT_EQ(Form().M_Aktualisieren->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(Form().Inhalt1->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(names(Form().Administration1),
              (QStringList{"M_SysInfo", "M_Sysvar", "M_SysProc", "-", "M_Rechte", "-", "M_A1", "M_A2", "M_A3",
                           "M_A4", "-", "M_A5"}));
    EXPECT_EQ(names(Form().Datenbank1),
              (QStringList{"M_NeueDB", "M_DBLoeschen", "-", "M_ExportDBStrukt", "-", "M_SQL",
                           "M_QueryBuilder", "-", "M_TableStatus", "-", "M_OptAll", "M_RepairAll", "M_Typ"}));
    EXPECT_EQ(names(Form().Tabelle1), (QStringList{"M_TabNeu",
                                                   "M_TabLoeschen",
                                                   "M_TabLeeren",
                                                   "-",
                                                   "M_Schluessel",
                                                   "-",
                                                   "M_DruckStrukt",
                                                   "-",
                                                   "M_TabUmbenennen",
                                                   "M_TabKopieren",
                                                   "M_StruktKopieren",
                                                   "M_TabStruktExport",
                                                   "M_InAndereDB",
                                                   "-",
                                                   "M_Inhalt",
                                                   "M_Import",
                                                   "-",
                                                   "M_TabOpt",
                                                   "M_Repair",
                                                   "M_SingleTyp"}));
    EXPECT_EQ(names(Form().Spalte1), (QStringList{"M_TabSpalteNeu", "M_SpalteLoeschen", "M_SpalteAendern",
                                                  "M_SpalteRename", "-", "M_Auto"}));
    EXPECT_EQ(names(Form().M_Typ).size(), 7);
    EXPECT_EQ(names(Popups().M_Tree),
              (QStringList{"M_1",  "M_2", "-",    "M_3",  "-", "M_4",  "-",   "M_5",
                           "M_6",  "M_7", "-",    "M_15", "-", "M_8",  "M_9", "M_10",
                           "M_11", "-",   "M_12", "M_13", "-", "M_14", "-",   "N5831"}));
    EXPECT_EQ(Popups().M_10->property("tag").toInt(), 525);
    EXPECT_EQ(Form().M_QueryBuilder->property("tag").toInt(), 582); // named as its link on the start page
    // The task buttons carry tags 162+i: TaskButton1 has 163 and TaskButton12 has 174.
    for (int i = 1; i <= 12; ++i) {
        auto *button = main->findChild<QToolButton *>(QStringLiteral("TaskButton%1").arg(i));
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(button->property("tag").toInt(), 162 + i);
        EXPECT_FALSE(button->icon().isNull()) << i;
    }
}

TEST_F(MenusTest, EntriesOfCommandsNotBuiltStayDisabledAndBuiltOnesWork)
{
    Connect();
    // Built: refresh and its button. The server status button and link run
    // the status item's command (a command not built keeps all three
    // disabled: tests/shell/test_command_registry.cpp).
    EXPECT_TRUE(Form().TaskButton3->isEnabled());
    EXPECT_EQ(main->Commands().Primary(Form().TaskButton6), Form().M_SysInfo);
    EXPECT_EQ(main->Commands().Primary(Form().Label2), Form().M_SysInfo);

    // A submenu is usable as soon as an entry in it has a command.
    ASSERT_TRUE(main->Commands().Has(Form().Verbinden1));
    EXPECT_TRUE(Form().Verbinden1->menuAction()->isEnabled());
    auto *isam = main->findChild<QAction *>("M_TypISAM");
    ASSERT_NE(isam, nullptr);
    main->SetCommand(isam, [] {});
    EXPECT_TRUE(Form().M_Typ->menuAction()->isEnabled());

    // A command given later enables its entries; the button and link run it.
    int status = 0;
    main->SetCommand(Form().M_SysInfo, [&status] { ++status; });
    EXPECT_TRUE(Form().TaskButton6->isEnabled());
    EXPECT_TRUE(Form().Label2->isEnabled());
    Form().TaskButton6->click();
    // The link label reacts to a left-button release at a point inside it.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form().Label2, &press);
    Form().M_SysInfo->trigger();
    // One run each from the button, the link and the menu item.
    EXPECT_EQ(status, 3);

    // A failing command shows its error and returns.
    main->SetCommand(Form().M_Sysvar, [] { throw EDatabaseError("1045 - denied"); });
    Form().TaskButton7->click();
    EXPECT_EQ(shell.prompts.messages(), QStringList{"1045 - denied"});
}

TEST_F(MenusTest, ButtonsThreeToNineFollowEnableAndDisableButtons)
{
    GiveEveryItemACommand();
    // M_Profile lies outside the menus given commands above, so it gets its own.
    main->SetCommand(Form().M_Profile, [] {});
    main->DisableButtons();
    for (QToolButton *b : {Form().TaskButton3, Form().TaskButton4, Form().TaskButton5, Form().TaskButton6,
                           Form().TaskButton7, Form().TaskButton8, Form().TaskButton9})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Buttons 2 and 10 are not affected by DisableButtons.
    EXPECT_TRUE(Form().TaskButton2->isEnabled());
    EXPECT_TRUE(Form().TaskButton10->isEnabled());
    main->EnableButtons();
    for (QToolButton *b : {Form().TaskButton3, Form().TaskButton4, Form().TaskButton5, Form().TaskButton6,
                           Form().TaskButton7, Form().TaskButton8, Form().TaskButton9})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    Form().TaskButton9->click();
    // TaskButton9 runs the command of M_Rechte.
    EXPECT_EQ(runs.value("M_Rechte"), 1);
}

TEST_F(MenusTest, EnablingWithADatabaseSelected)
{
    GiveEveryItemACommand();
    Connect();
    Click(kDbA);
    // Each ...Popup call recomputes enabling as the menu would when opening. With only a database
    // selected, only M_TabNeu is enabled.
    Menus().Tabelle1Popup();
    EXPECT_EQ(enabledEntries(TabelleEntries()), QStringList{"M_TabNeu"});
    Menus().Spalte1Popup();
    EXPECT_EQ(enabledEntries(SpalteEntries()), QStringList{});
    Menus().Datenbank1Popup();
    EXPECT_TRUE(Form().M_NeueDB->isEnabled());
    EXPECT_TRUE(Form().M_SQL->isEnabled());
    EXPECT_TRUE(Form().M_Typ->menuAction()->isEnabled());

    // The tree popup works on the selected node, not the one under the mouse.
    Menus().DB_TreeContextPopup();
    EXPECT_EQ(enabledEntries(TreeEntries()), (QStringList{"M_1", "M_2", "M_3", "M_4", "N5831"}));
    // The row count box is hidden while a database is selected.
    EXPECT_TRUE(Form().DB_Rows->isHidden());
}

TEST_F(MenusTest, EnablingWithATableSelected)
{
    GiveEveryItemACommand();
    Connect();
    Click(kDbA, "t1");
    Click(kDbA);                              // the panels say database ...
    Tree()->setCurrentItem(Node(kDbA, "t2")); // ... while a table is selected

    // A right click on another node does not select it (a left one would).
    Tree()->resize(300, 600);
    Node(kDbA)->setExpanded(true);
    const QRect t1 = Tree()->visualItemRect(Node(kDbA, "t1"));
    ASSERT_FALSE(t1.isEmpty());
    const auto press = [this, at = t1.center()](Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonPress, at, Tree()->viewport()->mapToGlobal(at), button, button,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(Tree()->viewport(), &e);
    };
    press(Qt::RightButton);
    EXPECT_EQ(Selected(), kDbA + "/t2");
    press(Qt::LeftButton);
    EXPECT_EQ(Selected(), kDbA + "/t1");
    Tree()->setCurrentItem(Node(kDbA, "t2"));

    Menus().DB_TreeContextPopup();
    EXPECT_EQ(main->CurrentTable(), "t2");
    // Opening the popup on table t2 reads its structure, which shows first in the monitor.
    EXPECT_EQ(MonitorLines().first(), "> DESC t2"); // the structure, without the indexes
    EXPECT_FALSE(Form().DB_Rows->isHidden());
    EXPECT_EQ(enabledEntries(TreeEntries()), (QStringList{"M_5", "M_6", "M_7", "M_15", "M_8", "M_9", "M_10",
                                                          "M_11", "M_12", "M_13", "M_14", "N5831"}));
    Menus().Tabelle1Popup();
    // With a table selected, every item of Tabelle1 and Spalte1 is enabled.
    EXPECT_EQ(enabledEntries(TabelleEntries()).size(), TabelleEntries().size());
    Menus().Spalte1Popup();
    EXPECT_EQ(enabledEntries(SpalteEntries()).size(), SpalteEntries().size());
    EXPECT_TRUE(Form().M_Schluessel->menuAction()->isEnabled());

    // The tree popup's items run the commands of the menu bar's items.
    Popups().M_12->trigger();
    Popups().StrukturDatenkopieren3->trigger();
    // Each popup item counts as a run of its menu-bar primary, because GiveEveryItemACommand gave
    // commands only to primaries.
    EXPECT_EQ(runs.value("M_Inhalt"), 1);
    EXPECT_EQ(runs.value("StrukturDatenkopieren1"), 1);
    // A double click on a table node runs the content command too, bringing its count to 2.
    emit Tree()->itemDoubleClicked(Node(kDbA, "t2"), 0);
    EXPECT_EQ(runs.value("M_Inhalt"), 2);
}

TEST_F(MenusTest, WithoutAConnectionOnlyCurrentObjectsEnableTheDatabaseItems)
{
    GiveEveryItemACommand();
    Menus().Administration1Popup();
    EXPECT_EQ(enabledEntries({Form().M_SysInfo, Form().M_A5, Form().M_NeueDB}), QStringList{});
    Menus().Datenbank1Popup();
    EXPECT_FALSE(Form().M_NeueDB->isEnabled());
    EXPECT_FALSE(Form().M_Typ->menuAction()->isEnabled());
    Menus().Ansicht1Popup();
    EXPECT_FALSE(Form().M_Aktualisieren->isEnabled()); // the tree is empty

    Connect();
    Menus().Ansicht1Popup();
    EXPECT_TRUE(Form().M_Aktualisieren->isEnabled());
    Menus().Administration1Popup();
    EXPECT_TRUE(Form().M_A5->isEnabled());
}

TEST_F(MenusTest, TheStructurePopupOffersTheAutoIncrementItemByTheExtraColumn)
{
    GiveEveryItemACommand();
    Connect();
    Click(kDbA, "t1"); // row 0: id, auto_increment
    Menus().M_FieldsPopup();
    EXPECT_TRUE(Popups().M_DelAI->isEnabled());
    EXPECT_FALSE(Popups().M_AddAI->isEnabled());
    // Row 1 of the structure has no auto_increment, so the two items swap their enabled states.
    main->Q_1().Next();
    Menus().M_FieldsPopup();
    EXPECT_FALSE(Popups().M_DelAI->isEnabled());
    EXPECT_TRUE(Popups().M_AddAI->isEnabled());
    // M_AddAI runs the command of M_Auto1.
    Popups().M_AddAI->trigger();
    EXPECT_EQ(runs.value("M_Auto1"), 1);
}

TEST_F(MenusTest, AfterDisconnectingTheTreePopupsCommandItemsAreDisabledButNotItsCopyItem)
{
    GiveEveryItemACommand();
    Connect();
    // Closing the server disables the tree popup's command items at once, without opening any
    // popup. Only N5831 stays enabled.
    main->MainServer().Close();
    EXPECT_EQ(enabledEntries(TreeEntries()), QStringList{"N5831"});
    // Reopening enables all 16 entries again.
    main->MainServer().Open();
    EXPECT_EQ(enabledEntries(TreeEntries()).size(), TreeEntries().size());
}
