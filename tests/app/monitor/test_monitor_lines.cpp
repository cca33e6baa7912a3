// What a monitor line tells beyond the statement (time, duration, failure),
// the summary line across languages and statements without a count, and
// copying the monitor's selection with the keyboard.
#include "mainwindow/MainWindowFixture.h"

#include "shell/TPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Runs a statement through Q_2 as the commands do; false when it failed.
bool runOnQ2(TMySQLDataset &q2, const QString &sql)
{
    try {
        if (q2.Active())
            q2.Close();
        q2.SetSQL(sql);
        q2.Open();
        return true;
    } catch (const EDatabaseError &) {
        return false;
    }
}

} // namespace

TEST_F(MainWindowTest, MonitorLinesShowTimeAndDurationOnRequestAndMarkFailures)
{
    Connect();
    TMySQLDataset &q2 = main->Q_2();
    q2.SetDatabaseName(kDbA);
    const struct
    {
        bool times;
        const char *sql;
        bool ok;
        QString pattern;
    } cases[] = {
        {false, "SELECT 1", true, "^> SELECT 1$"},
        {false, "SELECT * FROM no_such_table", false, "^> SELECT \\* FROM no_such_table$"},
        {true, "SELECT 2", true, "^> SELECT 2   -- \\d\\d:\\d\\d:\\d\\d, \\d+ ms$"},
        {true, "SELECT * FROM no_such_table", false,
         "^> SELECT \\* FROM no_such_table   -- \\d\\d:\\d\\d:\\d\\d, \\d+ ms, " + main->GetText(9482) + "$"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        Monitor().SetShowTimes(c.times);
        EXPECT_EQ(runOnQ2(q2, c.sql), c.ok);
        EXPECT_TRUE(QRegularExpression(c.pattern).match(MonitorLines().value(0)).hasMatch())
            << MonitorLines().value(0).toStdString();
        const QTextCharFormat format =
            Form().M_Monitor->document()->firstBlock().begin().fragment().charFormat();
        EXPECT_EQ(format.foreground().color() == Qt::red, !c.ok);
    }
    // The option is kept in the settings file.
    EXPECT_TRUE(shell.Context().settings.ReadBool("VIEW", "MONITORTIMES", false));
}

TEST_F(MainWindowTest, TheSummaryLineFollowsTheLanguageAndShowsNothingForStatementsWithoutACount)
{
    execOrFail(other, {"INSERT INTO " + kDbA + ".t2 VALUES (1),(2)"});
    // As the options dialog does: the stored language, then the windows.
    const auto switchTo = [this](const char *language) {
        ASSERT_TRUE(shell.Context().settings.WriteString("ALLGEMEIN", "LAN", language));
        main->ChangeLan(language);
    };
    Connect();
    switchTo("English");
    TMySQLDataset &q2 = main->Q_2();
    q2.SetDatabaseName(kDbA);
    q2.ExecuteSQL("UPDATE t2 SET x = x + 1"); // the count of the statement that ended
    const QString english = Form().P_Query->Caption();
    EXPECT_TRUE(english.endsWith(" 2")) << english.toStdString();
    switchTo("Deutsch");
    EXPECT_EQ(Form().P_Query->Caption(), main->GetText(9133) + " 2");
    EXPECT_NE(Form().P_Query->Caption(), english);
    q2.ExecuteSQL("SELECT 2"); // a SELECT has no count
    EXPECT_EQ(Form().P_Query->Caption(), QString());
}

TEST_F(MainWindowTest, TheMonitorTakesFocusOnClickAndCtrlCCopiesItsSelection)
{
    EXPECT_TRUE(Form().M_Monitor->focusPolicy() & Qt::ClickFocus);
    Monitor().Log("SELECT 1", "0");
    Monitor().Log("SELECT 2", "0");
    Form().M_Monitor->selectAll();
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QApplication::sendEvent(Form().M_Monitor, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "> SELECT 2\n> SELECT 1");
}

TEST_F(MainWindowTest, TheMonitorsPopupSpeaksTheInterfaceLanguage)
{
    const struct
    {
        const char *language, *deleteContent, *times;
    } cases[] = {
        {"Deutsch", "Inhalt löschen", "Zeit und Dauer anzeigen"},
        {"English", "Delete content", "Show time and duration"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        main->ChangeLan(c.language);
        EXPECT_EQ(Popups().Deletecontent1->text(), QString::fromUtf8(c.deleteContent));
        EXPECT_EQ(Popups().M_MonitorTimes->text(), QString::fromUtf8(c.times));
    }
}
