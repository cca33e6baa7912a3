#pragma once

#include "shell/MainFeature.h"

#include <QString>

class MainFrame;
namespace StructureScript {
struct Entries;
}

// Exports the structure of the current table or of the current database as
// an SQL script that can be run: the server's CREATE texts, each ended by
// ";", written atomically to a file chosen in the save dialog. The dialog's
// last filter writes each table's rows after its CREATE text as well. All
// statements are sent before the dialog shows; a statement the server
// refuses reaches the standard error box and no dialog shows.
class StructureExport : public MainFeature
{
public:
    explicit StructureExport(MainFrame &main);

    void M_TabStruktExportClick();
    void M_ExportDBStruktClick();

private:
    // Asks for the file and writes the script; false when cancelled or the
    // write failed (reported, an existing file left as it was).
    bool save(const StructureScript::Entries &entries);

    MainFrame &m_main;
    QString m_lastPath; // the dialog starts where it was last confirmed
};
