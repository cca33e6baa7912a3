// The structure export: the server's CREATE texts of a table or a database
// as a script file that the server's own command-line client can run.
#include "mainwindow/MainWindowFixture.h"

#include "core/LayerTexts.h"
#include "data/TFDaten.h"
#include "dataset/DataSetModel.h"
#include "schema/export/StructureScript.h"
#include "shell/TFArbeite.h"
#include "shell/WindowRegistry.h"
#include "support/ServerEnv.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Returns an empty byte array when the file cannot be opened, so a missing export does not stop
// the test here; it fails the comparison that follows instead.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each reference pair names the referring table first and the referred one second. In "child
// before parent", a refers to z, so a waits until z is placed, giving b, z, a; tables nothing
// waits on keep the server's order.
TEST(StructureScriptOrder, ReferencedTablesComeFirst)
{
    using Refs = QList<QPair<QString, QString>>;
    const struct
    {
        const char *name;
        QStringList tables;
        // Pairs outside the given tables (a to x) and pairs of a table with itself are expected to
        // change nothing.
        Refs references;
        QStringList expected;
    } cases[] = {
        {"no keys keep the server's order", {"a", "b", "c"}, {}, {"a", "b", "c"}},
        {"child before parent", {"a", "b", "z"}, {{"a", "z"}}, {"b", "z", "a"}},
        {"chain", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}}, {"c", "b", "a"}},
        {"self and outside references ignored", {"a", "b"}, {{"a", "a"}, {"a", "x"}}, {"a", "b"}},
        {"a cycle: the rest first, then the server's order",
         {"a", "b", "c"},
         {{"a", "b"}, {"b", "a"}},
         {"c", "a", "b"}},
    };
    for (const auto &c : cases) {
        // Names the case in every failure message of this iteration.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StructureScript::InCreationOrder(c.tables, c.references), c.expected);
    }
}

// Every file starts by naming its character set.
const QByteArray kNames = "/*!40101 SET NAMES utf8 */;\r\n/*!50503 SET NAMES utf8mb4 */;\r\n";

// Each statement ends in ";\r\n", while line breaks inside a statement stay "\n". When the entry's
// second field is true, a USE with the given quoted name follows the first statement.
TEST(StructureScriptFile, StatementsEndedAndDatabaseUsed)
{
    StructureScript::Entries db{
        "a b", true, {"CREATE DATABASE `a b`", "CREATE TABLE `t` (\n  `x` int(11)\n)"}, {}, {}};
    EXPECT_EQ(
        StructureScript::FileText(db, "`a b`"),
        QByteArray(kNames +
                   "CREATE DATABASE `a b`;\r\nUSE `a b`;\r\nCREATE TABLE `t` (\n  `x` int(11)\n);\r\n"));
    // With the second field false no USE is written, although a name is still passed; the table's
    // non-ASCII name is expected as UTF-8 bytes.
    StructureScript::Entries table{"d", false, {QString::fromUtf8("CREATE TABLE `tä` (`x` int)")}, {}, {}};
    EXPECT_EQ(StructureScript::FileText(table, "d"),
              QByteArray(kNames + "CREATE TABLE `t\xc3\xa4` (`x` int);\r\n"));
}

// kSrc holds a blank, so every statement that names it has to quote it with backticks, as the
// expected "USE `qzse src`" lines show.
class StructureExportTest : public MainWindowTest
{
protected:
    static inline const QString kSrc = QStringLiteral("qzse src");
    static inline const QString kDst = QStringLiteral("qzse_dst");

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A fatal failure in the base setup leaves the window unusable, so nothing more is set up.
        if (HasFatalFailure())
            return;
        extraDatabases << kSrc << kDst;
        ASSERT_TRUE(dir.isValid());
    }

    // Looks the menu item up by its object name and runs it through the command list; callers
    // assert the result where the command must run.
    bool Run(const char *item) { return main->Commands().Run(main->MenuItem(QLatin1String(item))); }

    // The export's own dialog: the choice as given, then OK.
    void Choose(const StructureScript::Options &o)
    {
        // The callback answers the next modal form; returning 1 confirms it, the same answer
        // AcceptDialog gives.
        shell.prompts.answerModal([o](QObject *form) {
            EXPECT_EQ(form->objectName(), "TFStructureExport");
            Child<QRadioButton>(*form, o.withData ? "RB_StructureAndData" : "RB_Structure")->setChecked(true);
            const std::pair<const char *, bool> boxes[] = {{"CB_DatabaseName", o.databaseName},
                                                           {"CB_Routines", o.routines},
                                                           {"CB_Triggers", o.triggers},
                                                           {"CB_Events", o.events}};
            for (const auto &[name, on] : boxes) {
                auto *box = Child<QCheckBox>(*form, name);
                // A disabled box keeps its state, so an option the form does not offer for this
                // export is not forced on.
                if (box->isEnabled())
                    box->setChecked(on);
            }
            return 1;
        });
    }
    // The dialog confirmed as it shows.
    void AcceptDialog()
    {
        shell.prompts.answerModal([](QObject *) { return 1; });
    }
    QString CreateDatabaseText(const QString &db)
    {
        // value(0) gives an empty string when no row comes back. Everything from the second column
        // on is kept, not just that one column.
        return allRows(other, "SHOW CREATE DATABASE `" + db + "`").value(0).section('|', 1);
    }
    // False both when there is no working window at all and when it exists but is hidden.
    bool WorkingShown() { return main->Working() && main->Working()->isVisible(); }
    // object must come already quoted; db is quoted here. Only the second column, the CREATE text,
    // is returned, and it is empty when the object does not exist.
    QString CreateText(const QString &db, const QString &object)
    {
        const QStringList row = allRows(other, "SHOW CREATE TABLE `" + db + "`." + object);
        return row.isEmpty() ? QString() : row.first().section('|', 1, 1);
    }

    // Runs the script with the server's command-line client; its error text
    // when it failed.
    QString RunWithClient(const QByteArray &script, const QString &database = {})
    {
        // Returns an empty string on success, otherwise the reason: the server settings could not
        // be read, the client did not start, or the client's error output.
        ServerEnv env;
        QString why;
        if (!ReadServerEnv(env, &why))
            return why;
        QProcess client;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // The password goes to the client through its environment rather than on its command line.
        e.insert("MYSQL_PWD", env.password);
        client.setProcessEnvironment(e);
        // latin1, as a client in a C locale reads: the file sets its own character set.
        QStringList args{"--no-defaults",
                         "--default-character-set=latin1",
                         "-h",
                         env.host,
                         "-P",
                         QString::number(env.port),
                         "-u",
                         env.user};
        // Given as the last argument, the database becomes the client's default, so a script
        // without USE creates its objects there.
        if (!database.isEmpty())
            args << database;
        client.start("mariadb", args);
        if (!client.waitForStarted())
            return "mariadb did not start";
        client.write(script);
        // Closing stdin ends the client's input after the last statement; without it, the
        // unbounded wait below would not return.
        client.closeWriteChannel();
        client.waitForFinished(-1);
        // A crash and a nonzero exit code both count as a failure.
        if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
            return QString::fromUtf8(client.readAllStandardError());
        return QString();
    }

    // Holds every exported file; it is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(StructureExportTest, TableExportWritesTheServersTextAsOneStatement)
{
    Connect();
    Click(kDbA, "my table");
    // The file is read back at path + ".sql".
    const QString path = dir.filePath("table"); // without extension: ".sql" added
    AcceptDialog();
    shell.prompts.answerFile(path);
    ASSERT_TRUE(Run("M_TabStruktExport"));
    // The monitor shows the statement as it was sent, with the table name quoted because of its
    // blank.
    EXPECT_TRUE(MonitorLines().contains("> SHOW CREATE TABLE qzmw_a.`my table`"));
    // A table export is the character-set header plus the server's CREATE text and one terminator,
    // with no database lines.
    EXPECT_EQ(readFile(path + ".sql"), kNames + (CreateText(kDbA, "`my table`") + ";\r\n").toUtf8());
    EXPECT_FALSE(WorkingShown());

    // Cancel writes nothing, in the export's dialog or in the file dialog.
    ASSERT_TRUE(Run("M_TabStruktExport"));
    // The run before had no answer queued for the export's dialog; this one confirms that dialog
    // but queues no file name, so the file dialog is the one cancelled.
    AcceptDialog();
    ASSERT_TRUE(Run("M_TabStruktExport"));
    // Only the file of the first export exists, so neither cancelled run wrote anything, not even
    // a hidden file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"table.sql"});
}

TEST_F(StructureExportTest, DatabaseScriptRebuildsEveryTableAndView)
{
    // The quoted source database with its trailing dot, for qualified names.
    const QString s = "`" + kSrc + "`.";
    // Names the script must quote; the child sorts before the table its key
    // refers to, the view after everything.
    const QStringList objects{"`a child`", "`b``q`", "`order`", "`täble`", "`z parent`", "`v view`"};
    // Sorted by name, `a child` comes before `z parent`, the table its key refers to, so only the
    // key can move the parent first. The comment 'a;b' puts a semicolon inside a string of a
    // CREATE text, and `b``q` is a table whose name holds one backtick.
    execOrFail(other,
               {"CREATE DATABASE `" + kSrc + "`",
                "CREATE TABLE " + s + "`z parent` (id INT PRIMARY KEY, code VARCHAR(5) UNIQUE) ENGINE=InnoDB",
                "CREATE TABLE " + s +
                    "`a child` (id INT AUTO_INCREMENT PRIMARY KEY, parent INT, note TEXT COMMENT 'a;b', "
                    "KEY p (parent), CONSTRAINT fk_parent FOREIGN KEY (parent) REFERENCES `z parent` (id) "
                    "ON DELETE CASCADE) ENGINE=InnoDB",
                "CREATE TABLE " + s + "`b``q` (x INT DEFAULT 3, y CHAR(2) NOT NULL DEFAULT 'a''')",
                "CREATE TABLE " + s + "`order` (`select` INT, `from` DATE, KEY `where` (`select`, `from`))",
                "CREATE TABLE " + s + "`täble` (`größe` DECIMAL(8,2), t VARCHAR(10) CHARACTER SET latin1)",
                "CREATE VIEW " + s + "`v view` AS SELECT c.id, p.code FROM " + s + "`a child` c JOIN " + s +
                    "`z parent` p ON p.id = c.parent"});
    Connect();
    Click(kSrc);
    const QString path = dir.filePath("db.sql");
    AcceptDialog();
    shell.prompts.answerFile(path);
    ASSERT_TRUE(Run("M_ExportDBStrukt"));
    EXPECT_FALSE(WorkingShown());
    // The table name with a backtick is sent with that backtick doubled.
    EXPECT_TRUE(MonitorLines().contains("> SHOW CREATE TABLE `qzse src`.`b``q`"));

    // The database as the server states it, with its character set.
    const QByteArray createDb = CreateDatabaseText(kSrc).toUtf8();
    // Makes sure the character set is part of the text that the next check looks for in the
    // script.
    ASSERT_TRUE(createDb.contains("CHARACTER SET")) << createDb.data();
    const QByteArray script = readFile(path);
    // The CREATE DATABASE follows a line break, that of the header, and is directly followed by
    // its USE.
    ASSERT_TRUE(script.contains("\r\n" + createDb + ";\r\nUSE `qzse src`;\r\n")) << script.left(160).data();
    // The parent's table before the child's, the view last.
    EXPECT_LT(script.indexOf("CREATE TABLE `z parent`"), script.indexOf("CREATE TABLE `a child`"));
    EXPECT_GT(script.indexOf("VIEW `v view`"), script.indexOf("CREATE TABLE `täble`"));

    QByteArray renamed = script;
    // The script then builds qzse_dst instead, so the source stays and both databases can be
    // compared.
    renamed.replace(createDb + ";\r\nUSE `qzse src`;", "CREATE DATABASE qzse_dst;\r\nUSE qzse_dst;");
    ASSERT_EQ(RunWithClient(renamed), QString());
    // Equal lists mean the same table and view names with the same types.
    EXPECT_EQ(allRows(other, "SHOW FULL TABLES FROM `" + kSrc + "`"),
              allRows(other, "SHOW FULL TABLES FROM " + kDst));
    for (const QString &object : objects) {
        SCOPED_TRACE(object.toStdString());
        // Read from outside, the view names its database; the rebuilt view
        // uses the tables of its own database.
        const QString original = CreateText(kSrc, object).replace("`" + kSrc + "`.", "`" + kDst + "`.");
        // Keeps an object missing from both databases from passing as two equal empty texts.
        EXPECT_FALSE(original.isEmpty());
        EXPECT_EQ(CreateText(kDst, object), original);
    }
}

TEST_F(StructureExportTest, EmptyDatabaseGivesTheCreateLine)
{
    execOrFail(other, {"CREATE DATABASE `" + kSrc + "`"});
    Connect();
    Click(kSrc);
    const QString path = dir.filePath("empty.sql");
    AcceptDialog();
    shell.prompts.answerFile(path);
    ASSERT_TRUE(Run("M_ExportDBStrukt"));
    // With no tables the script is the header, the server's CREATE DATABASE and its USE.
    EXPECT_EQ(readFile(path), kNames + (CreateDatabaseText(kSrc) + ";\r\nUSE `qzse src`;\r\n").toUtf8());
    // The end names what was written.
    EXPECT_EQ(
        shell.prompts.messages().value(0),
        LayerTexts::Format(main->GetText(9328), {QDir::toNativeSeparators(path), "0", "0", "0", "0", "0"}));

    // Without the database name the script makes its objects wherever it is run.
    Choose({false, false, true, true, true});
    // The same path is answered again, so this export overwrites the file checked above.
    shell.prompts.answerFile(path);
    ASSERT_TRUE(Run("M_ExportDBStrukt"));
    // Without the database name and with no objects, only the character-set header is left.
    EXPECT_EQ(readFile(path), kNames);
}

TEST_F(StructureExportTest, ServerErrorEndsTheCommandWithoutDialogOrWorkingWindow)
{
    execOrFail(other, {"CREATE DATABASE `" + kSrc + "`"});
    Connect();
    Click(kSrc);
    // The database is dropped from the other connection after it was selected, so the export's
    // first query fails.
    execOrFail(other, {"DROP DATABASE `" + kSrc + "`"});
    shell.prompts.clear();
    AcceptDialog();
    // Not asserted, since the command ends on the server's error.
    Run("M_ExportDBStrukt");
    EXPECT_FALSE(WorkingShown());
    // The one message is the error; no closing summary follows it.
    EXPECT_EQ(shell.prompts.messages().size(), 1);
    // No save dialog was asked, so the failure ends the command before a file name is chosen.
    for (const auto &asked : shell.prompts.asked())
        EXPECT_NE(asked.kind, "save");
}

TEST_F(StructureExportTest, FailedWriteIsReportedAndLeavesWhatWasThere)
{
    Connect();
    Click(kDbA, "t2");
    // A name the file cannot take: a folder with something in it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("old.sql"));
    QFile keep(dir.filePath("old.sql/keep"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    AcceptDialog();
    shell.prompts.answerFile(dir.filePath("old.sql"));
    shell.prompts.clear();
    Run("M_TabStruktExport");
    EXPECT_EQ(shell.prompts.messages().size(), 1);
    // The folder and its content are left as they were.
    EXPECT_TRUE(QFile::exists(dir.filePath("old.sql/keep")));
    // No temporary file left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"old.sql"});
}

} // namespace

// A backup made with the last filter of the save dialog, restored by the
// command-line client into a fresh database: every table holds the same
// rows (CHECKSUM TABLE compares every byte of every row).
TEST_F(StructureExportTest, DataScriptRestoresEveryTable)
{
    const QString s = "`" + kSrc + "`.";
    // The rows reach the edges of their types: the largest unsigned BIGINT, a DECIMAL with 30
    // digits, binary values with zero bytes, quotes, backslashes and control characters in text, a
    // zero DATETIME, a negative TIME, a BIT value and NULL in every column. Under
    // NO_AUTO_VALUE_ON_ZERO the id 0 is stored as given rather than replaced by the next automatic
    // value.
    execOrFail(
        other,
        {"CREATE DATABASE `" + kSrc + "` CHARACTER SET utf8mb4",
         "CREATE TABLE " + s +
             "`z parent` (id INT AUTO_INCREMENT PRIMARY KEY, d DECIMAL(30,10), u BIGINT UNSIGNED, f DOUBLE, "
             "b VARBINARY(16), bl BLOB, t TEXT, e ENUM('a','b'), ts TIMESTAMP NULL, dt DATETIME(6), tm TIME, "
             "bt BIT(5), g INT AS (id * 2) VIRTUAL) ENGINE=InnoDB",
         "CREATE TABLE " + s +
             "`a child` (id INT PRIMARY KEY, parent INT, note VARCHAR(2000), "
             "CONSTRAINT fk FOREIGN KEY (parent) REFERENCES `z parent` (id)) ENGINE=InnoDB",
         "CREATE TABLE " + s + "`empty` (x INT)",
         "CREATE VIEW " + s + "`v` AS SELECT id FROM " + s + "`z parent`",
         "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')",
         "INSERT INTO " + s +
             "`z parent` (id, d, u, f, b, bl, t, e, ts, dt, tm, bt) VALUES "
             "(0, 12345678901234567890.0123456789, 18446744073709551615, 0.12345678901234568, 0x0100FF80, "
             "0x00275C22, 'it''s \\\\ a \"q\"\\r\\n\\0 \\Z end', 'b', '2030-01-01 12:00:00', "
             "'0000-00-00 00:00:00.000000', '-838:59:59', b'10101'), "
             "(1, -0.0000000001, 0, -1e308, '', '', '', NULL, NULL, '2024-02-29 23:59:59.999999', "
             "'00:00:01', "
             "NULL), "
             "(2, NULL, NULL, NULL, NULL, NULL, NULL, 'a', NULL, NULL, NULL, NULL)",
         "UPDATE " + s + "`z parent` SET t = CONCAT(t, _utf8mb4 0xF09F9880, 'äöü') WHERE id = 0",
         // Enough rows for several INSERT statements of at most 1 MB each.
         "INSERT INTO " + s + "`a child` SELECT seq, seq % 3, REPEAT(CHAR(65 + seq % 26), 1500) FROM " + s +
             "seq_1_to_2000"});
    Connect();
    Click(kSrc);
    const QString path = dir.filePath("backup.sql");
    // The last filter of the file dialog still asks for the rows.
    AcceptDialog();
    shell.prompts.answerFile(path, 3);
    ASSERT_TRUE(Run("M_ExportDBStrukt"));
    EXPECT_FALSE(WorkingShown());

    QByteArray script = readFile(path);
    const QByteArray createDb = CreateDatabaseText(kSrc).toUtf8();
    // The default dialog keeps the database name, so the CREATE and USE lines are there to be
    // renamed.
    ASSERT_TRUE(script.contains(createDb + ";\r\nUSE `qzse src`;\r\n"));
    // 2000 rows of 1500 letters are about 3 MB of notes, so more than two INSERT statements are
    // needed at 1 MB each.
    EXPECT_GT(script.count("INSERT INTO `a child`"), 2);
    script.replace(createDb + ";\r\nUSE `qzse src`;", "CREATE DATABASE qzse_dst;\r\nUSE qzse_dst;");
    ASSERT_EQ(RunWithClient(script), QString());
    EXPECT_EQ(allRows(other, "SHOW FULL TABLES FROM `" + kSrc + "`"),
              allRows(other, "SHOW FULL TABLES FROM " + kDst));
    for (const char *table : {"z parent", "a child", "empty"}) {
        SCOPED_TRACE(table);
        const QString name = "`" + QString::fromUtf8(table) + "`";
        // Compares each table by its row count plus its CHECKSUM TABLE value; for `empty` that is
        // a count of 0.
        const auto checksum = [&](const QString &db) {
            return queryValue(other, "SELECT COUNT(*) FROM " + db + "." + name) + " " +
                   allRows(other, "CHECKSUM TABLE " + db + "." + name).value(0).section('|', 1);
        };
        EXPECT_EQ(checksum(kDst), checksum("`" + kSrc + "`"));
    }
}

namespace {

// Every object of a database as another client reads it, with the
// database's own name taken out: rows (count and checksum of every table),
// the CREATE texts of views, routines, triggers and events, and the
// settings a routine or trigger runs under.
QStringList ObjectsOf(TMySQLServer &other, const QString &db)
{
    // Backticks are doubled for use as an identifier; single quotes are doubled for use inside a
    // string literal.
    const QString quoted = "`" + QString(db).replace("`", "``") + "`";
    const QString escaped = QString(db).replace("'", "''");
    QStringList out;
    // Removing the database qualifier lets the texts of two databases with different names compare
    // equal.
    const auto strip = [&](QString text) { return text.replace(quoted + ".", QString()); };
    for (const QString &row : allRows(other, "SHOW FULL TABLES FROM " + quoted)) {
        const QString name = "`" + row.section('|', 0, 0) + "`";
        // Views are compared by their CREATE text, since their rows come from other tables; tables
        // are compared by their content.
        if (row.section('|', 1) == "VIEW") {
            out << "view " + strip(allRows(other, "SHOW CREATE VIEW " + quoted + "." + name)
                                       .value(0)
                                       .section('|', 1, 1));
            continue;
        }
        out << "table " + name + " " + queryValue(other, "SELECT COUNT(*) FROM " + quoted + "." + name) +
                   " " + allRows(other, "CHECKSUM TABLE " + quoted + "." + name).value(0).section('|', 1);
    }
    // Sorted by type and name, so the list does not depend on the server's order. Each routine's
    // sql_mode is kept next to its CREATE text, taken from the third column.
    for (const QString &row : allRows(other, "SELECT ROUTINE_TYPE, ROUTINE_NAME, SQL_MODE FROM "
                                             "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '" +
                                                 escaped + "' ORDER BY 1, 2")) {
        const QString create = allRows(other, "SHOW CREATE " + row.section('|', 0, 0) + " " + quoted + ".`" +
                                                  row.section('|', 1, 1) + "`")
                                   .value(0)
                                   .section('|', 2, 2);
        out << "routine " + row + " " + create;
    }
    // SQL_MODE is part of each trigger's row, so a trigger rebuilt under other settings differs.
    for (const QString &row : allRows(
             other, "SELECT TRIGGER_NAME, SQL_MODE, ACTION_TIMING, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, "
                    "ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" +
                        escaped + "' ORDER BY 1"))
        out << "trigger " + row;
    for (const QString &row : allRows(other, "SELECT EVENT_NAME FROM information_schema.EVENTS WHERE "
                                             "EVENT_SCHEMA = '" +
                                                 escaped + "' ORDER BY 1"))
        out << "event " + allRows(other, "SHOW CREATE EVENT " + quoted + ".`" + row + "`")
                              .value(0)
                              .section('|', 1, 3);
    return out;
}

} // namespace

// A backup chosen in the export's dialog, without the database name:
// restored by the command-line client into a database of another name it
// gives back every table's rows, every routine, trigger, event and view;
// so does the server's own dump tool's backup of the same database.
TEST_F(StructureExportTest, BackupRestoresEveryObjectUnderAnotherName)
{
    // A third database, for the restore of the dump tool's output.
    const QString dumped = "qzse_dump";
    extraDatabases << dumped;
    // The procedure is made under ANSI_QUOTES, so its double-quoted "id" is a column only if it is
    // rebuilt under the same mode. Its body and the inserted strings hold semicolons, and `log`
    // uses MyISAM.
    execOrFail(other,
               {"CREATE DATABASE `" + kSrc + "` CHARACTER SET latin1 COLLATE latin1_german1_ci",
                "USE `" + kSrc + "`",
                "CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(20) CHARACTER SET utf8mb4, "
                "total DECIMAL(10,2), raw VARBINARY(8)) ENGINE=InnoDB",
                "CREATE TABLE `log` (id INT AUTO_INCREMENT PRIMARY KEY, msg VARCHAR(50)) ENGINE=MyISAM",
                "CREATE FUNCTION twice(x INT) RETURNS INT DETERMINISTIC RETURN x * 2",
                // Made under ANSI_QUOTES: "id" is a column name in its body.
                "SET @qz_mode = @@sql_mode", "SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')",
                "CREATE PROCEDURE fill(n INT) BEGIN INSERT INTO items (id, name) VALUES (n, 'p;q'); "
                "SELECT \"id\" FROM items; END",
                "SET SESSION sql_mode = @qz_mode",
                "CREATE TRIGGER items_log AFTER INSERT ON items FOR EACH ROW "
                "INSERT INTO `log` (msg) VALUES (CONCAT('added ', NEW.id))",
                "CREATE EVENT tidy ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE "
                "DO DELETE FROM `log`",
                "CREATE VIEW big AS SELECT id, total FROM items WHERE total > 10",
                "INSERT INTO items VALUES (1, 'Grüße 😀', 12.50, 0x00275C22FF), (2, NULL, 3, NULL), "
                "(3, 'it''s', NULL, '')",
                "USE mysql"});
    Connect();
    Click(kSrc);
    const QString path = dir.filePath("backup.sql");
    // With data, without the database name, and with routines, triggers and events.
    Choose({true, false, true, true, true});
    shell.prompts.answerFile(path);
    shell.prompts.clear();
    ASSERT_TRUE(Run("M_ExportDBStrukt"));
    EXPECT_FALSE(WorkingShown());

    // The end names what was written, and that the MyISAM table is not part
    // of the snapshot.
    EXPECT_EQ(shell.prompts.messages(),
              QStringList{LayerTexts::Format(main->GetText(9329),
                                             {QDir::toNativeSeparators(path), "2", "6", "1", "2", "1", "1"}) +
                          "\n\n" + LayerTexts::Format(main->GetText(9330), {"log"})});

    const QByteArray script = readFile(path);
    // Without the database name the script has no CREATE DATABASE and no USE, so it runs in
    // whatever database the client is given.
    EXPECT_FALSE(script.contains("CREATE DATABASE")) << script.left(200).data();
    EXPECT_FALSE(script.contains("USE ")) << script.left(200).data();
    // The script creates no database, so both destinations get the source's character set and
    // collation beforehand.
    for (const QString &db : {kDst, dumped})
        execOrFail(other, {"CREATE DATABASE " + db + " CHARACTER SET latin1 COLLATE latin1_german1_ci"});
    ASSERT_EQ(RunWithClient(script, kDst), QString());
    const QStringList source = ObjectsOf(other, kSrc);
    // 7 entries: two tables, one view, two routines, one trigger and one event.
    EXPECT_EQ(source.size(), 7) << source.join('\n').toStdString();
    EXPECT_EQ(ObjectsOf(other, kDst), source);

    // The server's own tool, restored the same way, gives the same.
    ServerEnv env;
    QString why;
    ASSERT_TRUE(ReadServerEnv(env, &why)) << why.toStdString();
    QProcess dump;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("MYSQL_PWD", env.password);
    dump.setProcessEnvironment(e);
    // Without a list of databases, the dump tool writes no CREATE DATABASE or USE, so its output
    // also restores into the client's default database.
    dump.start("mariadb-dump",
               {"--no-defaults", "-h", env.host, "-P", QString::number(env.port), "-u", env.user,
                "--single-transaction", "--routines", "--triggers", "--events", kSrc});
    ASSERT_TRUE(dump.waitForFinished(-1));
    ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().data();
    ASSERT_EQ(RunWithClient(dump.readAllStandardOutput(), dumped), QString());
    EXPECT_EQ(ObjectsOf(other, dumped), source);
}

// A structure export borrows the main window's record set: the data window
// and the import wizard work afterwards as before, whatever was exported.
TEST_F(StructureExportTest, ContentAndImportWorkAfterEveryExport)
{
    // Two known rows, so the data window's content can be checked after each export.
    execOrFail(other, {"INSERT INTO " + kDbA + ".t1 (name, grp) VALUES ('first', 1), ('second', 2)"});
    Connect();
    struct Case
    {
        const char *what;
        const char *item;
        bool withData;
    };
    const Case cases[] = {
        {"table structure", "M_TabStruktExport", false},
        {"table with data", "M_TabStruktExport", true},
        {"database structure", "M_ExportDBStrukt", false},
        {"database with data", "M_ExportDBStrukt", true},
    };
    // Looked up once; every case checks the same data window.
    auto *daten = main->Windows().Find<TFDaten>();
    ASSERT_NE(daten, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Click(kDbA, "t1");
        // The same table is clicked again in each case, so every export starts from it.
        Choose({c.withData, true, true, true, true});
        shell.prompts.answerFile(dir.filePath("x.sql"));
        ASSERT_TRUE(Run(c.item));

        // The data window shows the rows.
        QStringList shown;
        // Reads the model while the data window's modal form is open; column 1 holds the name.
        shell.prompts.answerModal([&](QObject *) {
            const DataSetModel &model = daten->Model();
            for (int row = 0; row < model.rowCount(); ++row)
                shown << model.index(row, 1).data().toString();
            return 1;
        });
        ASSERT_TRUE(Run("M_Inhalt"));
        EXPECT_EQ(shown, QStringList({"first", "second"}));

        // The import wizard opens on the table's columns.
        QStringList fields;
        shell.prompts.answerModal([&](QObject *form) {
            EXPECT_EQ(form->objectName(), "ImportWizard");
            for (int i = 0; i < main->Q_2().FieldCount(); ++i)
                fields << main->Q_2().Fields(i)->FieldName();
            // Returns 0, so the wizard is closed without going on; its columns were read while it
            // was open.
            return 0;
        });
        shell.prompts.clear();
        ASSERT_TRUE(Run("M_Import"));
        EXPECT_EQ(fields, QStringList({"id", "name", "grp", "note"}));
        // No message means the import wizard opened without an error.
        EXPECT_EQ(shell.prompts.messages(), QStringList());
    }
}
