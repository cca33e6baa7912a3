#pragma once

#include "shell/MainFeature.h"

#include <QString>

class MainFrame;

// The commands on the current table as a whole: drop, empty, rename, copy
// (within its database or into another), optimize, repair and the table
// type. Every name goes into SQL through the connection's QuoteIdentifier;
// a statement the server refuses reaches the standard error box and ends
// the command there. Commands that make no sense for a view refuse it with
// a message before sending anything; drop and rename treat a view as one.
class TableOperations : public MainFeature
{
public:
    explicit TableOperations(MainFrame &main);

    void M_TabLoeschenClick();
    void M_TabLeerenClick();
    void M_TabUmbenennenClick();
    void M_TabKopierenClick();
    void M_StruktKopierenClick();
    void Strukturkopieren1Click();
    void StrukturDatenkopieren1Click();
    void M_TabOptClick();
    void M_RepairClick();
    // The type of the current table; type is a caption of the type menu.
    void ChangeType(const QString &type);

    // Shows the single type menu's entries for the engines the server can
    // create and hides the others (run before the menu shows).
    void UpdateTypeMenu();

private:
    enum class Content { Structure, StructureAndData };
    enum class Maintenance { Optimize, Repair };
    void copyHere(Content what);
    void copyElsewhere(Content what);
    void maintain(Maintenance what);
    // True (after the message) when the current table is a view.
    bool refuseView(const QString &database, const QString &table);

    MainFrame &m_main;
};
