#pragma once

#include "shell/MainFeature.h"

#include <QString>

class MainFrame;
class TFDaten;

// The content command (M_Inhalt, the tree popup's item, a double click on
// the tree): opens Q_2 on the current table with the row limit of the
// settings and shows it in the data window, editable, with the detail
// editors, the row limit and the filter.
class DataCommands : public MainFeature
{
public:
    explicit DataCommands(MainFrame &main);

    void M_InhaltClick();

    // The row limit of the settings as the query takes it: LIMITVALUE as a
    // whole number from 0 on; anything else counts as 1.
    static int LimitValueForQuery(const QString &text);

private:
    TFDaten *window();

    MainFrame &m_main;
    TFDaten *m_window = nullptr;
};
