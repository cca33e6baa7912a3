#pragma once

#include "shell/MainFeature.h"

#include <QString>

class MainFrame;
class TMySQLDatasetBase;

// The SQL monitor M_Monitor (newest statement first, emptied when it holds
// more than 300 lines) and the query summary line P_Query; the logging hook
// of the main window's four record sets, the monitor's popup menu and the two
// view switches of the Ansicht menu.
class SqlMonitor : public MainFeature
{
public:
    static constexpr int LineLimit = 300;

    explicit SqlMonitor(MainFrame &main);

    // Logs a statement about to be sent: into the monitor when it is visible,
    // and the summary line (text 9133 and the affected-row count of the
    // statement the record set ran before) always.
    void Log(const QString &sql, const QString &affectedRows);
    // The OnExecSQL handler of the record sets; leaves text and Continue alone.
    void ExecSQL(TMySQLDatasetBase *dataSet, const QString &sql);

    // The view switches: the new state is the opposite of the item's mark.
    void M_SummaryClick();
    void M_QueryClick();
    void DeleteContent();
    // Asks for a file and writes the monitor's lines to it, newest first,
    // each ending with CR LF. A failing write is reported.
    void SaveToFile();
    void CopySelection();
    // Writes the lines to a file (newest first, CR LF); false when it fails.
    bool WriteTo(const QString &fileName, QString *error = nullptr) const;

    int LineCount() const;

private:
    void showMonitor(bool visible);
    void showSummary(bool visible);

    MainFrame &m_main;
};
