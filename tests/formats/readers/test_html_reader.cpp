// The tables of HTML files, as Gnumeric writes them and as people write
// them by hand (unclosed cells, spans, nested tables).
#include "ReadRows.h"
#include "formats/readers/HtmlReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

TEST(HtmlReader, ReadsTablesAsBrowsersShowThem)
{
    // The first table leaves its th and td cells unclosed and has an entity, a newline inside a
    // cell and a colspan; the second wraps its row in tbody; the paragraph before them belongs to
    // no table.
    const QByteArray page = "<html><head><meta charset=utf-8></head><body><p>intro"
                            "<table><tr><th>a<th>b<th>c"
                            "<tr><td> x &amp;\n y </td><td colspan=2>span"
                            "<tr><td>ümlaut €<td><td>3</table>"
                            "<table><tbody><tr><td>second</td></tr></tbody></table></body></html>";
    formats::ReadSettings s;
    s.titleRow = true;
    formats::HtmlReader reader;
    reader.openBytes(page, s);
    // Tables are listed by their number in the page, counted from 1.
    EXPECT_EQ(reader.parts(), QStringList({"1", "2"}));
    EXPECT_EQ(reader.columns(), QStringList({"a", "b", "c"}));
    // Blanks and the newline in " x &amp;\n y " shrink and are trimmed to "x & y". The colspan
    // cell fills b and c, so that row's third value is NULL, while the empty td of the last row is
    // an empty text.
    EXPECT_EQ(ReadTexts(reader),
              (std::vector<QStringList>{{"x & y", "span", "<NULL>"}, {"ümlaut €", "", "3"}}));
    // The same reader is opened again with part "2" and no title row, so the second table's only
    // row comes out as data.
    s.part = QStringLiteral("2");
    s.titleRow = false;
    reader.openBytes(page, s);
    EXPECT_EQ(ReadTexts(reader), (std::vector<QStringList>{{"second"}}));
}

TEST(HtmlReader, ReadsWhatGnumericWrites)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty())
        GTEST_SKIP() << "Gnumeric's ssconvert is not installed";
    QTemporaryDir dir;
    QFile csv(dir.filePath(QStringLiteral("in.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("id,name\n1,a <b> & c\n2,ümlaut €\n");
    csv.close();
    const QString out = dir.filePath(QStringLiteral("out.html"));
    QProcess p;
    p.start(ssconvert, {QStringLiteral("--export-type=Gnumeric_html:html40"), csv.fileName(), out});
    // The converter gets up to two minutes, and running out of time fails the test.
    ASSERT_TRUE(p.waitForFinished(120000));
    formats::ReadSettings s;
    s.titleRow = true;
    formats::HtmlReader reader;
    reader.open(out, s);
    EXPECT_EQ(reader.columns(), QStringList({"id", "name"}));
    // The "<", ">" and "&" that the HTML has to escape come back as plain characters.
    EXPECT_EQ(ReadTexts(reader), (std::vector<QStringList>{{"1", "a <b> & c"}, {"2", "ümlaut €"}}));
}

} // namespace
