/*
 * Builds every popup menu of the main window once, in display order, from three helpers: makeMenu
 * creates a menu, item appends an action, and submenu nests one menu inside another. Each menu and
 * action gets the name passed to it as its objectName. It also gets a dynamic "tag" property when
 * the tag is not zero. Top-level menus take the window as parent, so Qt deletes them with it.
 * Actions added with addAction and nested menus belong to their outer menu. Separators split the
 * tree popup into the groups that the enabling rules switch together.
 */
#include "shell/MainPopups.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// Top-level popups are called with the defaults, so they carry an empty title and no tag property;
// a tag of 0 is never stored.
QMenu *makeMenu(QWidget *parent, const char *name, const char *title = "", int tag = 0)
{
    auto *menu = new QMenu(QString::fromUtf8(title), parent);
    menu->setObjectName(QLatin1String(name));
    if (tag)
        menu->setProperty("tag", tag);
    return menu;
}

// Appends at the end of the menu, so the order of calls below is the order the user sees.
QAction *item(QMenu *menu, const char *name, const char *text, int tag)
{
    QAction *action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QLatin1String(name));
    if (tag)
        action->setProperty("tag", tag);
    return action;
}

// The nested menu is parented to the outer one and shown through the menu action that addMenu
// appends, which sits after the items added so far.
QMenu *submenu(QMenu *menu, const char *name, const char *title, int tag)
{
    QMenu *sub = makeMenu(menu, name, title, tag);
    menu->addMenu(sub);
    return sub;
}

} // namespace

MainPopups::MainPopups(QWidget *w)
{
    M_Tree = makeMenu(w, "M_Tree");
    // Tags are passed through unchanged, so items can share one, as 520 on M_9 and
    // Strukturkopieren3.
    M_1 = item(M_Tree, "M_1", "Neue Datenbank", 510);
    M_2 = item(M_Tree, "M_2", "Datenbank löschen", 511);
    M_Tree->addSeparator();
    M_3 = item(M_Tree, "M_3", "Struktur exportieren (SQL)", 512);
    M_Tree->addSeparator();
    M_4 = item(M_Tree, "M_4", "SQL-Abfrage", 513);
    M_Tree->addSeparator();
    M_5 = item(M_Tree, "M_5", "Neue Tabelle", 515);
    M_6 = item(M_Tree, "M_6", "Tabelle löschen", 516);
    M_7 = item(M_Tree, "M_7", "Tabelle leeren", 517);
    M_Tree->addSeparator();
    M_15 = item(M_Tree, "M_15", "Strukturansicht drucken", 518);
    M_Tree->addSeparator();
    M_8 = item(M_Tree, "M_8", "Tabelle umbenennen", 519);
    M_9 = item(M_Tree, "M_9", "Struktur kopieren", 520);
    // In a Qt menu text a single & marks the shortcut letter; && shows one literal ampersand.
    M_10 = item(M_Tree, "M_10", "Struktur && Daten kopieren", 525);
    M_11 = submenu(M_Tree, "M_11", "In andere Datenbank", 523);
    Strukturkopieren3 = item(M_11, "Strukturkopieren3", "Struktur kopieren", 520);
    StrukturDatenkopieren3 = item(M_11, "StrukturDatenkopieren3", "Struktur && Daten kopieren", 521);
    M_Tree->addSeparator();
    M_12 = item(M_Tree, "M_12", "Inhalt anzeigen/ändern", 526);
    M_13 = item(M_Tree, "M_13", "Import-Assistent", 527);
    M_Tree->addSeparator();
    M_14 = submenu(M_Tree, "M_14", "Schlüsseldefinitionen", 535);
    PRIMARYKEYhinzufgen2 = item(M_14, "PRIMARYKEYhinzufgen2", "PRIMARY KEY hinzufügen", 536);
    UNIQUEhinzufgen2 = item(M_14, "UNIQUEhinzufgen2", "UNIQUE hinzufügen", 537);
    INDEXhinzufgen2 = item(M_14, "INDEXhinzufgen2", "INDEX hinzufügen", 538);
    M_14->addSeparator();
    PRIMARYKEYlschen2 = item(M_14, "PRIMARYKEYlschen2", "PRIMARY KEY löschen", 539);
    INDEXlsche1 = item(M_14, "INDEXlsche1", "INDEX löschen", 540);
    M_14->addSeparator();
    IndicesderTabelleanzeigen2 =
        item(M_14, "IndicesderTabelleanzeigen2", "Indices der Tabelle anzeigen", 541);
    M_Tree->addSeparator();
    N5831 = item(M_Tree, "N5831", "Copy to clipboard", 583);

    M_Fields = makeMenu(w, "M_Fields");
    Spalteeinfgen1 = item(M_Fields, "Spalteeinfgen1", "Spalte einfügen", 528);
    Spaltelschen1 = item(M_Fields, "Spaltelschen1", "Spalte löschen", 529);
    Spaltendern1 = item(M_Fields, "Spaltendern1", "Spalte editieren", 530);
    Spalteumbennen1 = item(M_Fields, "Spalteumbennen1", "Spalte umbennen", 531);
    Spalteautoincrement1 = submenu(M_Fields, "Spalteautoincrement1", "Spalte \"auto_increment\"", 532);
    M_AddAI = item(Spalteautoincrement1, "M_AddAI", "auto_increment hinzufügen", 533);
    M_DelAI = item(Spalteautoincrement1, "M_DelAI", "auto_increment entfernen", 534);
    M_Fields->addSeparator();
    Copytoclipboard1 = item(M_Fields, "Copytoclipboard1", "Copy to clipboard", 583);

    M_Index = makeMenu(w, "M_Index");
    PRIMARYKEYhinzufgen1 = item(M_Index, "PRIMARYKEYhinzufgen1", "PRIMARY KEY hinzufügen", 536);
    UNIQUEhinzufgen1 = item(M_Index, "UNIQUEhinzufgen1", "UNIQUE hinzufügen", 537);
    INDEXhinzufgen1 = item(M_Index, "INDEXhinzufgen1", "INDEX hinzufügen", 538);

    M_CopyDataBase = makeMenu(w, "M_CopyDataBase");
    Copytoclipboard3 = item(M_CopyDataBase, "Copytoclipboard3", "Copy to clipboard", 583);
    M_CopyTable = makeMenu(w, "M_CopyTable");
    Copytoclipboard4 = item(M_CopyTable, "Copytoclipboard4", "Copy to clipboard", 583);
    M_CopyField = makeMenu(w, "M_CopyField");
    Copytoclipboard5 = item(M_CopyField, "Copytoclipboard5", "Copy to clipboard", 583);

    Menu_Monitor = makeMenu(w, "Menu_Monitor");
    Deletecontent1 = item(Menu_Monitor, "Deletecontent1", "Delete content", 9481);
    Savetofile1 = item(Menu_Monitor, "Savetofile1", "Save to file", 235);
    Copytoclipboard2 = item(Menu_Monitor, "Copytoclipboard2", "Copy to clipboard", 583);
    Menu_Monitor->addSeparator();
    M_MonitorTimes = item(Menu_Monitor, "M_MonitorTimes", "Zeit und Dauer anzeigen", 9473);
    // Being checkable, each trigger flips its check mark; every other item of these popups stays a
    // plain command.
    M_MonitorTimes->setCheckable(true);
}
