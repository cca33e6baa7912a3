// XML files of rows: the program's own export read back value for value,
// plain files of row elements from elsewhere, and malformed files.
#include "ReadRows.h"
#include "formats/readers/XmlReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes the bytes to rows.xml in the directory, truncating it, so each case replaces the last
// one's file, and returns its path.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("rows.xml"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

TEST(XmlReader, ReadsTheExportBackValueForValue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xml"));
    using formats::ValueKind;
    // Integer, text, boolean and binary columns, written by the writer registered as xml and then
    // read back.
    const std::vector<formats::Column> columns{{"id", ValueKind::Integer, {}},
                                               {"txt", ValueKind::Text, {}},
                                               {"flag", ValueKind::Boolean, {}},
                                               {"raw", ValueKind::Binary, {}}};
    // The values include CR LF, markup characters, a character outside the Basic Multilingual
    // Plane, bytes that are not text, a control character with a tab, a value of only spaces, and
    // NULL, which is the kNull sentinel.
    const std::vector<Values> rows{
        {"1", "two\r\nlines <&> \"q\" 😀", "1", QByteArray("\x00\xff\x01", 3)},
        {"2", "", "0", ""},
        {"3", kNull, kNull, kNull},
        {"4", QByteArray(" bell \x07 and\ttab "), "1", "x"},
        {"5", "  ", "0", kNull},
    };
    formats::Settings settings;
    settings.tableName = QStringLiteral("t");
    std::unique_ptr<formats::TableWriter> writer = formats::FindWriter(QStringLiteral("xml"))->make();
    writer->begin(path, columns, settings);
    for (const Values &values : rows) {
        std::vector<formats::Cell> cells;
        for (const QByteArray &v : values)
            cells.push_back({QByteArrayView(v), v == kNull});
        writer->writeRow(formats::Row(cells));
    }
    writer->finish();

    formats::XmlReader reader;
    reader.open(path, {});
    EXPECT_EQ(reader.columns(), QStringList({"id", "txt", "flag", "raw"}));
    // Every value must come back byte for byte, with NULL and empty kept apart.
    EXPECT_EQ(ReadBytes(reader), rows);
}

TEST(XmlReader, ReadsRowsOfElementsAndAttributes)
{
    QTemporaryDir dir;
    // Latin-1 as declared; fields as attributes and as elements, in any
    // order, missing ones NULL, xsi:nil NULL, empty elements empty.
    const QByteArray file =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<people xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "  <person id=\"1\"><name>J\xfcrgen</name><city>Bonn</city></person>\n"
        "  <person id=\"2\"><city/><name xsi:nil=\"true\"/><note> x <b>y</b> </note></person>\n"
        "  <person><name>a &amp; b</name></person>\n"
        "</people>\n";
    formats::XmlReader reader;
    reader.open(writeFile(dir, file), {});
    // Columns appear in the order first met across the rows: the id attribute, then name and city
    // from the first person, then note from the second.
    EXPECT_EQ(reader.columns(), QStringList({"id", "name", "city", "note"}));
    // The declared encoding is honoured. An empty element is empty text, while a nil or missing
    // one is NULL; a nested element's text joins its parent's value with the spaces kept, and
    // entities are resolved.
    const std::vector<Values> expected{
        {"1", "Jürgen", "Bonn", kNull},
        {"2", kNull, "", " x y "},
        {kNull, "a & b", kNull, kNull},
    };
    EXPECT_EQ(ReadBytes(reader), expected);
}

TEST(XmlReader, AMalformedFileNamesTheLine)
{
    // Each file must fail with a message starting with its case's text; for parser errors only the
    // line prefix is checked.
    const struct
    {
        const char *file;
        const char *message;
    } cases[] = {
        {"", "Line 1: "},
        {"<rows>\n<row><a>1</a></row>\n<row><a>2</b></row>\n</rows>", "Line 3: "},
        {"<table><columns><column name=\"a\"/></columns>\n<row><field name=\"b\">1</field></row></table>",
         "Line 2: the field b is not one of the columns"},
        {"<table><columns><column name=\"a\"/></columns>\n<row>\n<field name=\"a\" "
         "encoding=\"base64\">**</field></row></table>",
         "Line 3: the value of a is not valid base64"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        try {
            formats::XmlReader reader;
            reader.open(writeFile(dir, c.file), {});
            // ReadBytes sits inside the try because an error may be raised while rows are read as
            // well as by open.
            ReadBytes(reader);
            FAIL() << "no error";
        } catch (const formats::FormatError &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

} // namespace
