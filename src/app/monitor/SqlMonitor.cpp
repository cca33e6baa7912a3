#include "app/monitor/SqlMonitor.h"

#include "access/TMySQLDataset.h"
#include "access/TMySQLDatasetBase.h"
#include "core/AppContext.h"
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
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

// ---------------------------------------------------------------- masking

namespace {

// The main window's controls this feature works with.
struct FrameControls
{
    explicit FrameControls(const MainFrame &frame)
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

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// End (exclusive) of the quoted text that starts at i with its quote
// character: backslash escapes and doubled quotes stay inside.
qsizetype quotedEnd(const QString &s, qsizetype i)
{
    const QChar quote = s[i];
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s[j] == QLatin1Char('\\') && quote != QLatin1Char('`')) {
            j += 2;
            continue;
        }
        if (s[j] == quote) {
            if (j + 1 < s.size() && s[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

// Whether a literal is a password, from the tokens before it (upper case,
// newest last) and the statement's state.
struct MaskState
{
    QStringList recent;       // the last few words and symbols
    bool identified = false;  // inside IDENTIFIED ... up to its literal
    bool setPassword = false; // the statement is SET PASSWORD ...
    bool equalsSeen = false;  // ... and its "=" came
    int words = 0;

    QString back(int n) const { return recent.size() > n ? recent[recent.size() - 1 - n] : QString(); }
    void push(const QString &token)
    {
        if (words == 0 && token == QLatin1String("SET"))
            setPassword = true; // confirmed by the next word
        else if (words == 1 && setPassword)
            setPassword = token == QLatin1String("PASSWORD");
        if (token == QLatin1String("IDENTIFIED"))
            identified = true;
        if (setPassword && words > 1 && token == QLatin1String("="))
            equalsSeen = true;
        ++words;
        recent << token;
        if (recent.size() > 4)
            recent.removeFirst();
    }
    void reset() { *this = MaskState(); }

    bool literalIsPassword()
    {
        const QString p1 = back(0), p2 = back(1);
        if (p1 == QLatin1String("(") &&
            (p2 == QLatin1String("PASSWORD") || p2 == QLatin1String("OLD_PASSWORD")))
            return true;
        if (identified && (p1 == QLatin1String("BY") || p1 == QLatin1String("AS") ||
                           p1 == QLatin1String("USING") || p1 == QLatin1String("PASSWORD"))) {
            identified = false;
            return true;
        }
        if (p1 == QLatin1String("=") &&
            (p2 == QLatin1String("PASSWORD") || p2 == QLatin1String("MASTER_PASSWORD") ||
             p2 == QLatin1String("AUTHENTICATION_STRING")))
            return true;
        if (setPassword && equalsSeen && p1 == QLatin1String("=")) {
            setPassword = false;
            return true;
        }
        return false;
    }
};

} // namespace

QString MaskPasswords(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    MaskState state;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        // comments
        if ((c == QLatin1Char('-') && i + 2 < n && sql[i + 1] == QLatin1Char('-') && sql[i + 2].isSpace()) ||
            c == QLatin1Char('#')) {
            qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('`')) { // a quoted name counts as a word
            const qsizetype end = quotedEnd(sql, i);
            out += QStringView(sql).mid(i, end - i);
            state.push(QStringLiteral("`NAME`"));
            i = end;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = quotedEnd(sql, i);
            if (state.literalIsPassword())
                out += QLatin1String("'***'");
            else
                out += QStringView(sql).mid(i, end - i);
            state.push(QStringLiteral("'LITERAL'"));
            i = end;
            continue;
        }
        if (isWordChar(c)) {
            qsizetype end = i;
            while (end < n && isWordChar(sql[end]))
                ++end;
            const QString word = sql.mid(i, end - i).toUpper();
            out += QStringView(sql).mid(i, end - i);
            // A character set introducer (_utf8'x', N'x') belongs to the literal.
            const bool introducer = end < n &&
                                    (sql[end] == QLatin1Char('\'') || sql[end] == QLatin1Char('"')) &&
                                    (word.startsWith(QLatin1Char('_')) || word == QLatin1String("N"));
            if (!introducer)
                state.push(word);
            i = end;
            continue;
        }
        out += c;
        if (c == QLatin1Char(';'))
            state.reset();
        else if (!c.isSpace())
            state.push(QString(c));
        ++i;
    }
    return out;
}

// ---------------------------------------------------------------- monitor

SqlMonitor::SqlMonitor(MainFrame &main) : m_main(main)
{
    main.ProvideLog([this](const QString &sql, const QString &affectedRows) { Log(sql, affectedRows); });
    for (TMySQLDataset *q : {&main.Q_1(), &main.Q_2(), &main.Q_3(), &main.Q_Indizes()})
        q->OnExecSQL = [this](TMySQLDatasetBase *dataSet, QString &sql, bool &) { ExecSQL(dataSet, sql); };

    const FrameControls f(main);
    MainPopups &p = main.Popups();
    // A checkable item has already toggled its mark when its command runs.
    main.SetCommand(f.M_Summary, [this, f] { showMonitor(f.M_Summary->isChecked()); });
    main.SetCommand(f.M_Query, [this, f] { showSummary(f.M_Query->isChecked()); });
    main.SetCommand(p.Deletecontent1, [this] { DeleteContent(); });
    main.SetCommand(p.Savetofile1, [this] { SaveToFile(); });
    main.SetCommand(p.Copytoclipboard2, [this] { CopySelection(); });

    f.M_Monitor->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        f.M_Monitor, &QWidget::customContextMenuRequested, &main.Window(),
        [f, &p](const QPoint &at) { p.Menu_Monitor->exec(f.M_Monitor->viewport()->mapToGlobal(at)); });
}

void SqlMonitor::ExecSQL(TMySQLDatasetBase *dataSet, const QString &sql)
{
    Log(sql, dataSet ? dataSet->AffectedRows() : QStringLiteral("0"));
}

int SqlMonitor::LineCount() const
{
    const QPlainTextEdit *monitor = m_main.Control<QPlainTextEdit>("M_Monitor");
    return monitor->document()->isEmpty() ? 0 : monitor->document()->blockCount();
}

void SqlMonitor::Log(const QString &sql, const QString &affectedRows)
{
    const FrameControls f(m_main);
    // Hidden means hidden by the view switch (not merely an unshown window).
    if (!f.P_Monitor->isHidden()) {
        QPlainTextEdit *monitor = f.M_Monitor;
        if (LineCount() > LineLimit)
            monitor->clear();
        QString line = QStringLiteral("> ") + MaskPasswords(sql);
        line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextCursor cursor(monitor->document());
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(monitor->document()->isEmpty() ? line : line + QLatin1Char('\n'));
        monitor->verticalScrollBar()->setValue(0);
    }
    f.P_Query->SetCaption(m_main.GetText(9133) + QLatin1Char(' ') + affectedRows);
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
    QSaveFile file(fileName);
    const auto fail = [&] {
        if (error)
            *error = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    QByteArray text;
    if (LineCount() > 0)
        for (QTextBlock b = m_main.Control<QPlainTextEdit>("M_Monitor")->document()->begin(); b.isValid();
             b = b.next())
            text += b.text().toUtf8() + "\r\n";
    if (file.write(text) != text.size() || !file.commit())
        return fail();
    return true;
}

void SqlMonitor::SaveToFile()
{
    const QString fileName = prompts().saveFileName(
        QString(), QString(), QStringLiteral("SQL-Dateien|*.sql|Textdateien|*.txt|Alle Dateien|*.*"));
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
