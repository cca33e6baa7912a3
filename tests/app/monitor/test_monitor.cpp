// The SQL monitor and the query summary line.
#include "mainwindow/MainWindowFixture.h"

#include "support/OldFileStays.h"

#include "core/IniFile.h"
#include "shell/TPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTextCursor>

// These tests drive the monitor and the query summary through the main window fixture. They log
// statements with Monitor().Log or LogStatement, or run them on Q_2 against the test server, then
// read the monitor's plain text, its lines (newest first), and the P_Query caption. Popup and menu
// actions are triggered directly. The shell's prompt stub hands out file names and records the
// dialogs asked and the messages shown. Every test counts on the monitor starting empty.
TEST_F(MainWindowTest, TheMonitorIsEmptiedWhenItHoldsMoreThan300Lines)
{
    // 301 lines is one past the limit, yet the count still reaches 301, because the check happens
    // only when the next line is logged.
    for (int i = 1; i <= 301; ++i)
        Monitor().Log(QStringLiteral("SELECT %1").arg(i), "0");
    EXPECT_EQ(Monitor().LineCount(), 301);
    // Each line gets the "> " prefix, and the newest statement sits on top, so the first statement
    // logged is at the bottom.
    EXPECT_EQ(MonitorLines().first(), "> SELECT 301");
    EXPECT_EQ(MonitorLines().last(), "> SELECT 1");
    // This call finds more than 300 lines, empties the monitor, and then writes its own line,
    // which leaves exactly one.
    Monitor().Log("SELECT 302", "0");
    EXPECT_EQ(Monitor().LineCount(), 1);
    EXPECT_EQ(Form().M_Monitor->toPlainText(), "> SELECT 302");
}

TEST_F(MainWindowTest, StatementsLoggedWhileHiddenDoNotAppearButTheSummaryChanges)
{
    Monitor().Log("SELECT 1", "0");
    // While the panel is hidden, logged statements are dropped from the text, but their count ("7"
    // here) still reaches the summary caption.
    main->ShowMonitorPanel(false);
    Monitor().Log("SELECT 2", "7");
    main->ShowMonitorPanel(true);
    EXPECT_EQ(Form().M_Monitor->toPlainText(), "> SELECT 1");
    EXPECT_EQ(Form().P_Query->Caption(), main->GetText(9133) + " 7");
    // Guards the caption check above, so it really compares against the translated text and not
    // just " 7".
    EXPECT_FALSE(main->GetText(9133).isEmpty());
}

// The count shown is that of the statement that just ended (showing the
// one before it told "0" after emptying a table of four rows).
TEST_F(MainWindowTest, TheSummaryShowsTheCountOfTheStatementThatEnded)
{
    execOrFail(other, {"CREATE TABLE " + kDbA + ".cnt (v INT)",
                       "INSERT INTO " + kDbA + ".cnt VALUES (1),(2),(3),(4)"});
    // The table is made through the other connection first, so this connection sees the four rows
    // (1, 2, 3, 4).
    Connect();
    TMySQLDataset &q2 = main->Q_2();
    q2.SetDatabaseName(kDbA);
    // v < 4 matches the rows 1, 2 and 3, so the count is 3.
    q2.ExecuteSQL("UPDATE cnt SET v = v + 10 WHERE v < 4");
    EXPECT_EQ(Form().P_Query->Caption(), main->GetText(9133) + " 3");
    EXPECT_EQ(MonitorLines().first(), "> UPDATE cnt SET v = v + 10 WHERE v < 4");
    // After the update the values are 11, 12, 13 and 4, so only one row matches and the count is
    // 1.
    q2.ExecuteSQL("DELETE FROM cnt WHERE v = 4");
    EXPECT_EQ(Form().P_Query->Caption(), main->GetText(9133) + " 1");
    EXPECT_EQ(MonitorLines().first(), "> DELETE FROM cnt WHERE v = 4");
    // A SELECT has no count: the line is empty.
    q2.SetSQL("SELECT v FROM cnt");
    q2.Open();
    // A statement without a count clears the caption entirely instead of showing " 0".
    EXPECT_EQ(Form().P_Query->Caption(), QString());
    q2.Close();
}

TEST_F(MainWindowTest, PasswordsSentThroughTheRecordSetsAreMaskedInTheMonitor)
{
    Connect();
    main->Q_2().ExecuteSQL("CREATE USER IF NOT EXISTS 'qzmw_user'@'localhost' IDENTIFIED BY 'Sup3rSecret'");
    main->Q_2().ExecuteSQL("DROP USER 'qzmw_user'@'localhost'");
    EXPECT_FALSE(Form().M_Monitor->toPlainText().contains("Sup3rSecret"));
    // value(1) is the CREATE line, because the DROP logged after it is now on top.
    EXPECT_EQ(MonitorLines().value(1),
              "> CREATE USER IF NOT EXISTS 'qzmw_user'@'localhost' IDENTIFIED BY '***'");
    // LogStatement masks too, including the PASSWORD('...') form, not just IDENTIFIED BY.
    main->LogStatement("SET PASSWORD = PASSWORD('other')", "0");
    EXPECT_EQ(MonitorLines().first(), "> SET PASSWORD = PASSWORD('***')");
}

TEST_F(MainWindowTest, SavingWritesTheLinesNewestFirstWithCrLf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("monitor.sql");
    Monitor().Log("SELECT 1", "0");
    // The embedded newline stays within one entry; on saving it becomes CR LF like every line end.
    Monitor().Log("SELECT 2\nFROM dual", "0");
    shell.prompts.answerFile(file);
    Popups().Savetofile1->trigger();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is newest first, and every line ends with CR LF, the last one included.
    EXPECT_EQ(f.readAll(), QByteArray("> SELECT 2\r\nFROM dual\r\n> SELECT 1\r\n"));
    ASSERT_FALSE(shell.prompts.asked().isEmpty());
    EXPECT_EQ(shell.prompts.asked().last().kind, "save");

    // Cancelled: nothing is written.
    shell.prompts.answerFile(QString());
    // An empty file answer plays a cancelled save dialog, so the file from the first save must
    // stay as it was.
    Monitor().Log("SELECT 3", "0");
    Popups().Savetofile1->trigger();
    // f is still open from the earlier read, so seeking back rereads what is on disk now.
    f.seek(0);
    EXPECT_FALSE(f.readAll().contains("SELECT 3"));
}

TEST_F(MainWindowTest, DeleteContentAndCopySelection)
{
    Monitor().Log("SELECT 1", "0");
    Monitor().Log("SELECT 2", "0");
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText("before");
    Popups().Copytoclipboard2->trigger(); // nothing selected: nothing copied
    EXPECT_EQ(clipboard->text(), "before");
    QTextCursor cursor(Form().M_Monitor->document());
    // Extends the selection from the start of the first block to the end of the second, which
    // covers both lines with no trailing newline.
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    Form().M_Monitor->setTextCursor(cursor);
    Popups().Copytoclipboard2->trigger();
    // The clipboard joins lines with a plain newline, unlike the CR LF used when saving.
    EXPECT_EQ(clipboard->text(), "> SELECT 2\n> SELECT 1");
    Popups().Deletecontent1->trigger();
    EXPECT_EQ(Monitor().LineCount(), 0);
}

TEST_F(MainWindowTest, TheViewSwitchesAreStoredInViewAndMarkedWhenTheMenuOpens)
{
    IniFile &settings = shell.Context().settings;
    // Opening the menu marks the switches from the settings; with no VIEW keys written, both
    // default to checked.
    Menus().Ansicht1Popup();
    EXPECT_TRUE(Form().M_Summary->isChecked());
    EXPECT_TRUE(Form().M_Query->isChecked());

    // Triggering toggles the switch, writes false under VIEW, and hides the panel at once.
    Form().M_Summary->trigger(); // as chosen from the menu
    EXPECT_FALSE(settings.ReadBool("VIEW", "SUMMARY", true));
    EXPECT_TRUE(Form().P_Monitor->isHidden());
    Form().M_Query->trigger();
    EXPECT_FALSE(settings.ReadBool("VIEW", "QUERY", true));
    EXPECT_TRUE(Form().P_Query->isHidden());
    Monitor().Log("SELECT 9", "5");
    EXPECT_EQ(Form().P_Query->Caption(), main->GetText(9133) + " 5"); // hidden, still updated

    // Written behind the menu's back: the next popup must take SUMMARY from the file, while QUERY
    // keeps the false stored above.
    ASSERT_TRUE(settings.WriteBool("VIEW", "SUMMARY", true));
    Menus().Ansicht1Popup();
    EXPECT_TRUE(Form().M_Summary->isChecked());
    EXPECT_FALSE(Form().M_Query->isChecked());
    Form().M_Query->trigger();
    EXPECT_TRUE(settings.ReadBool("VIEW", "QUERY", false));
    EXPECT_FALSE(Form().P_Query->isHidden());
}

TEST_F(MainWindowTest, SavingOnAFullDiskReportsItAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("monitor.sql");
    // 100 lines, each carrying a 40-character literal, so there are several kilobytes to write.
    for (int i = 0; i < 100; ++i)
        Monitor().Log(QString("SELECT %1, '%2'").arg(i).arg(QString(40, 'x')), "0");
    ExpectOldFileStays(file, [&] {
        shell.prompts.answerFile(file);
        Popups().Savetofile1->trigger();
        // Exactly one message is expected while the old file must stay untouched.
        EXPECT_EQ(shell.prompts.messages().size(), 1);
    });
}
