#pragma once

#include "shell/MainFeature.h"

class MainFrame;
class TFNeueTabelle;

// Create table (M_TabNeu, tree popup M_5): the create-table dialog for the
// current database; after OK the tree is rebuilt.
class TableCommands : public MainFeature
{
public:
    explicit TableCommands(MainFrame &main);

    void M_TabNeuClick();
    // The dialog's OK: checks, then CREATE TABLE and the engine change.
    void CreateTable(TFNeueTabelle &dialog);

private:
    MainFrame &m_main;
};
