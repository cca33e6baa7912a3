// ODBC data sources through the driver manager: a SQLite database made by
// Python's sqlite3 module, reached with a connection string naming the
// SQLite ODBC driver; and sources that cannot be opened.
#include "ReadRows.h"
#include "formats/readers/DatabaseReaderTexts.h"
#include "formats/readers/OdbcReader.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Builds a SQLite file with python3 and reads it through the driver manager; the test is skipped,
// not failed, where python3 cannot be found.
TEST(OdbcReader, ListsAndReadsTheTablesOfASqliteSource)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("source.db"));
    QProcess p;
    // The script takes the database path as its argument. It makes a table with integer, text,
    // real, date and blob columns, a table whose name holds doubled quotes, and a view. Its rows
    // bring a text of over 20000 characters, an empty text and blob, and NULLs, so that each kind
    // is compared.
    p.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.executescript('''
CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price DOUBLE, day DATE, raw BLOB);
CREATE TABLE "odd ""name""" (v VARCHAR(10));
CREATE VIEW cheap AS SELECT id FROM items WHERE price < 1;
INSERT INTO "odd ""name""" VALUES ('quoted');
''')
c.executemany('INSERT INTO items VALUES (?, ?, ?, ?, ?)', [
    (1, 'J\u00fcrgen \U0001F600 ' + 'x' * 20000, 0.1, '2026-12-24', b'\x00\xff\x01'),
    (2, '', -2.5, None, b''),
    (3, None, None, None, None)])
c.commit()
)"),
                     db});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    formats::OdbcReader reader;
    // The driver is named in braces and the database path follows as its own attribute.
    const QString source = QStringLiteral("DRIVER={SQLite3};DATABASE=") + db;
    reader.open(source, {});
    // Parts are sorted before comparing because the order in which the driver lists tables and
    // views is not what is checked; the view appears among them.
    QStringList parts = reader.parts();
    parts.sort();
    EXPECT_EQ(parts, QStringList({"cheap", "items", "odd \"name\""}));
    // With no part chosen the reader opens items, even though the view cheap sorts before it.
    EXPECT_EQ(reader.columns(), QStringList({"id", "name", "price", "day", "raw"}));
    // NULL is kNull while empty text and an empty blob are the empty byte array, and the blob's
    // bytes come back unchanged.
    const std::vector<Values> expected{
        {"1", "Jürgen 😀 " + QByteArray(20000, 'x'), "0.1", "2026-12-24", QByteArray("\x00\xff\x01", 3)},
        {"2", "", "-2.5", kNull, ""},
        {"3", kNull, kNull, kNull, kNull},
    };
    EXPECT_EQ(ReadBytes(reader), expected);

    // The table is chosen by its name as stored, with plain quotes rather than SQL quoting, and
    // open is called again on the same reader.
    formats::ReadSettings odd;
    odd.part = QStringLiteral("odd \"name\"");
    reader.open(source, odd);
    EXPECT_EQ(ReadBytes(reader), std::vector<Values>({{"quoted"}}));
}

TEST(OdbcReader, ASourceThatCannotBeOpenedShowsTheDriverManagersMessageWithoutThePassword)
{
    const struct
    {
        const char *source;
        const char *shown;
    } cases[] = {
        {"NoSuchQuarzelDsn", "NoSuchQuarzelDsn"},
        {"DRIVER={No Such Driver};UID=u;PWD=secret;X=1", "DRIVER={No Such Driver};UID=u;PWD=***;X=1"},
        {"DRIVER={No Such Driver};Password={se;cret}", "DRIVER={No Such Driver};Password=***"},
    };
    // Each case opens a source that cannot be opened, with a password in the settings that must
    // never reach the message.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        formats::ReadSettings settings;
        settings.password = QStringLiteral("hidden");
        formats::OdbcReader reader;
        try {
            reader.open(QString::fromUtf8(c.source), settings);
            FAIL() << "no error";
        } catch (const formats::FormatError &e) {
            const QString m = e.message();
            // The message starts with the source as shown, with every password value replaced by
            // three asterisks, then the driver manager's diagnostic, which begins with a bracket.
            EXPECT_TRUE(
                m.startsWith("The ODBC data source " + QString::fromUtf8(c.shown) + " cannot be opened: ["))
                << m.toStdString();
            EXPECT_TRUE(m.contains("Driver Manager")) << m.toStdString();
            // Checking for cret catches a braced password that was cut at its inner semicolon,
            // which would leave that tail visible.
            EXPECT_FALSE(m.contains("secret") || m.contains("cret") || m.contains("hidden"))
                << m.toStdString();
        }
    }
}

TEST(OdbcReader, APasswordIsPassedBracedToTheDriver)
{
    // A source without an equals sign is taken as a DSN name, and an empty password adds nothing.
    EXPECT_EQ(formats::OdbcReader::ConnectionString("Sales", ""), "DSN=Sales");
    // The password goes in braces with each closing brace doubled, so p;w}d becomes {p;w}}d} and
    // neither its semicolon nor its brace can end the value; the source's own trailing semicolon
    // serves as the separator.
    EXPECT_EQ(formats::OdbcReader::ConnectionString("DRIVER={X};UID=u;", "p;w}d"),
              "DRIVER={X};UID=u;PWD={p;w}}d}");
}

} // namespace
