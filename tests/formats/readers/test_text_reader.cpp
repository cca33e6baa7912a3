// The text reader on files of every shape it accepts and on malformed ones:
// each value comes out as it was written, NULL and empty apart, and a broken
// file is an error naming its line.
#include "ReadRows.h"
#include "formats/readers/TextReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using formats::ReadSettings;

// Every row of a reader, each value as text, NULL as "<NULL>".
ReadSettings delimited(char delimiter, bool titles)
{
    // Settings for delimited text with the given delimiter and title row; every other setting
    // keeps its default.
    ReadSettings s;
    s.delimiter = QLatin1Char(delimiter);
    s.titleRow = titles;
    return s;
}

TEST(TextReader, ReadsEveryShapeOfTextFile)
{
    // Semicolon-delimited with titles and decoded as Windows-1252, for the case whose bytes are
    // not UTF-8.
    ReadSettings cp1252 = delimited(';', true);
    cp1252.encoding = QStringLiteral("Windows-1252");
    ReadSettings fixed;
    fixed.fixedWidth = true;
    // Two fields of 4 and 6 characters, so "id  name  " splits into "id  " and "name  " before
    // right padding is dropped; a shorter line such as "22  Bo" gives its second field from what
    // is there.
    fixed.fieldWidths = {4, 6};
    fixed.titleRow = true;
    struct Case
    {
        const char *name;
        QByteArray file;
        ReadSettings settings;
        QStringList columns;
        std::vector<QStringList> rows;
    } cases[] = {
        {"quotes hold delimiters, doubled quotes and line breaks of both kinds",
         "a,b\r\n\"x,y\",\"say \"\"hi\"\"\"\r\n\"two\r\nlines\",\"lf\nonly\"\r\n",
         delimited(',', true),
         {"a", "b"},
         {{"x,y", "say \"hi\""}, {"two\r\nlines", "lf\nonly"}}},
        {"LF, CR LF and CR all end records; no line end after the last",
         "a;b\n1;2\r\n3;4\r5;6",
         delimited(';', true),
         {"a", "b"},
         {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
        {"empty without quotes is NULL, empty quotes the empty text, missing fields NULL",
         "a;b;c\n;\"\";x\n1\n",
         delimited(';', true),
         {"a", "b", "c"},
         {{"<NULL>", "", "x"}, {"1", "<NULL>", "<NULL>"}}},
        {"without a title row the columns are numbered and the first row is data",
         "1\t2\n3\t4\n",
         delimited('\t', false),
         {"Field1", "Field2"},
         {{"1", "2"}, {"3", "4"}}},
        {"a UTF-8 byte order mark is skipped; blanks and backslashes stay",
         "\xEF\xBB\xBFn;v\n\xC3\xA4\xF0\x9F\x98\x80; a\\b \n",
         delimited(';', true),
         {"n", "v"},
         {{"ä😀", " a\\b "}}},
        {"Windows-1252", "n;v\n\x80;\xE4\x9F\n", cp1252, {"n", "v"}, {{"€", "äŸ"}}},
        {"fixed width: padding on the right is dropped",
         "id  name  \r\n1   Anna  \r\n22  Bo\r\n",
         fixed,
         {"id", "name"},
         {{"1", "Anna"}, {"22", "Bo"}}},
        {"blank lines are skipped", "a\n\n1\n\n2\n", delimited(';', true), {"a"}, {{"1"}, {"2"}}},
        {"an empty file has no columns and no rows", "", delimited(';', true), {}, {}},
    };
    // Each case goes through openBytes, so no file is written, and the columns and every row, NULL
    // as <NULL>, must match. In the NULL case the line ;"";x gives NULL, empty text and x, and the
    // line holding only 1 fills its two missing fields with NULL.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        formats::TextReader reader;
        reader.openBytes(c.file, c.settings);
        EXPECT_EQ(reader.columns(), c.columns);
        EXPECT_EQ(ReadTexts(reader), c.rows);
    }
}

TEST(TextReader, AMalformedFileIsAnErrorNamingItsLine)
{
    ReadSettings fixed;
    fixed.fixedWidth = true;
    fixed.fieldWidths = {2};
    struct Case
    {
        const char *name;
        QByteArray file;
        ReadSettings settings;
        int goodRows;
        QString message;
    } cases[] = {
        {"a quote that is never closed", "a;b\n1;2\n\"open;3\n4;5\n", delimited(';', true), 1,
         "Line 3: a quoted value is not closed"},
        {"text after a closing quote", "a;b\n1;2\n3;\"x\"y\n", delimited(';', true), 1,
         "Line 3: text follows the closing quote of a value"},
        {"more fields than columns", "a;b\n1;2\n3;4;5\n", delimited(';', true), 1,
         "Line 3: 3 fields where there are 2 columns"},
        {"bytes that are not UTF-8", "a\nok\n\xFF\xFE\n", delimited(';', true), 1,
         "Line 3: the text is not valid UTF-8; choose the file's encoding"},
        {"text beyond the last fixed-width field", "ab\ncdx\n", fixed, 1,
         "Line 2: text beyond the last field"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        formats::TextReader reader;
        int rows = 0;
        QString message = QStringLiteral("<no error>");
        try {
            // open and next share one try, so an error raised by either is caught.
            reader.openBytes(c.file, c.settings);
            formats::Row row;
            while (reader.next(row))
                ++rows;
        } catch (const formats::FormatError &e) {
            message = e.message();
        }
        EXPECT_EQ(rows, c.goodRows);
        EXPECT_EQ(message, c.message);
    }
}

// A file written by Python's csv module (a writer we did not make), with
// the values it was given beside it as JSON.
TEST(TextReader, ReadsWhatPythonsCsvModuleWrites)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    // make_samples.py under QUARZEL_SOURCE_DIR writes the three text files and values.json into
    // the temporary directory.
    const QString script = QString::fromLocal8Bit(qgetenv("QUARZEL_SOURCE_DIR")) +
                           QStringLiteral("/tests/formats/readers/make_samples.py");
    QProcess p;
    p.start(python, {script, dir.path()});
    ASSERT_TRUE(p.waitForFinished(60000)) << p.errorString().toStdString();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile expectedFile(dir.filePath(QStringLiteral("values.json")));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    // values.json holds one array per row written, titles first, with each value as text.
    const QJsonArray expected = QJsonDocument::fromJson(expectedFile.readAll()).array();

    // The unix dialect quotes every value, so its empty value is the empty
    // text; the others write it without quotes, which reads as NULL.
    const struct
    {
        const char *name;
        char delimiter;
        bool emptyIsNull;
    } files[] = {{"excel.csv", ',', true}, {"unix.csv", ',', false}, {"tabs.tsv", '\t', true}};
    for (const auto &[name, delimiter, emptyIsNull] : files) {
        SCOPED_TRACE(name);
        ReadSettings s = delimited(delimiter, true);
        formats::TextReader reader;
        reader.open(dir.filePath(QLatin1String(name)), s);
        std::vector<QStringList> rows = ReadTexts(reader);
        // The reader must give one row for each JSON array after the titles.
        ASSERT_EQ(qsizetype(rows.size()), expected.size() - 1);
        QStringList titles;
        for (const QJsonValue &v : expected[0].toArray())
            titles << v.toString();
        EXPECT_EQ(reader.columns(), titles);
        for (size_t r = 0; r < rows.size(); ++r) {
            QStringList values;
            for (const QJsonValue &v : expected[qsizetype(r) + 1].toArray())
                values << v.toString();
            // The JSON gives empty text for an empty value; where the dialect wrote it without
            // quotes the reader gives NULL, so <NULL> is expected.
            for (QString &v : values)
                if (v.isEmpty() && emptyIsNull)
                    v = QStringLiteral("<NULL>");
            EXPECT_EQ(rows[r], values) << "row " << r;
        }
    }
}

// A file far larger than what the reader takes in at once, so that
// characters of several bytes, CR LF pairs and quoted values fall on every
// side of its reads: each value still comes out whole.
TEST(TextReader, ValuesAcrossTheReadersChunksComeOutWhole)
{
    // Windows-1252 and Latin-1 agree on ä, ü and ASCII, so toLatin1 yields the file's bytes for
    // that encoding.
    for (const char *encoding : {"UTF-8", "Windows-1252"}) {
        SCOPED_TRACE(encoding);
        const bool utf8 = QByteArray(encoding) == "UTF-8";
        QByteArray file = "a;b\r\n";
        std::vector<QStringList> expected;
        // Rows are added until the file reaches 3 << 20 bytes, which is 3 MiB. Row i has i % 13
        // times ä before its number, then a quoted value of x, CR LF, i % 5 semicolons and i % 3
        // times ü; even rows end in LF and odd ones in CR LF. Row 7, for example, is seven ä and
        // 7, then "x\r\n;;ü" quoted, then CR LF.
        for (int i = 0; file.size() < (3 << 20); ++i) {
            const QString plain = QString(i % 13, QChar(0xE4)) + QString::number(i);
            const QString quoted =
                QStringLiteral("x\r\n") + QString(i % 5, QLatin1Char(';')) + QString(i % 3, QChar(0xFC));
            // In UTF-8 each ä and ü takes two bytes and in Windows-1252 one, so the two runs place
            // value and character boundaries at different offsets.
            const QByteArray a = utf8 ? plain.toUtf8() : plain.toLatin1();
            const QByteArray b = utf8 ? quoted.toUtf8() : quoted.toLatin1();
            file += a + ";\"" + b + "\"" + (i % 2 ? "\r\n" : "\n");
            expected.push_back({plain, quoted});
        }
        ReadSettings s = delimited(';', true);
        s.encoding = QLatin1String(encoding);
        formats::TextReader reader;
        reader.openBytes(file, s);
        const std::vector<QStringList> rows = ReadTexts(reader);
        ASSERT_EQ(rows.size(), expected.size());
        for (size_t r = 0; r < rows.size(); ++r)
            ASSERT_EQ(rows[r], expected[r]) << "row " << r;
    }
}

} // namespace
