// The JSON and JSON Lines reader: objects become rows, numbers keep their
// digits, NULL and empty stay apart, and a malformed file is an error naming
// its line before any row is handed out.
#include "ReadRows.h"
#include "formats/readers/JsonReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

TEST(JsonReader, ObjectsBecomeRowsWithTheirValuesExact)
{
    // Each case holds the file's bytes, whether they are JSON Lines, and the columns and rows
    // expected from them.
    struct Case
    {
        const char *name;
        bool lines;
        QByteArray file;
        QStringList columns;
        std::vector<QStringList> rows;
    } cases[] = {
        {"an array of objects; names found in every object",
         false,
         "[{\"a\": 12345678901234567890.0123456789, \"b\": \"x\\\"y\\n\\u00e4\\ud83d\\ude00\"},\n"
         " {\"b\": \"\", \"c\": null},\n {\"a\": -1e3, \"c\": true}]",
         {"a", "b", "c"},
         {{"12345678901234567890.0123456789", "x\"y\nä😀", "<NULL>"},
          {"<NULL>", "", "<NULL>"},
          {"-1e3", "<NULL>", "1"}}},
        {"JSON Lines, nested values kept as JSON text",
         true,
         "{\"id\": 1, \"doc\": {\"k\": [1, \"]\"]}}\r\n{\"id\": 2, \"doc\": false}\n",
         {"id", "doc"},
         {{"1", "{\"k\": [1, \"]\"]}"}, {"2", "0"}}},
        {"an empty array", false, "[ ]", {}, {}},
        {"a byte order mark", true, "\xEF\xBB\xBF{\"a\": \"\xC3\xA4\"}\n", {"a"}, {{"ä"}}},
    };
    // In the first case the columns are every key in order of first appearance, and a key missing
    // from an object gives NULL just as null does, while "" stays empty. The long number keeps all
    // its digits, -1e3 keeps its written form, true gives "1", and the escapes decode, the
    // surrogate pair included. In the second case the nested object comes out as its source text,
    // the "]" inside its string not ending it, and false gives "0".
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // From memory, and from a file (which the reader maps).
        QFile file(dir.filePath(QStringLiteral("rows.json")));
        // Every case reuses the one file name, so each write replaces the previous case's
        // contents.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        // Both passes must give the same columns and rows, so reading from memory and reading the
        // mapped file are held to one result.
        for (const bool fromFile : {false, true}) {
            // A fresh reader is built for each pass, so no state carries over from the other
            // source.
            formats::JsonReader reader(c.lines);
            if (fromFile)
                reader.open(file.fileName(), {});
            else
                reader.openBytes(c.file);
            EXPECT_EQ(reader.columns(), c.columns);
            EXPECT_EQ(ReadTexts(reader), c.rows);
        }
    }
}

// Every error is expected from openBytes itself, before next is ever called, so a malformed file
// can hand out no row.
TEST(JsonReader, AMalformedFileIsRefusedBeforeAnyRow)
{
    struct Case
    {
        const char *name;
        bool lines;
        QByteArray file;
        QString message;
    } cases[] = {
        {"no array", false, "{\"a\": 1}", "Line 1: the file does not hold an array of objects"},
        {"a missing comma", false, "[{\"a\": 1}\n{\"a\": 2}]",
         "Line 2: a comma or the end of the array is missing"},
        {"a string never closed", true, "{\"a\": 1}\n{\"a\": \"x}", "Line 2: a string is not closed"},
        {"a bare word", true, "{\"a\": 1}\n{\"a\": yes}\n", "Line 2: a value that is not JSON"},
        {"two objects on a line", true, "{\"a\": 1} {\"a\": 2}\n",
         "Line 1: text after the object on its line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        formats::JsonReader reader(c.lines);
        // This placeholder stands in for the message, so a file that raises no error fails the
        // comparison instead of passing.
        QString message = QStringLiteral("<no error>");
        try {
            reader.openBytes(c.file);
        } catch (const formats::FormatError &e) {
            message = e.message();
        }
        EXPECT_EQ(message, c.message);
    }
}

// Files written by Python's json module, read back value for value.
TEST(JsonReader, ReadsWhatPythonsJsonModuleWrites)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    // The script's path is built from the QUARZEL_SOURCE_DIR environment variable.
    const QString script = QString::fromLocal8Bit(qgetenv("QUARZEL_SOURCE_DIR")) +
                           QStringLiteral("/tests/formats/readers/make_samples.py");
    QProcess p;
    p.start(python, {script, dir.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    // A failing script fails the test and shows its error output.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    for (const char *name : {"rows.json", "rows.jsonl"}) {
        SCOPED_TRACE(name);
        // JSON Lines mode is chosen only by the ".jsonl" ending of the name.
        formats::JsonReader reader(QByteArray(name).endsWith("jsonl"));
        reader.open(dir.filePath(QLatin1String(name)), {});
        EXPECT_EQ(reader.columns(), QStringList({"id", "name", "note"}));
        const std::vector<QStringList> rows = ReadTexts(reader);
        // Rows count from 0, so rows[1] is the row with id 2; of the six, the test checks only
        // these three value by value.
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[1], QStringList({"2", "say \"hi\"", "two\r\nlines"}));
        EXPECT_EQ(rows[3], QStringList({"4", "ümlaut €", ""}));
        EXPECT_EQ(rows[5], QStringList({"6", "😀", "'single'"}));
    }
}

} // namespace
