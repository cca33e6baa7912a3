// Paradox, XLS, Lotus and Quattro Pro files made by programs we did not
// write (Gnumeric's converter, pxlib) or by our writers and read back
// through a library we did not write (libwps): the rows come out as the
// import expects them, and a cut-off file is a clear error.
#include "ReadRows.h"
#include "formats/readers/LegacyReaders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using Rows = std::vector<QStringList>;

// Gnumeric's converter turns a text file into the given format.
QString Convert(const QTemporaryDir &dir, const QByteArray &csvText, const QString &exporter,
                const QString &name)
{
    // Any empty result, whether the converter is missing, the input cannot be written or no output
    // appears, tells the caller to skip.
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty())
        return {};
    QFile csv(dir.filePath(QStringLiteral("in.csv")));
    if (!csv.open(QIODevice::WriteOnly))
        return {};
    csv.write(csvText);
    csv.close();
    const QString out = dir.filePath(name);
    QProcess p;
    p.start(ssconvert, {QStringLiteral("--export-type=") + exporter, csv.fileName(), out});
    // The result of the wait is not checked; success is judged only by the output file being
    // there.
    p.waitForFinished(120000);
    return QFile::exists(out) ? out : QString();
}

// The writer of the given id fills a file with typed columns.
QString Write(const QTemporaryDir &dir, const QString &id, const std::vector<formats::Column> &columns,
              const std::vector<std::vector<const char *>> &rows)
{
    // An unknown writer id gives an empty path.
    const formats::WriterInfo *info = formats::FindWriter(id);
    if (!info)
        return {};
    // The file is named with the writer's own extension.
    const QString path = dir.filePath("out." + info->extension);
    formats::Settings settings;
    // With a title row the column names are written first, and the readers, opened with titleRow
    // set, take them back as columns.
    settings.titleRow = true;
    settings.tableName = QStringLiteral("t");
    // begin, each writeRow, then finish, in this order, make the whole file.
    std::unique_ptr<formats::TableWriter> writer = info->make();
    writer->begin(path, columns, settings);
    for (const auto &values : rows) {
        std::vector<formats::Cell> cells;
        for (const char *v : values)
            cells.push_back(v ? formats::Cell{QByteArrayView(v), false} : formats::Cell{{}, true});
        writer->writeRow(formats::Row(cells));
    }
    writer->finish();
    return path;
}

// The rows mix non-ASCII letters and an emoji, a 20-digit integer, doubled quotes inside a quoted
// field, and empty fields in the middle and at the end of a line.
const QByteArray AwkwardCsv = "id,name,amount,day,note\n"
                              "1,ümlaut ÄÖÜß,12345678901234567890,2026-12-24,\"say \"\"hi\"\"\"\n"
                              "2,😀 emoji,-3.25,,plain\n"
                              "3,,0.1,2000-02-29,\n";

TEST(LegacyReaders, ReadWhatGnumericWrites)
{
    // Each case names a Gnumeric exporter, its output file, the text fed in, and the columns and
    // rows expected back.
    const struct
    {
        const char *exporter;
        const char *file;
        QByteArray csv;
        QStringList columns;
        Rows expected;
    } cases[] = {
        {"Gnumeric_Excel:excel_biff8",
         "out.xls",
         AwkwardCsv,
         {"id", "name", "amount", "day", "note"},
         {{"1", "ümlaut ÄÖÜß", "12345678901234567000", "2026-12-24", "say \"hi\""},
          {"2", "😀 emoji", "-3.25", "<NULL>", "plain"},
          {"3", "<NULL>", "0.1", "2000-02-29", "<NULL>"}}},
        // The Paradox exporter takes the field types from the title row.
        {"Gnumeric_paradox:paradox",
         "out.db",
         "\"id,I,4,0\",\"name,A,40,0\",\"amount,N,8,0\",\"day,D,4,0\",\"ok,L,1,0\"\n"
         "1,ümlaut Äß,12345.625,2026-12-24,TRUE\n"
         "2,\"say \"\"hi\"\"\",-3.25,,FALSE\n"
         "3,,0.1,2000-02-29,\n",
         {"id", "name", "amount", "day", "ok"},
         {{"1", "ümlaut Äß", "12345.625", "2026-12-24", "1"},
          {"2", "say \"hi\"", "-3.25", "<NULL>", "0"},
          {"3", "<NULL>", "0.1", "2000-02-29", "<NULL>"}}},
    };
    // In the XLS case the 20-digit number is stored as a double, so only its first 17 digits
    // survive: 12345678901234567890 comes back as 12345678901234567000. In both cases empty fields
    // come back as NULL, and in the Paradox case the logical values come back as "1" and "0".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // A new directory for each case keeps one converter's files apart from the next.
        QTemporaryDir dir;
        const QString path = Convert(dir, c.csv, QLatin1String(c.exporter), QLatin1String(c.file));
        // GTEST_SKIP leaves the whole test, so a missing exporter also skips every case after it.
        if (path.isEmpty())
            GTEST_SKIP() << "Gnumeric's ssconvert is not installed or cannot write " << c.exporter;
        // The reader is found from the file itself, the way an import finds it, and not named by
        // the test.
        const formats::ReaderInfo *info = formats::GuessReader(path);
        ASSERT_NE(info, nullptr);
        std::unique_ptr<formats::TableReader> reader = info->make();
        formats::ReadSettings s;
        s.titleRow = true;
        reader->open(path, s);
        EXPECT_EQ(reader->columns(), c.columns);
        EXPECT_EQ(ReadTexts(*reader), c.expected);
    }
}

// Files of our writers: Paradox through pxlib, WK1 and WQ1 read back by
// libwps. Texts with characters beyond code page 850 (the euro sign) and
// values of every kind the writers store.
TEST(LegacyReaders, ReadWhatTheWritersWrite)
{
    using formats::ValueKind;
    // Every value kind the writers store gets one column.
    const std::vector<formats::Column> columns = {
        {"id", ValueKind::Integer, "int", 11},       {"name", ValueKind::Text, "varchar(40)", 40},
        {"amount", ValueKind::Float, "double", 22},  {"day", ValueKind::Date, "date", 10},
        {"at", ValueKind::DateTime, "datetime", 19}, {"ok", ValueKind::Boolean, "bit(1)", 1}};
    // Row 1 puts the euro sign, which code page 850 lacks, and quotes into the text; row 2 holds
    // 0.1, which has no exact binary form, and the date 0001-01-01; row 3 is NULL in every column
    // but id.
    const std::vector<std::vector<const char *>> rows = {
        {"1", "ümlaut € \"q\"", "-12345.0625", "2026-12-24", "2026-12-24 23:59:58", "1"},
        {"2", "x", "0.1", "0001-01-01", "1999-12-31 00:00:00", "0"},
        {"3", nullptr, nullptr, nullptr, nullptr, nullptr}};
    const QStringList names = {"id", "name", "amount", "day", "at", "ok"};
    // Every value must come back as the exact text that was written, and each NULL as "<NULL>".
    const Rows expected = {{"1", "ümlaut € \"q\"", "-12345.0625", "2026-12-24", "2026-12-24 23:59:58", "1"},
                           {"2", "x", "0.1", "0001-01-01", "1999-12-31 00:00:00", "0"},
                           {"3", "<NULL>", "<NULL>", "<NULL>", "<NULL>", "<NULL>"}};
    for (const char *id : {"paradox", "wk1", "wq1"}) {
        SCOPED_TRACE(id);
        QTemporaryDir dir;
        const QString path = Write(dir, QLatin1String(id), columns, rows);
        ASSERT_FALSE(path.isEmpty());
        const formats::ReaderInfo *info = formats::GuessReader(path);
        ASSERT_NE(info, nullptr);
        // The reader guessed must have the same id as the writer that made the file.
        EXPECT_EQ(info->id, QLatin1String(id));
        std::unique_ptr<formats::TableReader> reader = info->make();
        formats::ReadSettings s;
        s.titleRow = true;
        reader->open(path, s);
        EXPECT_EQ(reader->columns(), names);
        EXPECT_EQ(ReadTexts(*reader), expected);
    }
}

// Every reader on a file cut off in the middle: a FormatError that names
// the file, never a crash and never rows made up from what is missing.
TEST(LegacyReaders, ACutOffFileIsAClearError)
{
    using formats::ValueKind;
    // The 400 equal rows give each file enough length for the cuts at half and at 97 percent.
    std::vector<std::vector<const char *>> rows;
    for (int i = 0; i < 400; ++i)
        rows.push_back({"12345", "some text to fill the file"});
    const std::vector<formats::Column> columns = {{"n", ValueKind::Integer, "int", 11},
                                                  {"t", ValueKind::Text, "varchar(40)", 40}};
    struct Case
    {
        const char *reader;
        QString path;
    };
    QTemporaryDir dir;
    std::vector<Case> cases = {{"paradox", Write(dir, "paradox", columns, rows)},
                               {"wk1", Write(dir, "wk1", columns, rows)},
                               {"wq1", Write(dir, "wq1", columns, rows)}};
    QByteArray csv = "n,t\n";
    for (int i = 0; i < 400; ++i)
        csv += "12345,some text to fill the file\n";
    // An XLS case is added only when Gnumeric can make the file; the other three come from the
    // writers.
    if (const QString xls = Convert(dir, csv, "Gnumeric_Excel:excel_biff8", "out.xls"); !xls.isEmpty())
        cases.push_back({"xls", xls});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reader);
        // Each file is cut twice, at half its length and at 97 percent of it.
        for (const double part : {0.5, 0.97}) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray whole = file.readAll();
            file.close();
            const QString cut = dir.filePath(QStringLiteral("cut_") + QFileInfo(c.path).fileName());
            QFile out(cut);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            // The length is the product truncated toward zero: a file of 10000 bytes cut at 0.97
            // keeps 9700.
            out.write(whole.left(qsizetype(whole.size() * part)));
            out.close();
            std::unique_ptr<formats::TableReader> reader =
                formats::FindReader(QLatin1String(c.reader))->make();
            try {
                formats::ReadSettings s;
                reader->open(cut, s);
                formats::Row row;
                // Every row is drained, so an error met only while reading rows still counts.
                while (reader->next(row)) {
                }
                // ADD_FAILURE does not leave the test, so the other cut and the other readers
                // still run.
                ADD_FAILURE() << "no error at " << part;
            } catch (const formats::FormatError &e) {
                // The message must hold the cut file's path or start with "Record".
                EXPECT_TRUE(e.message().contains(cut) || e.message().startsWith("Record"))
                    << e.message().toStdString();
            }
        }
    }
}

// A Paradox table whose chain of data blocks loops or points past the file:
// pxlib would walk it round for ever or read past the end, so the reader
// refuses the file as damaged before pxlib sees it.
TEST(LegacyReaders, AParadoxTableWithADamagedBlockChainIsRefused)
{
    using formats::ValueKind;
    std::vector<std::vector<const char *>> rows(400, {"12345", "some text to fill the file"});
    QTemporaryDir dir;
    const QString path =
        Write(dir, "paradox",
              {{"n", ValueKind::Integer, "int", 11}, {"t", ValueKind::Text, "varchar(40)", 40}}, rows);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    // Reads the little-endian 16-bit value at the given offset of the file.
    const auto u16 = [&](qsizetype at) { return int(quint8(whole[at])) | int(quint8(whole[at + 1])) << 8; };
    // The block size is the byte at 0x05 times 1024: a byte of 2 gives blocks of 2048 bytes.
    const int headerSize = u16(0x02), blockSize = quint8(whole[0x05]) * 1024, firstBlock = u16(0x0E);
    // The value at 0x0C must be above 2, which the message ties to the table having a few blocks.
    ASSERT_GT(u16(0x0C), 2) << "the table needs a few blocks";
    // Blocks are counted from 1 and follow the header: with a 2048-byte header, 2048-byte blocks
    // and first block 1, the first block starts at byte 2048.
    const qsizetype firstBlockAt = headerSize + qsizetype(firstBlock - 1) * blockSize;
    // The first two bytes of the first block are overwritten twice, once with the block's own
    // number, so that the chain points back to itself, and once with 0xFFFF, a block past this
    // file's end.
    for (const int next : {firstBlock, 0xFFFF}) {
        SCOPED_TRACE(next);
        QByteArray damaged = whole;
        // Low byte first, the same order that u16 reads.
        damaged[firstBlockAt] = char(next & 0xFF);
        damaged[firstBlockAt + 1] = char(next >> 8);
        const QString bad = dir.filePath(QStringLiteral("damaged.db"));
        QFile out(bad);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        std::unique_ptr<formats::TableReader> reader = formats::FindReader(QStringLiteral("paradox"))->make();
        try {
            // The refusal must come from open, before any row is read.
            reader->open(bad, {});
            ADD_FAILURE() << "no error";
        } catch (const formats::FormatError &e) {
            EXPECT_EQ(e.message(),
                      "The file " + bad + " cannot be read as Paradox: it is damaged or truncated.");
        }
    }
}

// A text file given to each reader: the error says it is not that format.
TEST(LegacyReaders, AFileOfAnotherFormatIsNamedSo)
{
    QTemporaryDir dir;
    const struct
    {
        const char *reader;
        const char *file;
        const char *format;
    } cases[] = {{"paradox", "t.db", "Paradox"},
                 {"xls", "t.xls", "Excel (XLS)"},
                 {"wk1", "t.wk1", "Lotus / Quattro Pro"},
                 {"wq1", "t.wq1", "Lotus / Quattro Pro"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reader);
        QFile f(dir.filePath(QLatin1String(c.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The same two lines of text repeated 40 times give each reader a file of 2000 bytes, none
        // of it in that reader's format.
        f.write(QByteArray("id;name\n1;plain text, not a table of this format\n").repeated(40));
        f.close();
        // Each reader is named by its id, so it is made to read the file whatever its extension
        // says.
        std::unique_ptr<formats::TableReader> reader = formats::FindReader(QLatin1String(c.reader))->make();
        try {
            reader->open(f.fileName(), {});
            ADD_FAILURE() << "no error";
        } catch (const formats::FormatError &e) {
            // The two Lotus ids share one format name in the message.
            EXPECT_EQ(e.message(), "The file " + f.fileName() + " is not in the format " + c.format + ".");
        }
    }
}

TEST(LegacyReaders, TheFirstBytesTellTheFormat)
{
    QTemporaryDir dir;
    // Writes the bytes and returns the path; the QFile is destroyed on return, which closes it, so
    // the bytes are on disk before GuessReader reads them.
    const auto file = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const struct
    {
        QString name;
        QByteArray bytes;
        const char *reader;
    } cases[] = {
        {"a.bin", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'), "xls"},
        {"b.dat", QByteArray("\0\0\2\0\x06\x04", 6), "wk1"},
        {"c.wks", QByteArray("\0\0\2\0\x04\x04", 6), "wk1"},
        {"d.dat", QByteArray("\0\0\2\0\x20\x51", 6), "wq1"},
        {"e.db", QByteArray("SQLite format 3\0", 16), "sqlite"},
        {"f.db", QByteArray("\x39\0\0\x08\2\2", 6), "paradox"},
        {"g.xls", QByteArray("id;name\n"), "xls"},
    };
    // e.db and f.db share an extension yet go to different readers, and b.dat and c.wks go to wk1,
    // so those cases are told apart by their bytes; g.xls holds plain text and is still expected
    // to go to the xls reader.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const formats::ReaderInfo *info = formats::GuessReader(file(c.name, c.bytes));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->id, QLatin1String(c.reader));
    }
}

// A workbook of two sheets that Gnumeric merged from two text files: the
// sheets are listed, the one asked for is read, one that is not there is
// named in the error.
TEST(LegacyReaders, SheetsAreListedAndChosenByName)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty())
        GTEST_SKIP() << "Gnumeric's ssconvert is not installed";
    QTemporaryDir dir;
    QStringList inputs;
    // The two text files become the two sheets, each named after its file.
    for (const auto &[name, text] :
         {std::pair{"first.csv", "a\n1\n"}, std::pair{"second.csv", "b,c\n2,x\n3,y\n"}}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        inputs << f.fileName();
    }
    const QString path = dir.filePath(QStringLiteral("two.xls"));
    QProcess p;
    p.start(ssconvert,
            QStringList{"--merge-to=" + path, "--export-type=Gnumeric_Excel:excel_biff8"} + inputs);
    ASSERT_TRUE(p.waitForFinished(120000));
    // Without the workbook the test stops and shows the converter's error output.
    ASSERT_TRUE(QFile::exists(path)) << p.readAllStandardError().toStdString();

    formats::XlsReader reader;
    formats::ReadSettings s;
    s.titleRow = true;
    // The part chooses the sheet by its name.
    s.part = QStringLiteral("second.csv");
    reader.open(path, s);
    EXPECT_EQ(reader.parts(), QStringList({"first.csv", "second.csv"}));
    EXPECT_EQ(reader.columns(), QStringList({"b", "c"}));
    EXPECT_EQ(ReadTexts(reader), (Rows{{"2", "x"}, {"3", "y"}}));
    // The title row is row 1 and the data rows are 2 and 3, so after the last row has been read
    // the position is "Row 3".
    EXPECT_EQ(reader.position(), "Row 3");

    // A one-sheet Lotus file, so a missing sheet is tried on both the XLS and the WK1 reader.
    const QString wk1 = Write(dir, "wk1", {{"n", formats::ValueKind::Integer, {}}},
                              std::vector<std::vector<const char *>>{{"1"}});
    for (const QString &file : {path, wk1}) {
        SCOPED_TRACE(file.toStdString());
        std::unique_ptr<formats::TableReader> r = formats::GuessReader(file)->make();
        // Both readers must refuse with the same message naming the missing sheet.
        s.part = QStringLiteral("Nowhere");
        try {
            r->open(file, s);
            ADD_FAILURE() << "no error";
        } catch (const formats::FormatError &e) {
            EXPECT_EQ(e.message(), "The file " + file + " has no sheet Nowhere.");
        }
    }
}

} // namespace
