#pragma once

#include "schema/export/StructureScript.h"
#include "shell/MainFeature.h"

#include <QString>
#include <optional>

class MainFrame;

// Exports the structure of the current table or of the current database as
// an SQL script that can be run: the server's CREATE texts, each ended by
// ";", written atomically to a file chosen in the save dialog. The export's
// own dialog asks first what goes in: structure only or structure and data
// (a backup of one consistent snapshot), the database name, routines,
// triggers and events; the save dialog's last filter also asks for the
// rows. The structure is read before the save dialog shows; a statement the
// server refuses reaches the standard error box and no dialog shows. The
// end is told in a message naming what was written.
class StructureExport : public MainFeature
{
public:
    explicit StructureExport(MainFrame &main);

    void M_TabStruktExportClick();
    void M_ExportDBStruktClick();

private:
    enum class Scope { Table, Database };
    // The choice of the export's dialog, or nothing when cancelled. The
    // dialog starts with the last choice of the same scope.
    std::optional<StructureScript::Options> ask(Scope scope);
    // Asks for the file and writes the script; false when cancelled or the
    // write failed (reported, an existing file left as it was).
    bool save(const StructureScript::Entries &entries, StructureScript::Options options);
    void report(const QString &path, const StructureScript::Summary &summary, bool withData);

    MainFrame &m_main;
    QString m_lastPath; // the dialog starts where it was last confirmed
    StructureScript::Options m_tableOptions{false, false, false, true, false};
    StructureScript::Options m_databaseOptions;
};
