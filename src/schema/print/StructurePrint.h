#pragma once

#include "shell/MainFeature.h"

#include <QString>

class MainFrame;
class QPrintPreviewDialog;
struct StructureReport;

// Prints the structure of the current table: the rows of the structure
// grid (Q_1) as a report in a modal print preview, from which the user
// prints or saves a PDF file.
class StructurePrint : public MainFeature
{
public:
    explicit StructurePrint(MainFrame &main);

    void M_DruckStruktClick();

private:
    StructureReport report() const;
    // The preview's own action that writes the report into a PDF file.
    void addSavePdf(QPrintPreviewDialog &preview, const StructureReport &report);

    MainFrame &m_main;
};
