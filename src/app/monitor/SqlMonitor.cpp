#include "app/monitor/SqlMonitor.h"

#include "access/MaskPasswords.h"
#include "access/StatementRunner.h"
#include "access/TMySQLDataset.h"
#include "access/TMySQLDatasetBase.h"
#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "shell/CommandRegistry.h"
#include "shell/MainFrame.h"
#include "shell/MainPopups.h"
#include "shell/TPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

namespace {

// The main window's controls this feature works with.
struct MonitorControls
{
    explicit MonitorControls(const MainFrame &frame)
        : M_Monitor(frame.Control<QPlainTextEdit>("M_Monitor")), M_Query(frame.Control<QAction>("M_Query")),
          M_Summary(frame.Control<QAction>("M_Summary")), P_Monitor(frame.Control<TPanel>("P_Monitor")),
          P_Query(frame.Control<TPanel>("P_Query"))
    {}
    QPlainTextEdit *M_Monitor;
    QAction *M_Query;
    QAction *M_Summary;
    TPanel *P_Monitor;
    TPanel *P_Query;
};

// Our own view setting: each monitor line with time and duration.
constexpr QLatin1StringView kMonitorTimes{"MONITORTIMES"};

} // namespace

// ---------------------------------------------------------------- monitor

SqlMonitor::SqlMonitor(MainFrame &main) : m_main(main)
{
    main.ProvideLog([this](const QString &sql, const QString &affectedRows) { Log(sql, affectedRows); });
    for (TMySQLDataset *q : {&main.Q_1(), &main.Q_2(), &main.Q_3(), &main.Q_Indizes()}) {
        q->OnExecSQL = [this](TMySQLDatasetBase *dataSet, QString &sql, bool &) { ExecSQL(dataSet, sql); };
        q->OnSQLDone = [this](TMySQLDatasetBase *dataSet, bool failed) {
            // The summary line shows the count of the statement that ended,
            // not the one the record set had when it was sent.
            if (!failed)
                ShowAffectedRows(dataSet->AffectedRows());
            Done(failed);
        };
    }

    const MonitorControls f(main);
    MainPopups &p = main.Popups();
    // A checkable item has already toggled its mark when its command runs.
    main.SetCommand(f.M_Summary, [this, f] { showMonitor(f.M_Summary->isChecked()); });
    main.SetCommand(f.M_Query, [this, f] { showSummary(f.M_Query->isChecked()); });
    main.SetCommand(p.Deletecontent1, [this] { DeleteContent(); });
    main.SetCommand(p.Savetofile1, [this] { SaveToFile(); });
    main.SetCommand(p.Copytoclipboard2, [this] { CopySelection(); });
    main.SetCommand(p.M_MonitorTimes, [this, &p] { SetShowTimes(p.M_MonitorTimes->isChecked()); });
    QObject::connect(p.Menu_Monitor, &QMenu::aboutToShow, p.Menu_Monitor,
                     [this, &p] { p.M_MonitorTimes->setChecked(ShowsTimes()); });
    main.AddLanguageListener([this](const QString &) { showCount(); });

    f.M_Monitor->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        f.M_Monitor, &QWidget::customContextMenuRequested, &main.Window(),
        [f, &p](const QPoint &at) { p.Menu_Monitor->exec(f.M_Monitor->viewport()->mapToGlobal(at)); });
}

void SqlMonitor::ExecSQL(TMySQLDatasetBase *dataSet, const QString &sql)
{
    writeDeferred();
    m_pendingSent = QTime::currentTime();
    m_pendingTimer.start();
    m_unwritten = Line{sql, dataSet ? dataSet->AffectedRows() : QStringLiteral("0")};
    // Work a nested statement left is not needed: the line was just written.
    StatementRunner::TakeWhileWaiting(m_waitTicket);
    // The work may outlive the monitor (a nested statement leaves it set).
    m_waitTicket = StatementRunner::AddWhileWaiting([this, alive = std::weak_ptr<char>(m_alive)] {
        if (alive.lock())
            writeDeferred();
    });
}

void SqlMonitor::writeDeferred()
{
    if (!m_unwritten)
        return;
    const Line line = *std::exchange(m_unwritten, std::nullopt);
    write(line.sql, line.affectedRows);
}

int SqlMonitor::LineCount() const
{
    const QPlainTextEdit *monitor = m_main.Control<QPlainTextEdit>("M_Monitor");
    return monitor->document()->isEmpty() ? 0 : monitor->document()->blockCount();
}

void SqlMonitor::Log(const QString &sql, const QString &affectedRows)
{
    writeDeferred();
    m_pendingSent = QTime::currentTime();
    m_pendingTimer.start();
    write(sql, affectedRows);
}

void SqlMonitor::write(const QString &sql, const QString &affectedRows)
{
    const MonitorControls f(m_main);
    // Hidden means hidden by the view switch (not merely an unshown window).
    if (!f.P_Monitor->isHidden()) {
        QPlainTextEdit *monitor = f.M_Monitor;
        if (LineCount() > LineLimit)
            monitor->clear();
        QString line = QStringLiteral("> ") + MaskPasswords(sql);
        line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // A cursor made on the document stands at its start (moving it there
        // would lay out the line that starts the monitor to find its column),
        // and in one edit block it does not lay the new line out after each
        // step either (a text layout per statement logged).
        QTextCursor cursor(monitor->document());
        cursor.beginEditBlock();
        const bool first = monitor->document()->isEmpty();
        cursor.insertText(line, QTextCharFormat());
        m_pendingEnd = cursor.position();
        if (!first)
            cursor.insertText(QStringLiteral("\n"));
        cursor.endEditBlock();
        m_pendingRevision = monitor->document()->revision();
        monitor->verticalScrollBar()->setValue(0);
    } else {
        m_pendingEnd = -1;
    }
    // Statements without a count (a SELECT) report -1.
    ShowAffectedRows(affectedRows);
}

void SqlMonitor::ShowAffectedRows(const QString &affectedRows)
{
    m_count = affectedRows.startsWith(QLatin1Char('-')) ? QString() : affectedRows;
    showCount();
}

void SqlMonitor::showCount()
{
    m_main.Control<TPanel>("P_Query")->SetCaption(
        m_count.isEmpty() ? QString() : m_main.GetText(9133) + QLatin1Char(' ') + m_count);
}

void SqlMonitor::Done(bool failed)
{
    writeDeferred();
    QPlainTextEdit *monitor = m_main.Control<QPlainTextEdit>("M_Monitor");
    const int end = m_pendingEnd;
    m_pendingEnd = -1;
    // Only while the line is still the one written last (the monitor was
    // neither emptied nor written to since).
    if (end < 0 || monitor->document()->revision() != m_pendingRevision)
        return;
    const bool times = ShowsTimes();
    if (!times && !failed)
        return;
    // Without the times option a failed line keeps its text (the colour
    // marks it); with it, the note says so too.
    QStringList notes;
    if (times) {
        notes << m_pendingSent.toString(QStringLiteral("HH:mm:ss")) +
                     QStringLiteral(", %1 ms").arg(m_pendingTimer.elapsed());
        if (failed)
            notes << m_main.GetText(9482);
    }
    QTextCursor cursor(monitor->document());
    cursor.setPosition(end);
    QTextCharFormat format;
    if (failed) {
        format.setForeground(Qt::red);
        cursor.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
        cursor.setPosition(end);
    }
    if (!notes.isEmpty())
        cursor.insertText(QStringLiteral("   -- ") + notes.join(QStringLiteral(", ")), format);
}

bool SqlMonitor::ShowsTimes() const
{
    return m_main.SettingsFile().ReadBool(Settings::View, kMonitorTimes, false);
}

void SqlMonitor::SetShowTimes(bool on)
{
    m_main.Context().CheckSettingsWrite(m_main.SettingsFile().WriteBool(Settings::View, kMonitorTimes, on));
}

void SqlMonitor::M_SummaryClick()
{
    QAction *item = m_main.Control<QAction>("M_Summary");
    item->setChecked(!item->isChecked());
    showMonitor(item->isChecked());
}

void SqlMonitor::M_QueryClick()
{
    QAction *item = m_main.Control<QAction>("M_Query");
    item->setChecked(!item->isChecked());
    showSummary(item->isChecked());
}

void SqlMonitor::showMonitor(bool visible)
{
    m_main.Context().CheckSettingsWrite(
        m_main.SettingsFile().WriteBool(Settings::View, Settings::Summary, visible));
    m_main.ShowMonitorPanel(visible);
}

void SqlMonitor::showSummary(bool visible)
{
    m_main.Context().CheckSettingsWrite(
        m_main.SettingsFile().WriteBool(Settings::View, Settings::Query, visible));
    m_main.ShowQueryPanel(visible);
}

void SqlMonitor::DeleteContent()
{
    m_main.Control<QPlainTextEdit>("M_Monitor")->clear();
}

bool SqlMonitor::WriteTo(const QString &fileName, QString *error) const
{
    QByteArray text;
    if (LineCount() > 0)
        for (QTextBlock b = m_main.Control<QPlainTextEdit>("M_Monitor")->document()->begin(); b.isValid();
             b = b.next())
            text += b.text().toUtf8() + "\r\n";
    return AtomicFile::Write(fileName, text, AtomicFile::NewFileMode::Default, error);
}

void SqlMonitor::SaveToFile()
{
    const QString fileName = prompts().saveFileName(QString(), QString(), m_main.GetText(9701));
    if (fileName.isEmpty())
        return;
    QString error;
    if (!WriteTo(fileName, &error))
        prompts().showError(QStringLiteral("%1: %2").arg(fileName, error));
}

void SqlMonitor::CopySelection()
{
    const QString selected = m_main.Control<QPlainTextEdit>("M_Monitor")->textCursor().selectedText();
    if (selected.isEmpty())
        return;
    // The text cursor gives line breaks as paragraph separators.
    QString text = selected;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QApplication::clipboard()->setText(text);
}
