// Importing a table of an ODBC data source through the wizard: a SQLite
// file reached through the SQLite ODBC driver and the test server itself
// reached through the MariaDB ODBC driver give the same awkward values
// back; the password goes to the driver and into no preset.
#include "mainwindow/MainWindowFixture.h"

#include "data/import/ImportCommands.h"
#include "data/import/ImportWizard.h"
#include "support/ServerEnv.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The source table and each copy use these columns, so SELECT * of a copy lines up with the
// source. DATETIME(6) keeps row 1's microseconds.
const QString kColumns =
    "(id INT PRIMARY KEY, txt TEXT, vc VARCHAR(40), d DECIMAL(30,10), f DOUBLE, day DATE, dt DATETIME(6), "
    "flag BIT(1), big BIGINT UNSIGNED) DEFAULT CHARSET=utf8mb4";

// The same rows as a SQLite file: decimals and the largest unsigned value
// as texts (SQLite's numbers would round them).
const char *kSqliteScript = R"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute('CREATE TABLE src (id INTEGER, txt TEXT, vc VARCHAR(40), d TEXT, f DOUBLE, day DATE, '
          'dt DATETIME, flag INTEGER, big TEXT)')
c.executemany('INSERT INTO src VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)', [
    (1, 'two\r\nlines; "quoted", \'single\'', '\U0001F600 \u00fcmlaut <&>', '12345678901234567890.0123456789',
     1.5e300, '2026-12-24', '2026-12-24 23:59:58.123456', 1, '18446744073709551615'),
    (2, '', ' blanks ', '-0.0000000001', -0.25, '0001-01-01', '1000-01-01 00:00:00', 0, '0'),
    (3, None, None, None, None, None, None, None, None)])
c.commit()
)";

class ImportOdbcTest : public MainWindowTest
{
};

// One server table gives the expected rows. The same values reach the wizard twice, once from a
// SQLite file and once from the server table itself over ODBC, and each import fills its own empty
// copy.
TEST_F(ImportOdbcTest, ATableOfAnOdbcSourceArrivesValueForValue)
{
    Connect();
    ServerEnv env;
    QString why;
    // ReadServerEnv supplies the host, port, user and password for the MariaDB connection string.
    // When it fails, why says the reason.
    ASSERT_TRUE(ReadServerEnv(env, &why)) << why.toStdString();
    QTemporaryDir dir;
    main->Feature<ImportCommands>()->SetPresetFolder(dir.filePath(QStringLiteral("config")));
    execOrFail(other,
               {"CREATE TABLE " + kDbA + ".src " + kColumns,
                "INSERT INTO " + kDbA +
                    ".src VALUES (1, 'two\\r\\nlines; \"quoted\", \\'single\\'', '😀 ümlaut <&>', "
                    "12345678901234567890.0123456789, 1.5e300, '2026-12-24', '2026-12-24 23:59:58.123456', "
                    "b'1', 18446744073709551615),"
                    "(2, '', ' blanks ', -0.0000000001, -0.25, '0001-01-01', '1000-01-01 00:00:00', b'0', 0),"
                    "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"});
    // The expected rows are read before any import, and both copies are compared against them.
    const QStringList expected = allRows(other, "SELECT * FROM " + kDbA + ".src ORDER BY id");

    const QString sqliteFile = dir.filePath(QStringLiteral("source.db"));
    // python3 runs the script with the file path as sys.argv[1]. The test fails if python3 does
    // not finish within 60 seconds or exits non-zero, and stderr is shown on failure.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is not installed";
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kSqliteScript), sqliteFile});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    // Neither connection string holds a password, so the MariaDB password reaches the driver only
    // through the wizard's password field.
    const struct
    {
        const char *name;
        QString source;
        QString password;
    } sources[] = {
        {"sqlite", "DRIVER={SQLite3};DATABASE=" + sqliteFile, QString()},
        {"mariadb",
         QStringLiteral("DRIVER={MariaDB Unicode};SERVER=%1;PORT=%2;UID=%3;DATABASE=%4;CHARSET=utf8mb4")
             .arg(env.host, QString::number(env.port), env.user, kDbA),
         env.password},
    };
    for (const auto &s : sources) {
        SCOPED_TRACE(s.name);
        const QString copy = QStringLiteral("copy_") + QLatin1String(s.name);
        // Each source gets its own empty copy with the source's columns.
        execOrFail(other, {"CREATE TABLE " + kDbA + "." + copy + " " + kColumns});
        main->BaueListe();
        Click(kDbA, copy);
        shell.prompts.answerModal([&](QObject *form) {
            auto *wizard = qobject_cast<ImportWizard *>(form);
            EXPECT_NE(wizard, nullptr);
            if (!wizard)
                return 0;
            // The format is set first, and the test expects the password field to be shown and
            // masked after that. C_Part then picks the table src from the source.
            wizard->SetFormat(QStringLiteral("odbc"));
            auto *password = wizard->findChild<QLineEdit *>(QStringLiteral("E_Passwort"));
            EXPECT_TRUE(password->isVisibleTo(wizard));
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            password->setText(s.password);
            wizard->SetFileName(s.source);
            wizard->findChild<QComboBox *>(QStringLiteral("C_Part"))->setCurrentText(QStringLiteral("src"));
            EXPECT_EQ(wizard->PreviewError(), QString());
            EXPECT_EQ(wizard->Format()->id, QStringLiteral("odbc"));
            // Both sources save under the name "odbc". The end of the test expects these saves to
            // leave one preset file.
            EXPECT_TRUE(wizard->SavePreset(QStringLiteral("odbc")));
            return 1;
        });
        main->MenuItem(QStringLiteral("M_Import"))->trigger();
        EXPECT_EQ(allRows(other, "SELECT * FROM " + kDbA + "." + copy + " ORDER BY id"), expected);
    }
    // The preset keeps the format and the table, never the password.
    QDirIterator files(dir.filePath(QStringLiteral("config")), QDir::Files, QDirIterator::Subdirectories);
    int presetFiles = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        ++presetFiles;
        EXPECT_TRUE(content.contains("odbc"));
        // The check is skipped when the password is empty, because empty bytes are contained in
        // any content.
        if (!env.password.isEmpty()) {
            EXPECT_FALSE(content.contains(env.password.toUtf8()));
        }
    }
    EXPECT_EQ(presetFiles, 1);
}

} // namespace
