// dBase files written by shapelib's own writer: every kind of field comes
// out as the server reads it, deleted records are left out, blanks on the
// left of a text kept.
#include "ReadRows.h"
#include "formats/readers/DbaseReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <shapefil.h>

namespace {

TEST(DbaseReader, ReadsWhatShapelibWrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "UTF-8");
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "NAME", FTString, 20, 0);
    DBFAddField(h, "N", FTDouble, 12, 3);
    DBFAddField(h, "I", FTInteger, 9, 0);
    DBFAddNativeFieldType(h, "DAY", 'D', 8, 0);
    DBFAddNativeFieldType(h, "OK", 'L', 1, 0);
    // Blanks on the left are the value's, those on the right padding.
    const char *names[] = {"ümlaut €", "  plain  ", "gone"};
    for (int r = 0; r < 3; ++r) {
        DBFWriteStringAttribute(h, r, 0, names[r]);
        DBFWriteDoubleAttribute(h, r, 1, 1234.5 * (r + 1));
        if (r == 1)
            DBFWriteNULLAttribute(h, r, 2);
        else
            DBFWriteIntegerAttribute(h, r, 2, -7 * (r + 1));
        char day[] = "20261224"; // the library writes no dates itself
        DBFWriteAttributeDirectly(h, r, 3, day);
        DBFWriteLogicalAttribute(h, r, 4, r == 0 ? 'T' : 'F');
    }
    DBFMarkRecordDeleted(h, 2, 1);
    DBFClose(h);

    formats::DbaseReader reader;
    reader.open(path, {});
    EXPECT_EQ(reader.columns(), QStringList({"NAME", "N", "I", "DAY", "OK"}));
    EXPECT_EQ(ReadTexts(reader),
              (std::vector<QStringList>{{"ümlaut €", "1234.500", "-7", "2026-12-24", "1"},
                                        {"  plain", "2469.000", "<NULL>", "2026-12-24", "0"}}));
}

TEST(DbaseReader, AFileThatIsNoDbaseIsAClearError)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("x.dbf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a dbase file");
    f.close();
    formats::DbaseReader reader;
    try {
        reader.open(f.fileName(), {});
        FAIL() << "no error";
    } catch (const formats::FormatError &e) {
        EXPECT_TRUE(e.message().startsWith("The file " + f.fileName() + " cannot be opened"));
    }
}

} // namespace
