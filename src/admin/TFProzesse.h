#pragma once

#include "admin/AdminStatements.h"
#include "shell/Markup.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

struct AppContext;
class DataSetModel;
class TDataSet;
class TDataSource;
namespace Ui {
class TFProzesse;
}

// The process window: the server's process list (the rows of the record set
// the command opened) in the read-only grid DB_Daten, whole rows selected,
// with the connections of this program in bold. It only shows and asks; the
// command (ProcessCommands.h) sends the statements through OnKill and
// OnRefresh.
//
// The automatic refresh runs every AutoRefreshMs while CB_AutoRefresh is on
// and the window shows rows (between BeginSession and EndSession).
class TFProzesse : public QDialog
{
    Q_OBJECT

public:
    static constexpr int AutoRefreshMs = 5000;

    explicit TFProzesse(AppContext &ctx, QWidget *parent = nullptr);
    ~TFProzesse() override;

    Ui::TFProzesse &Form() const { return *ui; }

    // Binds the grid to rows (not owned) for one showing of the window;
    // EndSession unbinds it and stops the automatic refresh.
    void BeginSession(TDataSet &rows);
    void EndSession();

    // The Id texts of this program's connections, shown in bold.
    void SetOwnConnections(const QSet<QString> &ids);
    bool IsOwnConnectionRow(int row) const;
    void SetMarkup(const MarkupSettings &markup) { m_markup = markup; }
    // KILL QUERY exists from server 5.0 on.
    void SetKillQueryAvailable(bool available);

    bool FullText() const;
    bool AutoRefreshRunning() const { return m_timer.isActive(); }
    // Turns the automatic refresh off (after a failed refresh).
    void StopAutoRefresh();
    // What the timer runs.
    void AutoRefreshTick();

    // B_Loeschen (Kill::Connection) and B_KillQuery (Kill::Query).
    std::function<void(AdminStatements::Kill)> OnKill;
    // The list is to be read again: CB_FullText changed, or the timer ran.
    std::function<void()> OnRefresh;

private:
    class RowDelegate;
    void applyColumns();
    void keepColumnWidths();
    void updateTimer();
    QString idOfRow(int row) const;

    AppContext &m_ctx;
    std::unique_ptr<Ui::TFProzesse> ui;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<DataSetModel> m_model;
    QSet<QString> m_own;
    QHash<QString, int> m_widths; // by column name
    MarkupSettings m_markup;
    QTimer m_timer;
    bool m_inSession = false;
};
