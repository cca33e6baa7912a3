#pragma once

#include "shell/MainFeature.h"

#include <QString>
#include <QStringList>

#include <functional>

class ImportWizard;
class MainFrame;
class QObject;

// The import command (M_Import and the tree popup's item): opens the current
// table in Q_2 for its fields only (no row is fetched, whatever the table's
// size), runs the import wizard on it, appends the file's rows, and offers
// the messages of the rows that failed in the log window. The error list is
// owned here for the whole run.
class ImportCommands : public MainFeature
{
public:
    explicit ImportCommands(MainFrame &main);

    void M_ImportClick();

    // The wizard's three events.
    void Imp_wizBeforeImport();
    void Imp_wizRowError(const QString &message);
    void Imp_wizAfterImport();

    const QStringList &ErrorList() const { return m_errors; }
    // Where presets are kept (default: the user's config folder).
    void SetPresetFolder(const QString &folder) { m_specFolder = folder; }
    // Asked before each statement of the import; true cancels (for a
    // cancel that does not come through the working window).
    void SetCancelCheck(std::function<bool(qint64 imported)> check) { m_cancelCheck = std::move(check); }
    // Rows per statement limit in bytes (0: the server's packet size).
    void SetMaxStatementBytes(qsizetype bytes) { m_maxBytes = bytes; }

private:
    void runImport(ImportWizard &wizard);

    MainFrame &m_main;
    QStringList m_errors;
    QString m_specFolder;
    std::function<bool(qint64)> m_cancelCheck;
    qsizetype m_maxBytes = 0;
};
