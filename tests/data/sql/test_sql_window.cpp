// The SQL window on the test server: running its text (a result in the data
// window, rows affected, the outcome of each statement, the retry after a
// failure), the skeleton buttons, loading and saving, word completion, and a
// dump with routines and triggers that loads as the command-line client
// loads it.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"
#include "core/LayerTexts.h"
#include "data/TFDaten.h"
#include "data/sql/SqlEditor.h"
#include "data/sql/TFSQL.h"
#include "dataset/DataSetModel.h"
#include "shell/TFArbeite.h"
#include "support/ServerEnv.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file never equals the
// expected content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SqlWindowTest : public MainWindowTest
{
protected:
    // Every test starts connected with kDbA selected; the ASSERTs end SetUp early when either
    // window is missing, so the tests may use sql and daten unchecked.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Connect();
        Click(kDbA);
        sql = main->Windows().Find<TFSQL>();
        daten = main->Windows().Find<TFDaten>();
        ASSERT_NE(sql, nullptr);
        ASSERT_NE(daten, nullptr);
    }

    // Runs the SQL command: the user types text and presses OK; the data
    // window, when it shows, is answered by dataWindow.
    void RunSql(const QString &text, std::function<int(QObject *)> dataWindow = {})
    {
        // The SQL window is the first modal form the command shows; returning 1 is what these
        // tests use as pressing OK.
        prompts.answerModal([this, text](QObject *form) {
            EXPECT_EQ(form, sql);
            sql->SetText(text);
            return 1;
        });
        // Queued after the SQL window's answer, in the order the two forms show; without
        // dataWindow no answer is queued for the data window.
        if (dataWindow)
            prompts.answerModal([this, dataWindow](QObject *form) {
                EXPECT_EQ(form, daten);
                return dataWindow(form);
            });
        main->Commands().Run(Form().M_SQL);
    }

    // The rows of the outcome list, columns joined by "|" (without the time).
    QStringList Outcomes()
    {
        // Only the first four columns are read, which leaves out the time; the fourth holds 1 for
        // the DROP IF EXISTS of a missing table and 0 for the others in the first test.
        QStringList rows;
        QTreeWidget *list = sql->findChild<QTreeWidget *>("L_Outcomes");
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join('|');
        }
        return rows;
    }

    QString Text(int id) { return main->GetText(id); }

    ScriptedPrompts &prompts = shell.prompts;
    TFSQL *sql = nullptr;
    TFDaten *daten = nullptr;
};

TEST_F(SqlWindowTest, TheLastResultShowsInTheDataWindowAndEachStatementInTheOutcomeList)
{
    // In the script, the semicolon inside the "--" comment does not split a statement and the
    // comment-only statement gets no outcome row, so six statements are numbered 1 to 6.
    bool shown = false;
    RunSql("DROP TABLE IF EXISTS nothing_here;\n"
           "CREATE TABLE s (id INT PRIMARY KEY, v VARCHAR(10)); -- a comment; not a statement\n"
           "/* only a comment */;\n"
           "INSERT INTO s VALUES (1, 'a'), (2, 'b'), (3, 'c');\n"
           "SELECT * FROM s;\n"
           "UPDATE s SET v = 'x' WHERE id >= 2;\n"
           "SELECT v FROM s ORDER BY id",
           // the data window shows the last result
           [&](QObject *) {
               shown = true;
               TMySQLDataset &q = main->Q_2();
               EXPECT_EQ(q.FieldCount(), 1);
               QStringList values;
               for (q.First(); !q.Eof(); q.Next())
                   values << q.Fields(0)->AsString();
               EXPECT_EQ(values, QStringList({"a", "x", "x"}));
               // Text 9024 with its "%s" removed and trimmed is what the title must equal.
               EXPECT_EQ(daten->windowTitle(), Text(9024).remove("%s").trimmed());
               return 1;
           });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
    // Q_2 is closed again once the data window has been answered.
    EXPECT_FALSE(main->Q_2().Active());
    // Trace: statements that change data report their affected rows through text 9164 (0, 0, 3,
    // 2), the SELECT that is not last gets text 9166, and only the last one, whose result shows,
    // gets text 9165 with its 3 rows.
    EXPECT_EQ(
        Outcomes(),
        QStringList({
            "1|DROP TABLE IF EXISTS nothing_here;|" + Text(9164).replace("%s", "0") + "|1",
            "2|CREATE TABLE s (id INT PRIMARY KEY, v VARCHAR(10));|" + Text(9164).replace("%s", "0") + "|0",
            "3|INSERT INTO s VALUES (1, 'a'), (2, 'b'), (3, 'c');|" + Text(9164).replace("%s", "3") + "|0",
            "4|SELECT * FROM s;|" + Text(9166) + "|0",
            "5|UPDATE s SET v = 'x' WHERE id >= 2;|" + Text(9164).replace("%s", "2") + "|0",
            "6|SELECT v FROM s ORDER BY id|" + Text(9165).replace("%s", "3") + "|0",
        }));
    // The newest monitor line comes first, so the last statement leads.
    const QStringList monitor = MonitorLines();
    EXPECT_EQ(monitor.first(), "> SELECT v FROM s ORDER BY id");
    EXPECT_TRUE(monitor.contains("> UPDATE s SET v = 'x' WHERE id >= 2;"));
}

TEST_F(SqlWindowTest, AStatementWithoutRowsAsksBeforeTheDataWindowShows)
{
    // Both answers to text 9123 are tried; only Yes shows the data window, and either way Q_2 ends
    // closed with a local result type.
    for (const Prompts::Button answer : {Prompts::Button::No, Prompts::Button::Yes}) {
        SCOPED_TRACE(answer == Prompts::Button::Yes ? "yes" : "no");
        prompts.clear();
        prompts.answerMessage(answer);
        bool shown = false;
        const auto dataWindow = [&](QObject *) {
            shown = true;
            return 1;
        };
        RunSql("UPDATE t1 SET grp = 7 WHERE id > 0",
               answer == Prompts::Button::Yes ? std::function<int(QObject *)>(dataWindow) : nullptr);
        EXPECT_EQ(prompts.messages(), QStringList{Text(9123)});
        EXPECT_EQ(shown, answer == Prompts::Button::Yes);
        EXPECT_FALSE(main->Q_2().Active());
        EXPECT_EQ(main->Q_2().ResultType(), rtLocal);
    }
}

TEST_F(SqlWindowTest, AFailureIsReportedAndTheWindowOpensAgainWithTheSameText)
{
    // Only the second statement fails, so the first runs and the third is not sent.
    const QString failing = "SELECT 1;\nSELEKT 2;\nSELECT 3;";
    prompts.answerModal([&](QObject *) {
        sql->SetText(failing);
        return 1;
    });
    // The SQL window shows a second time after the failure, still holding the failing text; its
    // outcomes list the failed statement with error 1064 and a last row without a number, text
    // 9168 formatted with "2" and "3".
    prompts.answerModal([&](QObject *form) {
        EXPECT_EQ(form, sql);
        EXPECT_EQ(sql->Text(), failing);
        const QStringList outcomes = Outcomes();
        EXPECT_EQ(outcomes.size(), 3);
        if (outcomes.size() == 3) {
            EXPECT_TRUE(outcomes[1].startsWith("2|SELEKT 2;|1064 - ")) << outcomes[1].toStdString();
            EXPECT_EQ(outcomes[2], "|" + LayerTexts::Format(Text(9168), {"2", "3"}) + "||");
        }
        // A text that runs is given so that this second pass ends with the data window instead of
        // another retry.
        sql->SetText("SELECT 3 AS x");
        return 1;
    });
    bool shown = false;
    prompts.answerModal([&](QObject *form) {
        EXPECT_EQ(form, daten);
        shown = main->Q_2().FieldCount() == 1 && main->Q_2().Fields(0)->AsString() == "3";
        return 1;
    });
    main->Commands().Run(Form().M_SQL);
    EXPECT_TRUE(shown);
    const QStringList messages = prompts.messages();
    ASSERT_EQ(messages.size(), 1);
    // The one message joins text 9114 and the server's error with " / ".
    EXPECT_TRUE(messages[0].startsWith(Text(9114) + " / 1064 - ")) << messages[0].toStdString();
    EXPECT_FALSE(main->Q_2().Active());
}

TEST_F(SqlWindowTest, SkeletonButtonsAppendTheirLines)
{
    const struct
    {
        const char *button;
        QString expected;
    } cases[] = {
        {"SpeedButton1", "x\nDELETE FROM <>\nWHERE <>\n"},
        {"SpeedButton2", "x\nSELECT <>\nFROM <>\nWHERE <>\nORDER BY <>\nGROUP BY <>\n"},
        {"SpeedButton3", "x\nUPDATE <>\nSET <>=<>\nWHERE <>\n"},
        {"SpeedButton4", "x\nINSERT INTO <>\n(<>)\nVALUES (<>)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        sql->SetText("x");
        ::Click(*sql, c.button);
        EXPECT_EQ(sql->Text(), c.expected);
        ::Click(*sql, c.button); // twice: the lines twice
        EXPECT_EQ(sql->Text(), c.expected + c.expected.mid(2));
    }
    // The query builder's button is enabled on this connection.
    EXPECT_TRUE(sql->findChild<QPushButton *>("B_Builder1")->isEnabled()); // the query builder's
}

TEST_F(SqlWindowTest, LoadAndSaveKeepTheTextByteForByte)
{
    QTemporaryDir dir;
    // Non-ASCII letters, CR LF, a tab and trailing blanks would all show a change made in saving
    // or loading.
    const QString text = "SELECT 'Grüße; 日本'  \r\n\t-- trailing blanks stay  \nSELECT 2;";
    sql->SetText(text);
    // The file name lacks an extension, so the saved file is expected under "script.sql".
    prompts.answerFile(dir.filePath("script")); // without extension: ".sql" added
    ::Click(*sql, "B_Speichern");
    EXPECT_EQ(readFile(dir.filePath("script.sql")), text.toUtf8());

    sql->SetText("something else");
    prompts.answerFile(dir.filePath("script.sql"));
    ::Click(*sql, "B_Laden");
    EXPECT_EQ(sql->Text(), text);

    // A file that is not UTF-8 (Windows-1252 text, raw bytes) is kept byte
    // for byte: its bytes are what the editor holds, sends and saves.
    const QByteArray raw("SELECT 'Gr\xC3\xBC\xC3\x9F"
                         "e', '\xE4\x80\xFF';");
    QFile old(dir.filePath("old.sql"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(raw);
    old.close();
    prompts.answerFile(old.fileName());
    ::Click(*sql, "B_Laden");
    // Compared as the editor's UTF-8 bytes, since these bytes have no exact QString form.
    EXPECT_EQ(QByteArray(sql->TextUtf8().data(), qsizetype(sql->TextUtf8().size())), raw);
    // The leading bytes are valid UTF-8 and show as letters; only the bytes after them are not.
    EXPECT_TRUE(sql->Text().startsWith(QString::fromUtf8("SELECT 'Grüße', '"))); // UTF-8 shows as text
    prompts.answerFile(dir.filePath("again.sql"));
    ::Click(*sql, "B_Speichern");
    EXPECT_EQ(readFile(dir.filePath("again.sql")), raw);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();

    // Loading a missing file reports text 9109 and leaves the editor's bytes as they were.
    prompts.answerFile(dir.filePath("missing.sql"));
    ::Click(*sql, "B_Laden");
    EXPECT_EQ(prompts.messages(), QStringList({Text(9109)}));
    EXPECT_EQ(QByteArray(sql->TextUtf8().data(), qsizetype(sql->TextUtf8().size())), raw);
}

TEST_F(SqlWindowTest, CompletionOffersWordsTablesAndColumnsOfTheCurrentDatabase)
{
    SqlCompletion &c = sql->Completion();
    // Keywords come in capitals and names as stored, sorted without regard to case, so "grp"
    // follows "GROUP_CONCAT" because "gro" sorts before "grp".
    EXPECT_EQ(c.Candidates("gr"), QStringList({"GRANT", "GREATEST", "GROUP", "GROUP_CONCAT", "grp"}));
    EXPECT_EQ(c.Candidates("T").filter(QRegularExpression("^t\\d")), QStringList({"t1", "t2"}));
    // An empty prefix offers nothing rather than every word.
    EXPECT_TRUE(c.Candidates("").isEmpty());
    // Read once per database, again after the tree was rebuilt.
    execOrFail(other, {"CREATE TABLE " + kDbA + ".tnew (zzcolumn INT)"});
    // A table created after the first read is not offered: names are read once per database.
    EXPECT_FALSE(c.Candidates("zz").contains("zzcolumn"));
    // Rebuilding the tree makes the completion read the names again, so zzcolumn is offered.
    main->BaueListe();
    EXPECT_EQ(c.Candidates("zz"), QStringList{"zzcolumn"});
    Click(kDbB);
    // With kDbB current, its table b1 comes first because "b1" sorts before "be".
    EXPECT_EQ(c.Candidates("b"),
              QStringList({"b1", "BEFORE", "BEGIN", "BENCHMARK", "BETWEEN", "BIGINT", "BIN", "BINARY", "BIT",
                           "BIT_AND", "BIT_COUNT", "BIT_LENGTH", "BIT_OR", "BIT_XOR", "BLOB", "BOTH", "BY"}));

    // The list shows for the word before the cursor.
    sql->SetText("select na");
    // Column 9 is the end of "select na", so the word before the cursor is "na".
    sql->findChild<QsciScintilla *>("M_SQL")->setCursorPosition(0, 9);
    EXPECT_EQ(c.WordStart(), "na");
    c.ShowList();
    EXPECT_TRUE(sql->findChild<QsciScintilla *>("M_SQL")->isListActive());
}

// mariadb-dump writes routines and triggers between DELIMITER lines; the
// SQL window runs such a dump as the command-line client does.
TEST_F(SqlWindowTest, ADumpWithRoutinesAndTriggersLoadsAsWithTheCommandLineClient)
{
    extraDatabases << "qzsql_source"
                   << "qzsql_client";
    // The source mixes semicolons, comment markers and quotes inside string and blob values, a
    // procedure whose comment holds a semicolon, a function with CR LF and inline comments, and a
    // trigger, each of which a plain split at semicolons would break.
    execOrFail(
        other,
        {"DROP DATABASE IF EXISTS qzsql_source", "DROP DATABASE IF EXISTS qzsql_client",
         "CREATE DATABASE qzsql_source", "CREATE DATABASE qzsql_client", "USE qzsql_source",
         "CREATE TABLE n (id INT PRIMARY KEY, txt TEXT, raw BLOB)",
         "INSERT INTO n VALUES (1, 'a;b -- c', 0x00413B0A0D5C27), (2, 'x''y /* z */', NULL), (3, NULL, '')",
         "CREATE PROCEDURE p_n(IN k INT) BEGIN\n  DECLARE c INT;\n"
         "  SELECT COUNT(*) INTO c FROM n WHERE id > k; -- count;\n  SELECT c, 'a;b';\nEND",
         "CREATE FUNCTION f_n(x INT) RETURNS INT DETERMINISTIC BEGIN\n\t/* one more */ RETURN x/**/+ "
         "1;\r\nEND",
         "CREATE TRIGGER t_n BEFORE INSERT ON n FOR EACH ROW BEGIN SET NEW.txt = CONCAT(NEW.txt, ';'); END"});

    ServerEnv env;
    QString why;
    ASSERT_TRUE(ReadServerEnv(env, &why)) << why.toStdString();
    // The password goes through MYSQL_PWD, not the command line, and --no-defaults keeps local
    // option files out; the call waits without a time limit and returns standard output.
    const auto run = [&](const QString &program, const QStringList &arguments, const QByteArray &input) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("MYSQL_PWD", env.password);
        p.setProcessEnvironment(e);
        p.start(program, QStringList{"--no-defaults", "-h", env.host, "-P", QString::number(env.port), "-u",
                                     env.user} +
                             arguments);
        EXPECT_TRUE(p.waitForStarted()) << program.toStdString();
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(-1);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    };
    const QByteArray dump = run("mariadb-dump", {"--routines", "--triggers", "qzsql_source"}, {});
    // Without a DELIMITER ;; section the test would not cover delimiter handling, so it stops
    // there.
    ASSERT_TRUE(dump.contains("\nDELIMITER ;;\n")) << dump.toStdString();
    // The command-line client's copy in qzsql_client is the reference the window's copy is
    // compared with.
    run("mariadb", {"qzsql_client"}, dump);

    QTemporaryDir dir;
    const QString path = dir.filePath("dump.sql");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump);
    }
    // The dump names no database, so selecting kDbB is where the window's statements land.
    Click(kDbB);
    // The file is loaded through B_Laden while the SQL window is shown, and returning 1 then runs
    // it.
    prompts.answerModal([&](QObject *) {
        prompts.answerFile(path);
        ::Click(*sql, "B_Laden");
        return 1;
    });
    // The dump's last statement returns no rows, so text 9123 is asked; No skips the data window.
    prompts.answerMessage(Prompts::Button::No); // the last statement returns no rows
    main->Commands().Run(Form().M_SQL);
    EXPECT_EQ(prompts.messages(), QStringList{Text(9123)});

    const QStringList compared = {
        // Bodies as the client stores them: line breaks and blanks kept,
        // comments dropped.
        "SELECT ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION, "
        "PARAMETER_STYLE, IS_DETERMINISTIC, SQL_MODE "
        "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' ORDER BY ROUTINE_NAME",
        "SELECT TRIGGER_NAME, EVENT_MANIPULATION, ACTION_TIMING, "
        "ACTION_STATEMENT, SQL_MODE "
        "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' ORDER BY TRIGGER_NAME",
        "SELECT id, HEX(txt), HEX(raw) FROM %1.n ORDER BY id",
        "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
        "'%1' AND TABLE_NAME = 'n' ORDER BY ORDINAL_POSITION",
    };
    // Each query runs on both copies with the database name filled into %1; a non-empty client
    // result keeps an empty comparison from passing.
    for (const QString &q : compared) {
        SCOPED_TRACE(q.toStdString());
        const QStringList client = allRows(other, q.arg("qzsql_client"));
        EXPECT_FALSE(client.isEmpty());
        EXPECT_EQ(allRows(other, q.arg(kDbB)), client);
    }
    // Every statement of the dump ran; none failed.
    for (const QString &row : Outcomes())
        EXPECT_FALSE(row.contains(" - ")) << row.toStdString();
}

// A dump that holds raw bytes of binary values inside its string literals
// (so it is no valid UTF-8), names and values with umlauts and emoji, a
// routine, a trigger, a view and an event arrives through the window as it
// arrives through the command-line client: every table, every byte, every
// object the same.
TEST_F(SqlWindowTest, ADumpWithRawBytesArrivesByteForByteAsThroughTheClient)
{
    const QString source = "qzsql_bytes_source", client = "qzsql_bytes_client", window = "qzsql_bytes_window";
    extraDatabases << source << client << window;
    // The source holds binary values with quote, backslash, 0xFF, CR LF and 0x1A bytes, a latin1
    // column, umlaut and emoji names and values, a view, a procedure, a trigger and a disabled
    // event.
    execOrFail(
        other,
        {"DROP DATABASE IF EXISTS " + source, "DROP DATABASE IF EXISTS " + client,
         "DROP DATABASE IF EXISTS " + window, "CREATE DATABASE " + source + " CHARACTER SET utf8mb4",
         "CREATE DATABASE " + client + " CHARACTER SET utf8mb4",
         "CREATE DATABASE " + window + " CHARACTER SET utf8mb4", "USE " + source,
         QString::fromUtf8("CREATE TABLE `Grüße` (id INT PRIMARY KEY, `Straße` VARCHAR(40), bn BINARY(4), "
                           "vb VARBINARY(8), bl BLOB, bi BIT(8), l1 TEXT CHARACTER SET latin1)"),
         QString::fromUtf8("INSERT INTO `Grüße` VALUES "
                           "(1, 'Grüße 😀 Cäcilie', x'00275CFF', x'FF5C2700', x'00FF275C0D0A1A', b'11111111', "
                           "'Grüße'), "
                           "(2, 'a''b\\\\c', x'FFFFFFFF', x'', x'FF', b'00000000', NULL), "
                           "(3, NULL, x'27272727', x'5C', x'00', b'00100111', 'ß')"),
         QString::fromUtf8("CREATE TABLE `Kunde_ü` (k INT PRIMARY KEY, n VARCHAR(20))"),
         QString::fromUtf8("INSERT INTO `Kunde_ü` VALUES (1, 'Zoë'), (2, '🙂')"),
         QString::fromUtf8("CREATE VIEW `Sicht_ä` AS SELECT id, `Straße` FROM `Grüße` WHERE bi <> 0"),
         QString::fromUtf8("CREATE PROCEDURE `prüfe`(IN x INT) BEGIN\n  SELECT COUNT(*) FROM `Grüße` "
                           "WHERE id > x; -- zählen;\n  SELECT 'ä;😀';\nEND"),
         QString::fromUtf8("CREATE TRIGGER `tr_ü` BEFORE INSERT ON `Kunde_ü` FOR EACH ROW "
                           "SET NEW.n = CONCAT(NEW.n, ';ä')"),
         QString::fromUtf8("CREATE EVENT `ev_ö` ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE "
                           "DO DELETE FROM `Kunde_ü` WHERE k < 0")});

    ServerEnv env;
    QString why;
    ASSERT_TRUE(ReadServerEnv(env, &why)) << why.toStdString();
    const auto run = [&](const QString &program, const QStringList &arguments, const QByteArray &input) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("MYSQL_PWD", env.password);
        p.setProcessEnvironment(e);
        p.start(program, QStringList{"--no-defaults", "-h", env.host, "-P", QString::number(env.port), "-u",
                                     env.user} +
                             arguments);
        EXPECT_TRUE(p.waitForStarted()) << program.toStdString();
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(-1);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    };
    const QByteArray dump = run("mariadb-dump", {"--routines", "--triggers", "--events", source}, {});
    // Decoding as UTF-8 and encoding back changes the bytes only when they are not valid UTF-8,
    // which is the case this test needs.
    ASSERT_NE(QString::fromUtf8(dump).toUtf8(), dump) << "the dump holds raw bytes";
    ASSERT_TRUE(dump.contains("\xFF")) << dump.toStdString();
    run("mariadb", {client}, dump);

    QTemporaryDir dir;
    const QString path = dir.filePath("dump.sql");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump);
    }
    // The tree is rebuilt so that it lists the databases just created and window can be clicked.
    main->BaueListe();
    Click(window);
    prompts.answerModal([&](QObject *) {
        prompts.answerFile(path);
        ::Click(*sql, "B_Laden");
        // The editor holds the file; its UTF-8 shows as text. mariadb-dump
        // writes the rows of an INSERT on a line each or on the INSERT's own
        // line, depending on its version. (The text holds escaped raw bytes,
        // no valid UTF-16, which QRegularExpression does not match.)
        EXPECT_EQ(QByteArray(sql->TextUtf8().data(), qsizetype(sql->TextUtf8().size())), dump);
        const QString text = sql->Text();
        const QString insert = QString::fromUtf8("INSERT INTO `Grüße` VALUES");
        // After the INSERT, whitespace is skipped so both dump layouts lead to the first row,
        // which must show as text.
        const qsizetype at = text.indexOf(insert);
        EXPECT_GE(at, 0);
        qsizetype row = at < 0 ? text.size() : at + insert.size();
        while (row < text.size() && text.at(row).isSpace())
            ++row;
        EXPECT_TRUE(QStringView(text).mid(row).startsWith(QString::fromUtf8("(1,'Grüße 😀 Cäcilie'")));
        return 1;
    });
    prompts.answerMessage(Prompts::Button::No); // the last statement returns no rows
    main->Commands().Run(Form().M_SQL);
    EXPECT_EQ(prompts.messages(), QStringList{Text(9123)});
    for (const QString &row : Outcomes())
        EXPECT_FALSE(row.contains(" - ")) << row.toStdString();

    // SHOW FULL TABLES gives name|type rows: two base tables and the view.
    const QStringList tables = allRows(other, "SHOW FULL TABLES FROM " + client);
    EXPECT_EQ(tables.size(), 3);
    EXPECT_EQ(allRows(other, "SHOW FULL TABLES FROM " + window), tables);
    // Only base tables have a checksum; the view is compared through information_schema below.
    for (const QString &row : tables) {
        if (row.section('|', 1) != "BASE TABLE")
            continue;
        const QString table = "`" + row.section('|', 0, 0) + "`";
        SCOPED_TRACE(table.toStdString());
        const auto checksum = [&](const QString &db) {
            return allRows(other, "CHECKSUM TABLE " + db + "." + table).value(0).section('|', 1);
        };
        EXPECT_FALSE(checksum(client).isEmpty());
        // Equal checksums with the client's copy show every byte of every row arrived.
        EXPECT_EQ(checksum(window), checksum(client));
    }
    // The window's copy is also compared column by column in hex with the source itself.
    EXPECT_EQ(
        allRows(other, QString::fromUtf8("SELECT id, HEX(`Straße`), HEX(bn), HEX(vb), HEX(bl), HEX(bi), "
                                         "HEX(l1) FROM ") +
                           window + QString::fromUtf8(".`Grüße` ORDER BY id")),
        allRows(other, QString::fromUtf8("SELECT id, HEX(`Straße`), HEX(bn), HEX(vb), HEX(bl), HEX(bi), "
                                         "HEX(l1) FROM ") +
                           source + QString::fromUtf8(".`Grüße` ORDER BY id")));

    const QStringList compared = {
        "SELECT ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION, IS_DETERMINISTIC, SQL_MODE, DEFINER, "
        "CHARACTER_SET_CLIENT, COLLATION_CONNECTION "
        "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' ORDER BY ROUTINE_NAME",
        "SELECT TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, ACTION_TIMING, ACTION_STATEMENT, "
        "SQL_MODE, "
        "DEFINER, CHARACTER_SET_CLIENT "
        "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' ORDER BY TRIGGER_NAME",
        "SELECT TABLE_NAME, REPLACE(VIEW_DEFINITION, '`%1`', '`db`'), CHECK_OPTION, DEFINER, SECURITY_TYPE "
        "FROM information_schema.VIEWS WHERE TABLE_SCHEMA = '%1' ORDER BY TABLE_NAME",
        "SELECT EVENT_NAME, EVENT_DEFINITION, INTERVAL_VALUE, INTERVAL_FIELD, STARTS, STATUS, DEFINER "
        "FROM information_schema.EVENTS WHERE EVENT_SCHEMA = '%1' ORDER BY EVENT_NAME",
        "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, CHARACTER_SET_NAME FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA = '%1' ORDER BY TABLE_NAME, ORDINAL_POSITION",
    };
    for (const QString &q : compared) {
        SCOPED_TRACE(q.toStdString());
        const QStringList byClient = allRows(other, q.arg(client));
        EXPECT_FALSE(byClient.isEmpty());
        EXPECT_EQ(allRows(other, q.arg(window)), byClient);
    }
    // The umlaut in the routine name survived the trip through the window.
    EXPECT_TRUE(
        allRows(other, "SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '" +
                           window + "'")
            .contains(QString::fromUtf8("prüfe")));
}

} // namespace

// Cancel on the working window stops a running script: the statement that
// runs is stopped on the server, nothing after it is sent, and the
// connection serves the next script.
TEST_F(SqlWindowTest, CancelStopsAScriptAndTheConnectionStaysUsable)
{
    TFArbeite *working = main->Working();
    ASSERT_NE(working, nullptr);
    QTimer user;
    bool pressed = false;
    // Polled every 20 ms from the event loop, Cancel is clicked once, as soon as the working
    // window shows it.
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *cancel = working->findChild<QPushButton *>(QStringLiteral("B_Abbrechen"));
        if (!pressed && working->isVisible() && cancel && cancel->isVisible()) {
            pressed = true;
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    user.start(20);
    // Ten INSERTs each followed by a half-second SLEEP give 22 statements in all and time to press
    // Cancel mid-script.
    QString script = "CREATE TABLE c (n INT);\n";
    for (int i = 1; i <= 10; ++i)
        script += QString("INSERT INTO c VALUES (%1);\nSELECT SLEEP(0.5);\n").arg(i);
    script += "SELECT * FROM c";
    RunSql(script);
    user.stop();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
    const QStringList outcomes = Outcomes();
    // The cancelled statement, then the note of the statements not sent.
    ASSERT_GE(outcomes.size(), 3);
    // Fewer than 22 rows shows that statements after the cancelled one were not run.
    EXPECT_LT(outcomes.size(), 22);
    // The next-to-last row's outcome is text 9167; the last has no statement number, the note of
    // what was not sent.
    EXPECT_EQ(outcomes[outcomes.size() - 2].section('|', 2, 2), Text(9167));
    EXPECT_TRUE(outcomes.last().startsWith("|")) << outcomes.last().toStdString();
    // At least one and fewer than ten INSERTs ran before the cancel.
    const int inserted = queryValue(other, "SELECT COUNT(*) FROM " + kDbA + ".c").toInt();
    EXPECT_GE(inserted, 1);
    EXPECT_LT(inserted, 10);

    bool shown = false;
    // Run on the same connection, the count must equal what was inserted, so nothing of the
    // cancelled script was pending.
    RunSql("SELECT COUNT(*) FROM c", [&](QObject *) {
        shown = true;
        EXPECT_EQ(main->Q_2().Fields(0)->AsInteger(), inserted);
        return 1;
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
}

// A CALL of a procedure with two SELECTs: the data window shows the last
// result, the outcome list counts the other, and every window works after
// it on the same connection.
TEST_F(SqlWindowTest, ACallWithTwoResultsShowsTheLastAndLeavesTheConnectionUsable)
{
    execOrFail(other, {"CREATE PROCEDURE " + kDbA + ".two() BEGIN SELECT 1 AS a; SELECT 'second' AS b; END"});
    QStringList shown;
    // Each CALL yields two results; only the second result of the last CALL reaches the data
    // window.
    RunSql("CALL two();\nCALL two()", [&](QObject *) {
        const DataSetModel &model = daten->Model();
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.index(row, 0).data().toString();
        return 1;
    });
    EXPECT_EQ(shown, QStringList{"second"});
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
    // Each outcome gets text 9318 with 1 for the one further result it also returned.
    const QString more = "; " + Text(9318).replace("%s", "1");
    EXPECT_EQ(Outcomes(), QStringList({"1|CALL two();|" + Text(9166) + more + "|0",
                                       "2|CALL two()|" + Text(9165).replace("%s", "1") + more + "|0"}));

    // The tree (F5), the structure grid and the data window go on working.
    Form().M_Aktualisieren->trigger();
    // After the CALLs the tree refresh and selecting t1 must still activate Q_1.
    Click(kDbA, "t1");
    EXPECT_TRUE(main->Q_1().Active());
    QStringList columns;
    prompts.answerModal([&](QObject *) {
        for (int i = 0; i < main->Q_2().FieldCount(); ++i)
            columns << main->Q_2().Fields(i)->FieldName();
        return 1;
    });
    // M_Inhalt shows t1 in the data window; its columns prove Q_2 was reopened on the same
    // connection.
    main->Commands().Run(Form().M_Inhalt);
    EXPECT_EQ(columns, QStringList({"id", "name", "grp", "note"}));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
}
