// The import command on real tables: rows arrive byte for byte, failing rows
// each get their message in file order while the good ones go in, a cancel
// keeps what was imported, the target is opened without reading its rows,
// and the log window saves its lines.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"
#include "data/import/ImportCommands.h"
#include "data/import/ImportPresets.h"
#include "data/import/ImportTexts.h"
#include "data/import/ImportWizard.h"
#include "data/import/TFLog.h"
#include "formats/readers/ReaderTexts.h"
#include "shell/WindowRegistry.h"
#include "support/OldFileStays.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The fixture connects the main window and fetches the ImportCommands feature. It points the
// preset folder into the test's temporary folder, so saved presets stay inside the test.
class ImportTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // If the base SetUp failed fatally, the fixture returns before Connect would run on a
        // window that did not come up.
        if (HasFatalFailure())
            return;
        Connect();
        import = main->Feature<ImportCommands>();
        ASSERT_NE(import, nullptr);
        import->SetPresetFolder(dir.filePath(QStringLiteral("config")));
    }

    // Writes the bytes unchanged and returns the path. The file is closed when f leaves scope,
    // which is before any import reads it. A failed open is recorded, but the path is still
    // returned.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The table is created on the other connection. BaueListe is called after it exists and before
    // any Click on it.
    void CreateTable(const QString &definition)
    {
        execOrFail(other, {"CREATE TABLE " + kDbA + "." + definition});
        main->BaueListe();
    }

    // Runs the menu item on db.table with the wizard set to the file
    // (title row, ";" as delimiter unless settings say otherwise).
    void RunImport(const QString &table, const QString &path, formats::ReadSettings settings = {},
                   bool convertFormats = false, const std::function<void()> &thenAnswer = {})
    {
        Click(kDbA, table);
        // The answer is registered before the menu item is triggered, because the wizard opens
        // modally. Returning 1 accepts the wizard, and 0 rejects it when the form is not a wizard.
        // titleRow is forced to true, whatever settings hold.
        shell.prompts.answerModal([=](QObject *form) {
            auto *wizard = qobject_cast<ImportWizard *>(form);
            EXPECT_NE(wizard, nullptr);
            if (!wizard)
                return 0;
            formats::ReadSettings s = settings;
            s.titleRow = true;
            wizard->SetFileName(path);
            wizard->SetSettings(s, convertFormats);
            EXPECT_EQ(wizard->PreviewError(), QString());
            return 1;
        });
        // Answers registered here queue up behind the wizard's answer, for the message and log
        // window that come after it.
        if (thenAnswer)
            thenAnswer(); // the questions after the wizard's
        main->MenuItem(QStringLiteral("M_Import"))->trigger();
    }

    // ORDER BY 1 sorts by the first column. The expected strings show each row joined by "|", with
    // NULL as the text NULL.
    QStringList Rows(const QString &table)
    {
        return allRows(other, "SELECT * FROM " + kDbA + "." + table + " ORDER BY 1");
    }

    QTemporaryDir dir;
    ImportCommands *import = nullptr;
};

// The expected rows show the reader's rules. An unquoted empty field becomes NULL, as in row 3. A
// quoted "" becomes an empty string, as in row 2. \N and \t stay literal backslash text.
// DECIMAL(30,10) pads 0 to 0.0000000000.
TEST_F(ImportTest, AwkwardValuesArriveByteForByteWithoutAQuestion)
{
    CreateTable("v (id INT PRIMARY KEY, txt TEXT, vc VARCHAR(40), bin VARBINARY(20), d DECIMAL(30,10)) "
                "DEFAULT CHARSET=utf8mb4");
    const QByteArray file = "id;txt;vc;bin;d\r\n"
                            "1;\"two\r\nlines\";\"say \"\"hi\"\"\";abc;12345678901234567890.0123456789\r\n"
                            "2;\"\";back\\slash' quote;\"\";-0.0000000001\r\n"
                            "3;;😀 ümlaut;;\r\n"
                            "4;\"'); DROP TABLE v; --\";`x`;\\0;0\r\n"
                            "5;\"tab\there\";\\N;\\t;1\r\n";
    RunImport("v", WriteFile("v.csv", file));
    EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join('\n').toStdString();
    EXPECT_TRUE(import->ErrorList().isEmpty());
    EXPECT_EQ(Rows("v"), QStringList({"1|two\r\nlines|say \"hi\"|abc|12345678901234567890.0123456789",
                                      "2||back\\slash' quote||-0.0000000001", "3|NULL|😀 ümlaut|NULL|NULL",
                                      "4|'); DROP TABLE v; --|`x`|\\0|0.0000000000",
                                      "5|tab\there|\\N|\\t|1.0000000000"}));
}

// The table name holds a blank and the field name order is a reserved word, so both need quoting.
// Rows takes the name already quoted, because it pastes the table name in raw.
TEST_F(ImportTest, OddTableAndFieldNamesAreQuoted)
{
    RunImport("my table", WriteFile("odd.csv", "order;v\n1;a\n2;b\n"));
    EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join('\n').toStdString();
    EXPECT_EQ(Rows("`my table`"), QStringList({"1|a", "2|b"}));
}

TEST_F(ImportTest, ThreeFailingRowsAreListedInFileOrderAndTheGoodOnesImported)
{
    for (const char *engine : {"InnoDB", "MyISAM"}) {
        SCOPED_TRACE(engine);
        const QString table = QStringLiteral("f_") + QLatin1String(engine);
        CreateTable(table + " (id INT PRIMARY KEY, name VARCHAR(5), amount DECIMAL(6,2)) ENGINE=" + engine);
        QByteArray file = "id;name;amount\n";
        for (int i = 1; i <= 40; ++i) {
            if (i == 7)
                file += "x7;bad;1\n"; // not a number
            else if (i == 19)
                file += "19;toolong;1\n"; // longer than the column
            else if (i == 33)
                file += "5;dup;1\n"; // the key of row 5 again
            else
                file += QByteArray::number(i) + ";n" + QByteArray::number(i) + ";" + QByteArray::number(i) +
                        ".5\n";
        }
        // Small statements: several batches, the failing rows in different ones.
        import->SetMaxStatementBytes(200);
        // The prompts from the first engine's run are cleared, so the message check only sees this
        // run.
        shell.prompts.clear();
        QStringList logged;
        RunImport(table, WriteFile(table + ".csv", file), {}, false, [&] {
            // The question after the wizard is answered Yes, and the log window that follows hands
            // over its lines before it is closed.
            shell.prompts.answerMessage(Prompts::Button::Yes);
            shell.prompts.answerModal([&](QObject *form) {
                auto *log = qobject_cast<TFLog *>(form);
                EXPECT_NE(log, nullptr);
                if (log)
                    logged = log->Lines();
                return 1;
            });
        });
        // Exactly one message is shown, the one text from GetText.
        EXPECT_EQ(shell.prompts.messages(), QStringList({main->GetText(9134)}));
        ASSERT_EQ(logged.size(), 3);
        const auto line = [](int n) {
            return formats::ReaderText(formats::ReaderTextId::Line, {QString::number(n)});
        };
        EXPECT_TRUE(logged[0].startsWith(line(8) + ": 1366 - ")) << logged[0].toStdString();
        EXPECT_TRUE(logged[1].startsWith(line(20) + ": 1406 - ")) << logged[1].toStdString();
        EXPECT_TRUE(logged[2].startsWith(line(34) + ": 1062 - ")) << logged[2].toStdString();
        EXPECT_TRUE(import->ErrorList().isEmpty());
        QStringList expected;
        for (int i = 1; i <= 40; ++i)
            if (i != 7 && i != 19 && i != 33)
                expected << QStringLiteral("%1|n%1|%1.50").arg(i);
        EXPECT_EQ(Rows(table), expected);
    }
}

// The cancel check receives the running count of imported rows and asks for a cancel once it
// reaches 100. With 300-byte statements, the stop falls between batches, so the count lies between
// 100 and 499.
TEST_F(ImportTest, ACancelMidwayKeepsTheRowsImportedAndReportsTheirCount)
{
    CreateTable("c (id INT PRIMARY KEY)");
    QByteArray file = "id\n";
    for (int i = 1; i <= 500; ++i)
        file += QByteArray::number(i) + "\n";
    import->SetMaxStatementBytes(300);
    import->SetCancelCheck([](qint64 imported) { return imported >= 100;
});
RunImport("c", WriteFile("c.csv", file));
const QString count = queryValue(other, "SELECT COUNT(*) FROM " + kDbA + ".c");
EXPECT_GE(count.toInt(), 100);
EXPECT_LT(count.toInt(), 500);
// MAX(id) equal to COUNT(*) means ids 1 to count are all present.
EXPECT_EQ(queryValue(other, "SELECT MAX(id) FROM " + kDbA + ".c"), count); // the first rows, no gaps
EXPECT_EQ(shell.prompts.messages(), QStringList({ImportText(ImportTextId::Cancelled, {count})}));
} // namespace

// The table already holds row 1000, and the file lists s before id. The monitor must show one
// LIMIT 0 select on m and one LOAD DATA with the columns in the table's order, (id,s), for 50
// rows.
TEST_F(ImportTest, TheTargetIsOpenedWithoutRowsAndEachBatchLoggedOnce)
{
    CreateTable("m (id INT PRIMARY KEY, s VARCHAR(10))");
    execOrFail(other, {"INSERT INTO " + kDbA + ".m VALUES (1000, 'old')"});
    QByteArray file = "s;id\n"; // in another order than the table's fields
    for (int i = 1; i <= 50; ++i)
        file += "v" + QByteArray::number(i) + ";" + QByteArray::number(i) + "\n";
    RunImport("m", WriteFile("m.csv", file));
    const QStringList lines = MonitorLines();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("select .* from m\\s+LIMIT 0"))).size(), 1)
        << lines.join('\n').toStdString();
    // The rows go as one LOAD DATA LOCAL of the import's own bytes.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("INSERT INTO|LOAD DATA"))).size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(
        lines.filter("LOAD DATA LOCAL INFILE 'rows' INTO TABLE m CHARACTER SET utf8mb4 (id,s) (50)").size(),
        1);
    // 51 rows are the 50 imported plus the old row 1000.
    EXPECT_EQ(queryValue(other, "SELECT COUNT(*) FROM " + kDbA + ".m"), "51");
    // Id 37 carrying v37 shows that each file column went to the right field despite the swapped
    // order.
    EXPECT_EQ(queryValue(other, "SELECT s FROM " + kDbA + ".m WHERE id = 37"), "v37");
    EXPECT_FALSE(main->Q_2().Active());
}

// With convertFormats true, the amount, date and bit columns are parsed: 1.234,5 DM becomes
// 1234.500, 24.12.2026 becomes 2026-12-24, and True and False become 1 and 0. The VARCHAR t keeps
// the same strings as text, and the ISO values of row 2 pass unchanged.
TEST_F(ImportTest, DataFormatsAreReadOnlyWhereAValueMatchesThemWhole)
{
    CreateTable("g (id INT PRIMARY KEY, amount DECIMAL(12,3), day DATE, flag BIT(1), t VARCHAR(10))");
    const QByteArray file = "id;amount;day;flag;t\n"
                            "1;1.234,5 DM;24.12.2026;True;1.234,5\n"
                            "2;12.5;2026-12-24;False;24.12.2026\n";
    RunImport("g", WriteFile("g.csv", file), {}, true);
    EXPECT_TRUE(shell.prompts.messages().isEmpty()) << shell.prompts.messages().join('\n').toStdString();
    // flag + 0 prints the BIT value as a number.
    EXPECT_EQ(allRows(other, "SELECT id, amount, day, flag + 0, t FROM " + kDbA + ".g ORDER BY id"),
              QStringList({"1|1234.500|2026-12-24|1|1.234,5", "2|12.500|2026-12-24|0|24.12.2026"}));
}

// SetMapping(target, source) maps a to file column 1 (y) and b to file column 0 (x). New settings
// reset the mapping to -1, which is unmapped, and loading "swap" restores it. The file row x=1,
// y=2 therefore imports as a=2, b=1.
TEST_F(ImportTest, PresetsAreSavedLoadedAndDeletedByName)
{
    CreateTable("s (a INT, b INT)");
    const QString path = WriteFile("s.csv", "x|y\n1|2\n");
    Click(kDbA, "s");
    shell.prompts.answerModal([&](QObject *form) {
        auto *wizard = qobject_cast<ImportWizard *>(form);
        formats::ReadSettings s;
        s.delimiter = QLatin1Char('|');
        s.titleRow = true;
        wizard->SetFileName(path);
        wizard->SetSettings(s, false);
        wizard->SetMapping(0, 1); // a <- y
        wizard->SetMapping(1, 0); // b <- x
        EXPECT_TRUE(wizard->SavePreset("swap"));
        EXPECT_TRUE(wizard->SavePreset("other"));
        EXPECT_TRUE(wizard->DeletePreset("other"));
        EXPECT_EQ(wizard->PresetNames(), QStringList({"swap"}));
        // Back to the defaults, then the saved settings and mapping again.
        formats::ReadSettings plain;
        plain.titleRow = true;
        wizard->SetSettings(plain, true);
        EXPECT_EQ(wizard->Mapping(), std::vector<int>({-1, -1}));
        EXPECT_TRUE(wizard->LoadPreset("swap"));
        EXPECT_EQ(wizard->Mapping(), std::vector<int>({1, 0}));
        return 1;
    });
    main->MenuItem(QStringLiteral("M_Import"))->trigger();
    EXPECT_EQ(allRows(other, "SELECT a, b FROM " + kDbA + ".s"), QStringList({"2|1"}));
}

TEST_F(ImportTest, TheLogWindowSavesItsLinesOnePerLine)
{
    TFLog *log = main->Windows().Find<TFLog>();
    ASSERT_NE(log, nullptr);
    log->SetLines({"Line 2: 1366 - first", "Line 9: 1062 - second"});
    log->show();
    const QString path = dir.filePath(QStringLiteral("log"));
    // The dialog gets a path without an extension, and the saved file is expected at that path
    // plus ".txt".
    shell.prompts.answerFile(path);
    ::Click(*log, "B_Speichern");
    QFile saved(path + ".txt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Every line, the last one included, ends in LF.
    EXPECT_EQ(saved.readAll(), "Line 2: 1366 - first\nLine 9: 1062 - second\n");
    EXPECT_EQ(log->windowTitle(), "Log ...");
    log->hide();
}

// The log holds 100 lines of about 55 characters each, roughly 5.5 KB. ExpectOldFileStays runs the
// save inside its check on path. The save must show exactly one message, and that message must
// name the path.
TEST_F(ImportTest, TheLogOnAFullDiskIsReportedAndTheOldFileStays)
{
    TFLog *log = main->Windows().Find<TFLog>();
    ASSERT_NE(log, nullptr);
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QString("Line %1: 1366 - %2").arg(i).arg(QString(40, 'e'));
    log->SetLines(lines);
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    ExpectOldFileStays(path, [&] {
        shell.prompts.answerFile(path);
        ::Click(*log, "B_Speichern");
        ASSERT_EQ(shell.prompts.messages().size(), 1);
        EXPECT_TRUE(shell.prompts.messages()[0].contains(path));
    });
}

// A preset with 200 mappings is saved under ExpectOldFileStays. Save must return false and fill in
// error.
TEST(ImportPresetsTest, ASaveOnAFullDiskFailsAndKeepsThePresetsThatWereThere)
{
    QTemporaryDir dir;
    ImportPresets presets(dir.path());
    ImportPreset big;
    big.format = QStringLiteral("csv");
    for (int i = 0; i < 200; ++i)
        big.mapping.insert(QString("field_%1").arg(i), QString("column %1").arg(i));
    ExpectOldFileStays(presets.FilePath(), [&] {
        QString error;
        EXPECT_FALSE(presets.Save(QStringLiteral("big"), big, error));
        EXPECT_FALSE(error.isEmpty());
    });
}

} // namespace
