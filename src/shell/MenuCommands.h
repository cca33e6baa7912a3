#pragma once

#include "shell/MainFeature.h"

class TFMain;

// The main window's menus, button bar, popup menus and links as entries of
// the command registry: which entry runs which menu item's command, their
// pictures, and the enabling rules that run each time a menu or popup opens.
//
// An entry is enabled only when its rule holds and its command exists; the
// entries of commands not built yet stay visible and disabled.
class MenuCommands : public MainFeature
{
public:
    explicit MenuCommands(TFMain &main);

    // The menus Ansicht, Administration, Datenbank, Tabelle, Spalte and the
    // command items M_1..M_15 of the tree popup, together. Server, Hilfe and
    // the tree popup's copy item are never disabled.
    void EnableMenu();
    void DisableMenu();
    // TaskButton3 to TaskButton9.
    void EnableButtons();
    void DisableButtons();

    // Enabling rules of the menu bar's menus (run when a menu opens).
    void Ansicht1Popup();
    void Administration1Popup();
    void Datenbank1Popup();
    void Tabelle1Popup();
    void Spalte1Popup();
    // The tree popup: makes the selected node current, loads its structure
    // and sets the two groups. Does not show the menu.
    void DB_TreeContextPopup();
    // The structure popup: the auto_increment items by the current row's Extra.
    void M_FieldsPopup();

private:
    void setMenus(bool on);
    void setButtons(bool on);
    void addAliases();
    void setPictures();
    void setUpLinks();
    bool connected() const;

    TFMain &m_main;
};
