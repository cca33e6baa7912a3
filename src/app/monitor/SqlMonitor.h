#pragma once

#include "shell/MainFeature.h"

#include <QElapsedTimer>
#include <QString>
#include <QTime>
#include <memory>
#include <optional>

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
    // statement the record set ran before; nothing for a statement without
    // a count) always.
    void Log(const QString &sql, const QString &affectedRows);
    // The OnExecSQL handler of the record sets; leaves text and Continue
    // alone. The line is written while the server executes the statement
    // (the GUI thread would only wait then), at the latest by Done or the
    // next Log.
    void ExecSQL(TMySQLDatasetBase *dataSet, const QString &sql);
    // The end of the statement logged last: with the times option its line
    // gets the time it was sent and how long it took (and text 9482 when it
    // failed); a failed statement's line is coloured red.
    void Done(bool failed);
    // The summary line's count: a statement of a shared record set that
    // ended shows its own count ("-1", a SELECT, shows none).
    void ShowAffectedRows(const QString &affectedRows);
    // The option of the monitor's popup menu ([VIEW] MONITORTIMES).
    bool ShowsTimes() const;
    void SetShowTimes(bool on);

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
    void showCount();
    // Logs without starting the statement's clock (the caller did).
    void write(const QString &sql, const QString &affectedRows);
    // Writes the line ExecSQL left for the statement's wait, if it is still due.
    void writeDeferred();

    MainFrame &m_main;
    QString m_count; // the affected-row count the summary line shows
    // The line of the statement logged last, until it ends: where its text
    // ends in the monitor, the document's revision after it was written.
    int m_pendingEnd = -1;
    int m_pendingRevision = -1;
    QTime m_pendingSent;
    QElapsedTimer m_pendingTimer;
    struct Line
    {
        QString sql, affectedRows;
    };
    std::optional<Line> m_unwritten; // the line ExecSQL left to be written
    quint64 m_waitTicket = 0;        // of the work that writes it during the statement
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
