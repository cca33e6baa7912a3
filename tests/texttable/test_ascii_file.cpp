// Whole text table files: reading fixtures, writing, atomic replacement and
// log mode.
#include "dataset/DatabaseError.h"
#include "support/FileSizeLimit.h"
#include "texttable/AsciiFile.h"
#include "texttable/AsciiFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Returns an empty array for a missing file, so tests that care whether a file exists check
// QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The values of a parsed record as texts ("<null>" for no value).
QStringList texts(const AsciiFile::Record &r)
{
    QStringList out;
    // parse gives an empty QByteArray both for a NULL value and for a quoted empty value, and both
    // show as "<null>".
    for (const QByteArray &v : r)
        out.append(v.isEmpty() ? QStringLiteral("<null>") : QString::fromUtf8(v));
    return out;
}

// Returns the permission bits including setuid, setgid and sticky, or -1 when stat fails.
int posixMode(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

TEST(AsciiFileRead, RecordLinesFixtures)
{
    // Short lines are padded with NULL up to the column count, and a blank line is a record of
    // NULLs. A lone CR or LF ends a line like CRLF, and a last line without an end is still read.
    struct Case
    {
        const char *name;
        QByteArray file;
        QList<QStringList> records;
    } cases[] = {
        {"trailing NULLs and short lines",
         "a,b,c\r\na,,\r\nx\r\n,,z\r\n",
         {{"a", "<null>", "<null>"}, {"x", "<null>", "<null>"}, {"<null>", "<null>", "z"}}},
        {"blank line is a record without values", "a,b\r\n\r\n1,2\r\n", {{"<null>", "<null>"}, {"1", "2"}}},
        {"single empty value", "a\r\n\"\"\r\n", {{"<null>"}}},
        {"lone CR and LF line ends, no final end", "a\r1\n2\r\n3", {{"1"}, {"2"}, {"3"}}},
        {"quoted awkward values", "a,b\r\n\"x, y\",\"say \"\"hi\"\"\"\r\n", {{"x, y", "say \"hi\""}}},
        {"name given twice reads the first position", "a,b,A\r\n1,2,3\r\n", {{"1", "2", "1"}}},
        {"schema line ends at NUL", QByteArray("a,b\0,c\r\n1,2,3\r\n", 15), {{"1", "2"}}},
        {"columns in schema order", "\"b:TYPE=INT\",a\r\n5,x\r\n", {{"5", "x"}}},
        {"leading blanks kept on strings", "a\r\n\"  x\"\r\n", {{"  x"}}},
        {"empty file", "", {}},
    };
    // The NUL case passes the length 15 so the embedded zero byte stays in the data. The schema
    // ends at that byte, leaving columns a and b, and the third value 3 is dropped.
    for (const Case &c : cases) {
        const AsciiFile::Table t = AsciiFile::parse(c.file, "t");
        QList<QStringList> got;
        for (const AsciiFile::Record &r : t.records)
            got.append(texts(r));
        EXPECT_EQ(got, c.records) << c.name;
    }
}

TEST(AsciiFileRead, EncodingUtf8OrWindows1252)
{
    // Valid UTF-8 (with a BOM an old editor may have added).
    const AsciiFile::Table utf8 = AsciiFile::parse("\xEF\xBB\xBFname\r\nM\xC3\xBCller\r\n", "t");
    ASSERT_EQ(utf8.columns.size(), 1);
    EXPECT_EQ(utf8.columns[0].name, "name");
    EXPECT_EQ(QString::fromUtf8(utf8.records[0][0]), QString::fromUtf8("Müller"));
    // Not UTF-8: read as Windows-1252, including the euro sign at 0x80.
    const AsciiFile::Table ansi = AsciiFile::parse("name,x\r\nM\xFCller \x80\r\n", "t");
    // The second file's record is not valid UTF-8, so its bytes are taken as Windows-1252 and the
    // values come back as UTF-8, with 0x80 giving the euro sign.
    EXPECT_EQ(QString::fromUtf8(ansi.records[0][0]), QString::fromUtf8("Müller"));
    EXPECT_EQ(QString::fromUtf8(ansi.records[0][1]), QString::fromUtf8("€"));
}

TEST(AsciiFileRead, BlobColumns)
{
    // A blob value starting with 0x is decoded from hex, while other text such as raw is kept as
    // bytes. A memo column keeps 0x00 as text.
    const AsciiFile::Table t =
        AsciiFile::parse("b:TYPE=BLOB,m:TYPE=MEMO\r\n0x00FF10,0x00\r\nraw,\"memo text\"\r\n", "t");
    ASSERT_EQ(t.records.size(), 2);
    EXPECT_EQ(t.records[0][0], QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(t.records[0][1], QByteArray("0x00")); // a memo is text
    EXPECT_EQ(t.records[1][0], QByteArray("raw"));
    EXPECT_EQ(t.records[1][1], QByteArray("memo text"));
}

TEST(AsciiFileWrite, ComposeRoundTrip)
{
    // compose adds the FLAGS, cuts toolongvalue to SIZE=5 as toolo, keeps "a b" quoted because of
    // its blank, and writes NULLs as empty values. Its output parses and composes back to the same
    // bytes.
    const QByteArray file =
        "id:TYPE=AUTOINC:AUTOINC=3,name:TYPE=STR:SIZE=5,b:TYPE=BLOB:SIZE=9,d:TYPE=DATE\r\n"
        "1,\"a b\",0x0001,2003-07-31\r\n"
        "2,toolongvalue,,\r\n"
        ",,,\r\n";
    const AsciiFile::Table t = AsciiFile::parse(file, "t");
    const QByteArray out = AsciiFile::compose(t.columns, t.records);
    EXPECT_EQ(out, "id:TYPE=AUTOINC:FLAGS=512:AUTOINC=3,name:TYPE=STR:SIZE=5,b:TYPE=BLOB:SIZE=9:FLAGS=144,"
                   "d:TYPE=DATE\r\n"
                   "1,\"a b\",0x0001,2003-07-31\r\n"
                   "2,toolo,,\r\n"
                   ",,,\r\n");
    // Reading what was written gives it back unchanged.
    const AsciiFile::Table again = AsciiFile::parse(out, "t");
    EXPECT_EQ(AsciiFile::compose(again.columns, again.records), out);
}

TEST(AsciiFileWrite, OneColumnEmptyValueAndLineBreakRefused)
{
    // parseSchema reads one schema line, and a bare name becomes a string of size 20.
    QList<TAsciiFieldInfo> cols = AsciiFormat::parseSchema(u"a", "t");
    // A single empty value is written as "" rather than as a blank line. A value holding a line
    // break is refused with EDatabaseError.
    EXPECT_EQ(AsciiFile::compose(cols, {{QByteArray()}}), "a:TYPE=STR:SIZE=20\r\n\"\"\r\n");
    EXPECT_THROW(AsciiFile::compose(cols, {{"two\nlines"}}), EDatabaseError);
}

TEST(AsciiFileWrite, PathsAndExtensions)
{
    // The .dat extension is added only when the last path part has none. The dot in q.d does not
    // count, and list.txt keeps its own extension.
    EXPECT_EQ(AsciiFile::joinPath("/opt/q", "profile"), "/opt/q/profile");
    EXPECT_EQ(AsciiFile::withDefaultExtension("/opt/q/profile"), "/opt/q/profile.dat");
    EXPECT_EQ(AsciiFile::withDefaultExtension("/opt/q/list.txt"), "/opt/q/list.txt");
    EXPECT_EQ(AsciiFile::withDefaultExtension("/opt/q.d/profile"), "/opt/q.d/profile.dat");
}

class AsciiFileSave : public ::testing::Test
{
protected:
    void TearDown() override { AsciiFile::setBeforeCommitHook({}); }
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(name); }
    // Two rows of two columns. Column a has no TYPE and is written as a string of size 20.
    AsciiFile::Table table = AsciiFile::parse("a,b:TYPE=INT\r\nx,1\r\ny,2\r\n", "t");
};

TEST_F(AsciiFileSave, NewFileIsPrivateExistingKeepsItsMode)
{
    // A new file gets mode 0600, while replacing an existing file keeps its mode, here 0644.
    const QString p = path("new.dat");
    AsciiFile::save(p, table.columns, table.records);
    EXPECT_EQ(posixMode(p), 0600);
    EXPECT_EQ(readAll(p), "a:TYPE=STR:SIZE=20,b:TYPE=INT\r\nx,1\r\ny,2\r\n");

    const QString shared = path("shared.dat");
    writeFile(shared, "old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0644), 0);
    AsciiFile::save(shared, table.columns, table.records);
    EXPECT_EQ(posixMode(shared), 0644);
}

TEST_F(AsciiFileSave, NothingToWriteLeavesTheFileAlone)
{
    // With no columns, save writes nothing. An existing file keeps its bytes even when records are
    // given, and a missing file is not created.
    const QString p = path("keep.dat");
    writeFile(p, "whatever\r\n");
    AsciiFile::save(p, {}, {});
    EXPECT_EQ(readAll(p), "whatever\r\n");
    // A file whose schema line is blank has records but no columns: still untouched.
    const AsciiFile::Table noColumns = AsciiFile::parse("\r\nsome,data\r\n", "t");
    ASSERT_EQ(noColumns.records.size(), 1);
    AsciiFile::save(p, noColumns.columns, noColumns.records);
    EXPECT_EQ(readAll(p), "whatever\r\n");
    AsciiFile::save(path("none.dat"), {}, {});
    EXPECT_FALSE(QFile::exists(path("none.dat")));
}

TEST_F(AsciiFileSave, InterruptedBeforeRenameLeavesTheOldFile)
{
    // The hook's exception passes through save unchanged. The old file stays, and no temporary
    // file remains in the directory.
    const QString p = path("t.dat");
    writeFile(p, "old contents\r\n");
    AsciiFile::setBeforeCommitHook([](const QString &) { throw std::runtime_error("crash"); });
    EXPECT_THROW(AsciiFile::save(p, table.columns, table.records), std::runtime_error);
    EXPECT_EQ(readAll(p), "old contents\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"t.dat"}); // no temporary left behind
}

TEST_F(AsciiFileSave, FullDiskLeavesTheOldFile)
{
    // A file size limit makes the write fail the way a full disk does; a
    // small table fits in a write buffer, a large one does not.
    AsciiFile::Table big = table;
    for (int i = 0; i < 2000; ++i)
        big.records.append({QByteArray("some longer value to fill the file"), QByteArray("12345")});
    const QByteArray old = QByteArray("old contents\r\n").repeated(20);
    // Both tables must fail the same way: save throws EDatabaseError, the old bytes stay, and only
    // t.dat is left in the directory.
    for (const AsciiFile::Table *t : {&table, &big}) {
        SCOPED_TRACE(t->records.size());
        const QString p = path("t.dat");
        writeFile(p, old);
        FileSizeLimit limit(8);
        ASSERT_TRUE(limit.Active());
        EXPECT_THROW(AsciiFile::save(p, t->columns, t->records), EDatabaseError);
        EXPECT_EQ(readAll(p), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"t.dat"});
    }
}

TEST_F(AsciiFileSave, UnwritableDirectoryIsAnError)
{
    // save does not create missing directories; it throws EDatabaseError instead.
    const QString p = dir.filePath("missing/sub/t.dat");
    EXPECT_THROW(AsciiFile::save(p, table.columns, table.records), EDatabaseError);
}

TEST_F(AsciiFileSave, LogModeAppends)
{
    // In log mode, the first save on a missing file writes the schema and all records. Later saves
    // add only the given records after the existing lines.
    const QString p = path("log.dat");
    AsciiFile::save(p, table.columns, table.records, true);
    EXPECT_EQ(readAll(p), "a:TYPE=STR:SIZE=20,b:TYPE=INT\r\nx,1\r\ny,2\r\n");
    AsciiFile::save(p, table.columns, {{"z", "3"}}, true);
    EXPECT_EQ(readAll(p), "a:TYPE=STR:SIZE=20,b:TYPE=INT\r\nx,1\r\ny,2\r\nz,3\r\n");
    // An existing file without a final line end gets one before the new lines.
    writeFile(p, "a,b\r\nq,9");
    // The file's own schema line a,b is kept as written and is not replaced by the table's
    // canonical one.
    AsciiFile::save(p, table.columns, {{"z", "3"}}, true);
    EXPECT_EQ(readAll(p), "a,b\r\nq,9\r\nz,3\r\n");
    // An empty file gets the schema line first.
    writeFile(p, "");
    AsciiFile::save(p, table.columns, {{"z", "3"}}, true);
    EXPECT_EQ(readAll(p), "a:TYPE=STR:SIZE=20,b:TYPE=INT\r\nz,3\r\n");
}
