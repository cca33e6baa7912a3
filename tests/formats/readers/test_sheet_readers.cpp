// Spreadsheets written by Gnumeric's converter (a program we did not write)
// from a text file: XLSX and ODS give back the sheet's rows.
#include "ReadRows.h"
#include "formats/readers/SheetReaders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Converts one UTF-8 CSV file to XLSX and to ODS with ssconvert and reads each result back; the
// test is skipped where ssconvert cannot be found.
TEST(SheetReader, ReadsWhatGnumericWrites)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty())
        GTEST_SKIP() << "Gnumeric's ssconvert is not installed";
    QTemporaryDir dir;
    QFile csv(dir.filePath(QStringLiteral("in.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("id,name,amount\n1,plain,12.5\n2,ümlaut €,-3\n3,,0.25\n");
    csv.close();
    // Each case pairs an output file with ssconvert's exporter name and the reader kind that must
    // read it.
    const struct
    {
        const char *file;
        const char *exporter;
        formats::SheetReader::Kind kind;
    } cases[] = {{"out.xlsx", "Gnumeric_Excel:xlsx", formats::SheetReader::Kind::Xlsx},
                 {"out.ods", "Gnumeric_OpenCalc:odf", formats::SheetReader::Kind::Ods}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString out = dir.filePath(QLatin1String(c.file));
        QProcess p;
        p.start(ssconvert,
                {QStringLiteral("--export-type=") + QLatin1String(c.exporter), csv.fileName(), out});
        // Up to two minutes are allowed. Success is judged by the output file existing, and
        // ssconvert's error output is shown if it does not.
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_TRUE(QFile::exists(out)) << p.readAllStandardError().toStdString();
        formats::SheetReader reader(c.kind);
        formats::ReadSettings s;
        // With a title row, the CSV's first line gives the column names and is not returned as
        // data.
        s.titleRow = true;
        reader.open(out, s);
        EXPECT_EQ(reader.parts().size(), 1);
        EXPECT_EQ(reader.columns(), QStringList({"id", "name", "amount"}));
        // The empty name in row 3 comes back as NULL, shown as <NULL>, since an empty cell is read
        // as no value.
        EXPECT_EQ(ReadTexts(reader),
                  (std::vector<QStringList>{
                      {"1", "plain", "12.5"}, {"2", "ümlaut €", "-3"}, {"3", "<NULL>", "0.25"}}));
    }
}

TEST(SheetReader, AFileThatIsNoZipIsAClearError)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("x.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes begin like a ZIP signature but are no archive, so open must throw FormatError.
    f.write("PK but not really");
    f.close();
    formats::SheetReader reader(formats::SheetReader::Kind::Xlsx);
    try {
        reader.open(f.fileName(), {});
        FAIL() << "no error";
    } catch (const formats::FormatError &e) {
        // Only the start of the message is checked: its words and the file's path.
        EXPECT_TRUE(e.message().startsWith("The file " + f.fileName() + " cannot be opened"));
    }
}

} // namespace

namespace {

// A Word document whose XML Python's zipfile module packed: the tables.
TEST(SheetReader, ReadsTheTablesOfAWordDocument)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    QProcess p;
    // make_samples.py is found under the directory named by QUARZEL_SOURCE_DIR and writes its
    // files into the temporary directory given as its argument.
    p.start(python, {QString::fromLocal8Bit(qgetenv("QUARZEL_SOURCE_DIR")) +
                         QStringLiteral("/tests/formats/readers/make_samples.py"),
                     dir.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    formats::SheetReader reader(formats::SheetReader::Kind::Docx);
    formats::ReadSettings s;
    s.titleRow = true;
    reader.open(dir.filePath(QStringLiteral("tables.docx")), s);
    // Each table of the document is a part named by its position counted from 1, and the first
    // table is read when no part is chosen.
    EXPECT_EQ(reader.parts(), QStringList({"1", "2"}));
    EXPECT_EQ(reader.columns(), QStringList({"id", "name"}));
    // A cell's line break, and characters that XML must escape, come back as plain text.
    EXPECT_EQ(ReadTexts(reader), (std::vector<QStringList>{{"1", "two\nlines"}, {"2", "<ümlaut & €>"}}));
}

} // namespace

namespace {

// Reads every row of an XLSX file as texts, with the first row taken as column names; both day
// counts below use it.
std::vector<QStringList> sheetRows(const QString &path)
{
    formats::SheetReader reader(formats::SheetReader::Kind::Xlsx);
    formats::ReadSettings s;
    s.titleRow = true;
    reader.open(path, s);
    return ReadTexts(reader);
}

// Gnumeric gives dates read from a text file a date style and times a time
// style; the same sheet once more in the 1904 day count.
TEST(SheetReader, DateAndTimeCellsOfAnXlsxFileComeAsIsoTexts)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (ssconvert.isEmpty() || python.isEmpty())
        GTEST_SKIP() << "Gnumeric's ssconvert or python3 is not installed";
    QTemporaryDir dir;
    QFile csv(dir.filePath(QStringLiteral("in.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The rows hold a date, a date with a time, a time alone and a plain number; row 3 leaves the
    // last three fields empty.
    csv.write("id,day,at,clock,amount\n1,2026-12-24,2026-12-24 23:59:58,12:30:15,46380\n"
              "2,1900-01-01,1900-03-01 06:00:00,00:00:01,0.5\n3,1900-02-28,,,\n");
    csv.close();
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    QProcess p;
    p.start(ssconvert, {QStringLiteral("--export-type=Gnumeric_Excel:xlsx"), csv.fileName(), out});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_TRUE(QFile::exists(out)) << p.readAllStandardError().toStdString();
    const QString out1904 = dir.filePath(QStringLiteral("out1904.xlsx"));
    // The same QProcess now runs python3. It copies each ZIP entry unchanged except
    // xl/workbook.xml, where date1904 is switched on, so every cell keeps its stored serial number
    // but the workbook counts days from 1904.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile\n"
                                    "src = zipfile.ZipFile(sys.argv[1])\n"
                                    "dst = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                                    "for i in src.infolist():\n"
                                    "    data = src.read(i.filename)\n"
                                    "    if i.filename == 'xl/workbook.xml':\n"
                                    "        data = data.replace(b'date1904=\"0\"', b'date1904=\"1\"')\n"
                                    "    dst.writestr(i, data)\n"
                                    "dst.close()\n"),
                     out, out1904});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The 1900 count has a 29 February 1900 at serial 60, so 1900-02-28 is serial 59, 1900-03-01
    // is 61 and 1900-01-01 is 1. Counting from 1904-01-01 as day 0, serial 1 is 1904-01-02, 59 is
    // 1904-02-29 and 61 is 1904-03-02. Later dates move by 1462 days, so 2026-12-24 becomes
    // 2030-12-25. Times alone are fractions of a day and stay the same, as does the plain number
    // 46380.
    const struct
    {
        const char *name;
        QString file;
        std::vector<QStringList> rows;
    } cases[] = {
        {"1900 day count, with its leap day that never was",
         out,
         {{"1", "2026-12-24", "2026-12-24 23:59:58", "12:30:15", "46380"},
          {"2", "1900-01-01", "1900-03-01 06:00:00", "00:00:01", "0.5"},
          {"3", "1900-02-28", "<NULL>", "<NULL>", "<NULL>"}}},
        {"1904 day count",
         out1904,
         {{"1", "2030-12-25", "2030-12-25 23:59:58", "12:30:15", "46380"},
          {"2", "1904-01-02", "1904-03-02 06:00:00", "00:00:01", "0.5"},
          {"3", "1904-02-29", "<NULL>", "<NULL>", "<NULL>"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each sheet must give exactly the rows of its case.
        EXPECT_EQ(sheetRows(c.file), c.rows);
    }
}

} // namespace
