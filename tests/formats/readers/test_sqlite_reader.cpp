// SQLite files written by Python's sqlite3 module: the tables are listed,
// the first is read, and each value comes out as SQLite holds it.
#include "ReadRows.h"
#include "formats/readers/SqliteReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

TEST(SqliteReader, ReadsWhatPythonsSqliteModuleWrites)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    QProcess p;
    // make_samples.py writes rows.sqlite into the temporary directory along with its other files.
    p.start(python, {QString::fromLocal8Bit(qgetenv("QUARZEL_SOURCE_DIR")) +
                         QStringLiteral("/tests/formats/readers/make_samples.py"),
                     dir.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    formats::SqliteReader reader;
    reader.open(dir.filePath(QStringLiteral("rows.sqlite")), {});
    // Tables are listed in this order, and with no part chosen the first, whose name holds quotes,
    // is read.
    EXPECT_EQ(reader.parts(), QStringList({"odd \"name\"", "second"}));
    EXPECT_EQ(reader.columns(), QStringList({"id", "name", "note", "x", "b"}));
    // Each value comes as bytes: CR LF inside text is kept, a real comes with the digits shown, a
    // blob comes byte for byte and NULL comes as kNull.
    const std::vector<Values> rows = ReadBytes(reader);
    // Six rows are expected; rows[1] and rows[3] hold ids 2 and 4.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1], Values({"2", "say \"hi\"", "two\r\nlines", "0.6666666666666666",
                               QByteArray("\x00\xff\x02", 3)}));
    EXPECT_EQ(rows[3],
              Values({"4", "ümlaut €", "<NULL>", "1.3333333333333333", QByteArray("\x00\xff\x04", 3)}));

    formats::ReadSettings second;
    second.part = QStringLiteral("second");
    // Reopening with the part second switches the reader to that table's single column.
    reader.open(dir.filePath(QStringLiteral("rows.sqlite")), second);
    EXPECT_EQ(reader.columns(), QStringList({"y"}));
}

TEST(SqliteReader, AFileThatIsNoDatabaseIsAClearError)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("x.sqlite")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The 48 bytes are the whole literal with its trailing NUL. The count is needed because the
    // literal holds a NUL right after the SQLite header text and would end there if written as a C
    // string.
    f.write("SQLite format 3\0 but then garbage, nothing more", 48);
    f.close();
    formats::SqliteReader reader;
    try {
        reader.open(f.fileName(), {});
        FAIL() << "no error";
    } catch (const formats::FormatError &e) {
        EXPECT_TRUE(e.message().startsWith("The file " + f.fileName() + " cannot be opened"))
            << e.message().toStdString();
    }
}

} // namespace
