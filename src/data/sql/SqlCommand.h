#pragma once

#include "shell/MainFeature.h"

#include <QObject>
#include <QString>
#include <QStringList>

class MainFrame;
class SqlScript;
class TFSQL;

// The SQL command (M_SQL, the tree popup's item, the start page's link):
// shows the SQL window, runs its text in Q_2 statement by statement, shows
// the result of the last one in the data window, and on a failure reports
// it and opens the SQL window again with the same text (a loop, so a user
// may correct and retry any number of times).
class SqlCommand : public MainFeature
{
public:
    explicit SqlCommand(MainFrame &main);

    void M_SQLClick();
    // Opens the SQL window with lines in its editor (a statement to correct,
    // such as the query builder's that failed) and runs the SQL command.
    void OpenWithLines(const QStringList &lines);

    // The table and column names of the current database for the word
    // completion: read once per database, again after the tree was rebuilt
    // or the connection changed. Reading problems leave the list empty.
    QStringList SchemaNames();

    // Statements longer than this go to the SQL monitor cut to it, so a
    // script with large statements does not fill the monitor.
    static constexpr int MonitorLength = 4096;

private:
    TFSQL *window();
    // One run of the window's text; false when it failed and the window
    // should open again.
    bool runOnce(TFSQL &sql, const QString &database);
    void runScript(SqlScript &script, const QString &database);
    void showResult();

    MainFrame &m_main;
    QObject m_lifetime; // the context of the tree's signal connections
    TFSQL *m_window = nullptr;
    QString m_namesDatabase;
    QStringList m_names;
    bool m_namesStale = true;
};
