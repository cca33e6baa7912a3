// TAsciiDataset: loading, editing and saving text tables through the
// record-set interface.
#include "dataset/DatabaseError.h"
#include "dataset/TDataSource.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedPrompts.h"
#include "texttable/AsciiFile.h"
#include "texttable/TAsciiDataset.h"
#include "texttable/TAsciiStringField.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The schema line that a table declared by declareProfile writes. Tests expect the file to hold
// it, then CRLF, then the record lines.
const QByteArray profileSchema =
    "prof_name:TYPE=STR:SIZE=100,prof_server:TYPE=STR:SIZE=100,prof_user:TYPE=STR:SIZE=100,"
    "prof_pw:TYPE=STR:SIZE=100,prof_port:TYPE=INT:DEFAULT=3306,prof_db:TYPE=STR:SIZE=150,"
    "prof_kompress:TYPE=STR:SIZE=1:DEFAULT=J,prof_loginpw:TYPE=STR:SIZE=1:DEFAULT=N";

// Each test gets its own temporary directory for the table files. It also gets a ScriptedPrompts
// whose messages() and asked() show what the dataset reported to the user.
class AsciiDataset : public ::testing::Test
{
protected:
    // The before-commit hook is global to AsciiFile, so a throwing hook left set by one test would
    // make every later save fail.
    void TearDown() override { AsciiFile::setBeforeCommitHook({}); }

    // Table files sit directly in the temporary directory with the .dat extension that the dataset
    // adds to a bare table name, e.g. table "t" is <dir>/t.dat.
    QString path(const QString &table) const { return dir.path() + "/" + table + ".dat"; }
    void write(const QString &table, const QByteArray &bytes)
    {
        QFile f(path(table));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file reads as "<missing>", so it never equals an expected content, not even an
    // empty one.
    QByteArray read(const QString &table) const
    {
        QFile f(path(table));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Opens table t on the temporary directory.
    void open(TAsciiDataset &t, const QString &table)
    {
        // The database name and table name together give the file. Open then loads it or, for a
        // table with declared fields, creates it.
        t.SetDatabaseName(dir.path());
        t.SetTableName(table);
        t.Open();
    }
    // The values of one column over all rows ("-" for NULL).
    static QStringList column(TAsciiDataset &t, const QString &name)
    {
        // Reads every row by index through IsNullAt and AsStringAt instead of moving the cursor,
        // so a test can still check the current record after calling it.
        QStringList out;
        TField *f = t.FieldByName(name);
        for (qint64 r = 0; r < t.RowCount(); ++r)
            out.append(f->IsNullAt(r) ? QStringLiteral("-") : f->AsStringAt(r));
        return out;
    }
    // Declares the profile table's columns as persistent fields.
    static void declareProfile(TAsciiDataset &t)
    {
        // Mirrors profileSchema column by column: four strings of size 100, the integer port with
        // default 3306, prof_db of size 150, and two one-character flags with defaults J and N.
        for (auto [name, size] :
             {std::pair{"prof_name", 100}, {"prof_server", 100}, {"prof_user", 100}, {"prof_pw", 100}}) {
            t.AddField<TAsciiStringField>(name, size);
        }
        t.AddField<TIntegerField>("prof_port")->SetDefaultExpression("3306");
        t.AddField<TAsciiStringField>("prof_db", 150);
        t.AddField<TAsciiStringField>("prof_kompress", 1)->SetDefaultExpression("J");
        t.AddField<TAsciiStringField>("prof_loginpw", 1)->SetDefaultExpression("N");
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
};

} // namespace

// With neither a file nor declared fields there is no schema to write. Open still succeeds with no
// fields and reports the missing table once, and Close creates no file.
TEST_F(AsciiDataset, MissingFileWithoutDeclaredFieldsOpensEmptyWithMessage)
{
    TAsciiDataset t;
    open(t, "nothing");
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.FieldCount(), 0);
    EXPECT_EQ(prompts.messages(), QStringList{"Table " + path("nothing") + " does not exists"});
    t.Close();
    EXPECT_FALSE(QFile::exists(path("nothing")));
}

// A declared table whose file is missing is created at Open with only its schema line and
// permission bits 0600, without a message. After that, each Post rewrites the file at once.
TEST_F(AsciiDataset, MissingFileWithDeclaredFieldsIsCreated)
{
    {
        TAsciiDataset t;
        declareProfile(t);
        open(t, "profile");
        EXPECT_TRUE(prompts.messages().isEmpty());
        EXPECT_EQ(read("profile"), profileSchema + "\r\n");
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path("profile")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u); // it will hold passwords

        // A new profile takes the declared defaults.
        t.Append();
        t.FieldByName("prof_name")->SetAsString("local");
        t.Post();
        // Unset columns take their DEFAULT expressions when the record is posted. prof_db has no
        // default, so it stays NULL and is written as an empty value.
        EXPECT_EQ(t.FieldByName("prof_port")->AsInteger(), 3306);
        EXPECT_EQ(t.FieldByName("prof_kompress")->AsString(), "J");
        EXPECT_EQ(t.FieldByName("prof_loginpw")->AsString(), "N");
        EXPECT_TRUE(t.FieldByName("prof_db")->IsNull());
        EXPECT_EQ(read("profile"), profileSchema + "\r\nlocal,,,,3306,,J,N\r\n");
    }
    // Closing rewrote the same canonical text.
    EXPECT_EQ(read("profile"), profileSchema + "\r\nlocal,,,,3306,,J,N\r\n");
}

// OnFile runs during Open with the dataset and the path it resolved, before the default extension
// is added. The callback sees <dir>/first and changes it to <dir>/other, so the file actually read
// is other.dat.
TEST_F(AsciiDataset, OnFileRedirectsOrAbandons)
{
    write("other", "a\r\nx\r\n");
    TAsciiDataset t;
    t.OnFile = [&](TAsciiDataset *server, QString &file, bool &) {
        EXPECT_EQ(server, &t);
        EXPECT_EQ(file, dir.path() + "/first");
        file = dir.path() + "/other";
    };
    open(t, "first");
    EXPECT_EQ(column(t, "a"), QStringList{"x"});
    t.Close();

    // Clearing proceed aborts the open with EAbort, leaves the dataset inactive and shows no
    // message.
    t.OnFile = [](TAsciiDataset *, QString &, bool &proceed) { proceed = false; };
    EXPECT_THROW(t.Open(), EAbort);
    EXPECT_FALSE(t.Active());
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(AsciiDataset, OpenAndCloseRewritesCanonically)
{
    // The schema line has options the writer does not keep (FORMAT, MAXSIZE) and columns with no
    // size. The hex blob value is decoded to bytes at load.
    write("t", "a:TYPE=STR:SIZE=10:FORMAT=xx:MAXSIZE=99,b:TYPE=BLOB,m:TYPE=MEMO,id:TYPE=AUTOINC\r\n"
               "x,0x00FF,memo,5\r\n");
    TAsciiDataset t;
    open(t, "t");
    EXPECT_EQ(t.FieldByName("b")->AsBytes(), QByteArray("\x00\xff", 2));
    t.Close();
    // The rewrite drops FORMAT and MAXSIZE and keeps the declared SIZE=10. It gives the blob and
    // memo the size 20 used when none is declared and adds FLAGS and an AUTOINC counter. The
    // record line comes back byte for byte.
    EXPECT_EQ(read("t"), "a:TYPE=STR:SIZE=10,b:TYPE=BLOB:SIZE=20:FLAGS=144,m:TYPE=MEMO:SIZE=20:FLAGS=16,"
                         "id:TYPE=AUTOINC:FLAGS=512:AUTOINC=1\r\nx,0x00FF,memo,5\r\n");
}

TEST_F(AsciiDataset, AutoIncrementCountersAfterThreeAppends)
{
    // An AUTOINC column is read-only and numbered by the dataset. Three appends get 1, 2 and 3,
    // and the schema line then stores 4 as the counter.
    write("t", "id:TYPE=AUTOINC,name\r\n");
    TAsciiDataset t;
    open(t, "t");
    EXPECT_TRUE(t.FieldByName("id")->ReadOnly());
    for (const char *name : {"a", "b", "c"}) {
        t.Append();
        t.FieldByName("name")->SetAsString(name);
        t.Post();
    }
    EXPECT_EQ(column(t, "id"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(read("t"),
              "id:TYPE=AUTOINC:FLAGS=512:AUTOINC=4,name:TYPE=STR:SIZE=20\r\n1,a\r\n2,b\r\n3,c\r\n");
}

TEST_F(AsciiDataset, InsertInTheMiddleAndRenumber)
{
    // RecNo counts from 0, so SetRecNo(2) selects the row holding 3. Insert puts the new row in
    // its place and pushes 3, 4 and 5 down. After the post the cursor stays on the new row at 2,
    // and the six rows end at RecNo 5.
    write("t", "n\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
    TAsciiDataset t;
    open(t, "t");
    t.SetRecNo(2);
    t.Insert();
    t.FieldByName("n")->SetAsString("new");
    t.Post();
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.FieldByName("n")->AsString(), "new");
    EXPECT_EQ(column(t, "n"), QStringList({"1", "2", "new", "3", "4", "5"}));
    t.Last();
    EXPECT_EQ(t.RecNo(), 5);
    EXPECT_EQ(read("t"), "n:TYPE=STR:SIZE=20\r\n1\r\n2\r\nnew\r\n3\r\n4\r\n5\r\n");
}

TEST_F(AsciiDataset, DeleteLastAndOnlyRecord)
{
    // Deleting the last row moves the cursor to the new last row (RecNo 1, value 2). Deleting the
    // first row moves it to the row that followed. Deleting the only row leaves an empty table
    // whose file keeps just its schema line.
    write("t", "n\r\n1\r\n2\r\n3\r\n");
    TAsciiDataset t;
    open(t, "t");
    t.Last();
    t.Delete();
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(t.FieldByName("n")->AsString(), "2");
    EXPECT_EQ(read("t"), "n:TYPE=STR:SIZE=20\r\n1\r\n2\r\n");
    t.First();
    t.Delete();
    EXPECT_EQ(t.FieldByName("n")->AsString(), "2");
    t.Delete();
    EXPECT_EQ(t.RowCount(), 0);
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(read("t"), "n:TYPE=STR:SIZE=20\r\n");
}

TEST_F(AsciiDataset, EditCancelRestoresEditPostWritesAtOnce)
{
    // In edit mode, field assignments go straight into the stored row, as AsStringAt(0) shows, so
    // Cancel has to put the old value back. The file changes only on Post, and then in canonical
    // form.
    write("t", "a,b\r\nx,1\r\n");
    TAsciiDataset t;
    open(t, "t");
    t.Edit();
    t.FieldByName("a")->SetAsString("changed");
    // The stored record shows the new value before the post.
    EXPECT_EQ(t.FieldByName("a")->AsStringAt(0), "changed");
    t.Cancel();
    EXPECT_EQ(t.FieldByName("a")->AsString(), "x");
    EXPECT_EQ(read("t"), "a,b\r\nx,1\r\n"); // nothing saved yet

    t.Edit();
    t.FieldByName("b")->SetAsString("2");
    t.Post();
    EXPECT_EQ(read("t"), "a:TYPE=STR:SIZE=20,b:TYPE=STR:SIZE=20\r\nx,2\r\n");
}

TEST_F(AsciiDataset, ValuesByColumnKind)
{
    // The string column has only SIZE and no TYPE, and the date uses slashes. The datetime has an
    // impossible day (February 30). The second row holds a blank-only string, a non-number and an
    // out-of-range float.
    write("t", "s:SIZE=5,i:TYPE=INT,f:TYPE=FLOAT,d:TYPE=DATE,tm:TYPE=TIME,dt:TYPE=DATETIME,b:TYPE=BLOB\r\n"
               "\"  x\",7,1.5,2003/7/31,10:11:12,\"2003-02-30 01:02:03\",0x00\r\n"
               "\"   \",bad,1e999,,,,\r\n");
    TAsciiDataset t;
    open(t, "t");
    EXPECT_EQ(t.FieldByName("s")->AsString(), "  x"); // leading blanks kept
    EXPECT_EQ(t.FieldByName("i")->AsInteger(), 7);
    EXPECT_EQ(t.FieldByName("f")->AsFloat(), 1.5);
    EXPECT_EQ(t.FieldByName("d")->AsVariant().toDate(), QDate(2003, 7, 31));
    EXPECT_EQ(t.FieldByName("tm")->AsVariant().toTime(), QTime(10, 11, 12));
    // The impossible date part reads as 1899-12-30, while the time part 01:02:03 is still read.
    EXPECT_EQ(t.FieldByName("dt")->AsDateTime().date(), QDate(1899, 12, 30));
    EXPECT_EQ(t.FieldByName("dt")->AsDateTime().time(), QTime(1, 2, 3));
    EXPECT_EQ(t.FieldByName("b")->AsBytes(), QByteArray(1, '\0'));

    // Invalid texts are kept as loaded and only fail when read as numbers: "bad" is no integer and
    // 1e999 overflows a double.
    t.Next();
    EXPECT_TRUE(t.FieldByName("s")->IsNull()); // only blanks
    EXPECT_THROW(t.FieldByName("i")->AsInteger(), EConvertError);
    EXPECT_THROW(t.FieldByName("f")->AsFloat(), EConvertError);

    t.Edit();
    // Assignments are checked too. "12a" is refused, and so is "1,5" because the comma is not
    // taken as a decimal point; the old values stay.
    EXPECT_THROW(t.FieldByName("i")->SetAsString("12a"), EConvertError);
    EXPECT_THROW(t.FieldByName("f")->SetAsString("1,5"), EConvertError);
    t.FieldByName("s")->SetAsString("");
    t.FieldByName("i")->SetAsInteger(-12);
    t.FieldByName("f")->SetAsFloat(1e20);
    t.FieldByName("d")->SetAsVariant(QDate(2024, 2, 29));
    t.FieldByName("tm")->SetAsVariant(QTime(23, 59, 58));
    t.FieldByName("dt")->SetAsDateTime(QDateTime(QDate(2001, 1, 2), QTime(3, 4, 5), Qt::UTC));
    t.FieldByName("b")->SetAsBytes(QByteArray("\x00\x10\xfe", 3));
    t.Post();
    EXPECT_TRUE(t.FieldByName("s")->IsNull()); // an empty string reads back as NULL
    // In the written line, the empty string becomes an empty value and the float becomes 1E20. The
    // date and time are in ISO form, the datetime is quoted because it holds a blank, and the blob
    // is uppercase hex after 0x.
    EXPECT_TRUE(read("t").endsWith("\r\n,-12,1E20,2024-02-29,23:59:58,\"2001-01-02 03:04:05\",0x0010FE\r\n"))
        << read("t").toStdString();
}

TEST_F(AsciiDataset, LineBreakIsRefused)
{
    // Both LF and CR are refused in a plain string and in a memo. Each refused assignment leaves
    // the old value, so the post writes x and y unchanged.
    write("t", "a,m:TYPE=MEMO\r\nx,y\r\n");
    TAsciiDataset t;
    open(t, "t");
    t.Edit();
    for (const char *field : {"a", "m"}) {
        for (const char *value : {"two\nlines", "two\rlines"}) {
            EXPECT_THROW(t.FieldByName(field)->SetAsString(value), EDatabaseError) << field;
        }
    }
    EXPECT_EQ(t.FieldByName("a")->AsString(), "x");
    EXPECT_EQ(t.FieldByName("m")->AsString(), "y");
    t.Post();
    EXPECT_EQ(read("t"), "a:TYPE=STR:SIZE=20,m:TYPE=MEMO:SIZE=20:FLAGS=16\r\nx,y\r\n");
}

TEST_F(AsciiDataset, ReadOnlyRefusesChanges)
{
    // While the dataset is read-only, Edit throws. If it turns read-only after editing has begun,
    // an assignment does not throw but shows an error message box, and the value stays as it was.
    write("t", "a\r\nx\r\n");
    TAsciiDataset t;
    open(t, "t");
    t.SetReadOnly(true);
    EXPECT_FALSE(t.CanModify());
    EXPECT_THROW(t.Edit(), EDatabaseError);
    // An assignment that still reaches the table (read-only set while editing)
    // is refused with a message box.
    t.SetReadOnly(false);
    t.Edit();
    t.SetReadOnly(true);
    t.FieldByName("a")->SetAsString("y");
    EXPECT_EQ(prompts.messages(), QStringList{"Dataset is readonly"});
    EXPECT_EQ(prompts.asked().back().icon, Prompts::Icon::Error);
    EXPECT_EQ(t.FieldByName("a")->AsString(), "x");
    t.Cancel();
}

TEST_F(AsciiDataset, LocateWithAndWithoutPartialKey)
{
    write("t", "name,host\r\none,db.example.org\r\ntwo,localhost\r\nthree,LOCALHOST\r\n");
    TAsciiDataset t;
    open(t, "t");
    // Every case starts from the last row. A failed search leaves the cursor on the first row
    // (name "one"), not on the row it started from. An empty key list counts as found and also
    // lands on the first row.
    struct Case
    {
        QString keys;
        QVariant values;
        TLocateOptions options;
        bool found;
        QString name; // current record afterwards
    } cases[] = {
        {"host", "host", loPartialKey, true, "two"},
        {"host", "host", {}, false, "one"},
        {"host", "localhost", {}, true, "two"},
        {"host", "LocalHost", {}, false, "one"},
        {"host", "LocalHost", loCaseInsensitive, true, "two"},
        {"host", "HOST", loPartialKey | loCaseInsensitive, true, "two"},
        {"name;host", QVariantList{"three", "LOCALHOST"}, {}, true, "three"},
        {"", QVariant(), {}, true, "one"},
    };
    // A partial key matches inside the value, not only at its start: "host" finds "localhost" but
    // not "db.example.org". Comparison is case-sensitive unless loCaseInsensitive is set. Several
    // keys are joined by ';' and paired with a QVariantList of values.
    for (const Case &c : cases) {
        t.Last();
        EXPECT_EQ(t.Locate(c.keys, c.values, c.options), c.found) << c.values.toString().toStdString();
        EXPECT_EQ(t.FieldByName("name")->AsString(), c.name) << c.values.toString().toStdString();
    }
}

TEST_F(AsciiDataset, OrderByOnLoadAndOnChange)
{
    // With SIZE=3, names compare on their first three bytes and the empty name sorts first. So "",
    // "ab", "abcX", "b", "bcd" give n = 4, 2, 3, 5, 1.
    write("t", "name:SIZE=3,n:TYPE=INT\r\nbcd,1\r\nab,2\r\nabcX,3\r\n,4\r\nb,5\r\n");
    TAsciiDataset t;
    t.SetOrderBy("name");
    open(t, "t");
    // Values count as their first SIZE bytes: "abcX" sorts as "abc".
    EXPECT_EQ(column(t, "n"), QStringList({"4", "2", "3", "5", "1"}));
    // Changing the order re-sorts the loaded rows at once and puts the cursor on the first row.
    t.SetOrderBy("n");
    EXPECT_EQ(column(t, "n"), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(t.RecNo(), 0);
    // A new record gets its ordering column even without a value.
    t.Append();
    t.Post();
    EXPECT_TRUE(t.FieldByName("n")->IsNull());
}

TEST_F(AsciiDataset, MasterLinkShowsMatchingRecords)
{
    write("master", "id\r\na\r\nb\r\n");
    // The detail shows only rows whose mid equals the current master id, compared without regard
    // to case. RecordCount counts the rows shown, while RecNo is the index among all four loaded
    // rows.
    write("detail", "mid,v\r\na,1\r\nB,2\r\na,3\r\nc,4\r\n");
    TAsciiDataset master, detail;
    open(master, "master");
    TDataSource source(&master);
    detail.SetMasterFields("mid=id");
    detail.SetMasterSource(&source);
    open(detail, "detail");
    EXPECT_EQ(column(detail, "v"), QStringList({"1", "3"}));
    EXPECT_EQ(detail.RecordCount(), 2);
    // For master "a" the rows shown are at indexes 0 and 2, so the last one has RecNo 2. For
    // master "b" the only match, "B", sits at index 1.
    detail.Last();
    EXPECT_EQ(detail.RecNo(), 2); // position in the whole list
    master.Next();
    EXPECT_EQ(column(detail, "v"), QStringList({"2"})); // case ignored
    EXPECT_EQ(detail.RecNo(), 1);

    TDataSource back(&detail);
    // Making the master follow its own detail would form a loop, which SetMasterSource refuses
    // with EDatabaseError.
    EXPECT_THROW(master.SetMasterSource(&back), EDatabaseError);
    detail.Close();
    master.Close();
}

TEST_F(AsciiDataset, SaveInterruptedBeforeRenameKeepsFileAndRecords)
{
    write("t", "n\r\n1\r\n");
    TAsciiDataset t;
    open(t, "t");
    // The hook throws after the new contents are prepared but before they replace the file. The
    // failed Post keeps insert mode and the typed value, and the file keeps its old bytes.
    AsciiFile::setBeforeCommitHook([](const QString &) { throw EDatabaseError("disk gone"); });
    t.Append();
    t.FieldByName("n")->SetAsString("2");
    EXPECT_THROW(t.Post(), EDatabaseError);
    EXPECT_EQ(t.State(), dsInsert); // the post failed, the input is still there
    EXPECT_EQ(read("t"), "n\r\n1\r\n");
    // Cancel drops the unsaved row. Delete then fails through the same hook and leaves the loaded
    // row in memory.
    t.Cancel();
    EXPECT_EQ(column(t, "n"), QStringList{"1"});
    EXPECT_THROW(t.Delete(), EDatabaseError);
    EXPECT_EQ(column(t, "n"), QStringList{"1"});
    // With the hook cleared, Close saves normally and writes the canonical schema line.
    AsciiFile::setBeforeCommitHook({});
    t.Close();
    EXPECT_EQ(read("t"), "n:TYPE=STR:SIZE=20\r\n1\r\n");
}

TEST_F(AsciiDataset, ChangingTheFileClosesRefreshRereads)
{
    write("one", "n\r\n1\r\n");
    write("two", "n\r\n2\r\n");
    TAsciiDataset t;
    open(t, "one");
    // Setting another table name on an open dataset closes it and saves the old file first. Open
    // then reads the new file.
    t.SetTableName("two");
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(read("one"), "n:TYPE=STR:SIZE=20\r\n1\r\n"); // closing saved it
    t.Open();
    EXPECT_EQ(column(t, "n"), QStringList{"2"});
    // The table in memory is the master copy: refresh saves it before reading.
    write("two", "n\r\n3\r\n4\r\n");
    // Refresh writes the rows in memory over the file's new contents and reads them back, so the
    // two rows written outside the dataset are lost.
    t.Refresh();
    EXPECT_EQ(column(t, "n"), QStringList({"2"}));
}

TEST_F(AsciiDataset, CachedUpdatesSaveAtClose)
{
    write("t", "n\r\n1\r\n");
    TAsciiDataset t;
    // With cached updates, a Post changes only memory, and the file keeps its original,
    // non-canonical bytes.
    t.SetCachedUpdates(true);
    open(t, "t");
    t.Append();
    t.FieldByName("n")->SetAsString("2");
    t.Post();
    EXPECT_EQ(read("t"), "n\r\n1\r\n");
    t.SetCachedUpdates(false); // refreshes: saves and reloads
    EXPECT_EQ(read("t"), "n:TYPE=STR:SIZE=20\r\n1\r\n2\r\n");
    EXPECT_EQ(column(t, "n"), QStringList({"1", "2"}));
}

TEST_F(AsciiDataset, LogModeAppendsAndForgets)
{
    write("log", "when,what\r\nold,entry\r\n");
    TAsciiDataset t;
    // In log mode, Open reads no rows and posted rows are not kept in memory. The posted row ends
    // up after the existing ones, and the old schema line and rows keep their bytes.
    t.SetLog(true);
    open(t, "log");
    EXPECT_EQ(t.RowCount(), 0); // no records are read
    t.Append();
    t.FieldByName("what")->SetAsString("started");
    t.Post();
    EXPECT_EQ(t.RowCount(), 0);
    t.Close();
    EXPECT_EQ(read("log"), "when,what\r\nold,entry\r\n,started\r\n");
}

TEST_F(AsciiDataset, RequiredColumnAndDuplicateNames)
{
    // FLAGS=1 marks column a as required, so a row posted without a is refused. The name A
    // resolves to position 0 and reads x, not z.
    write("t", "a:FLAGS=1,b,A\r\nx,y,z\r\n");
    TAsciiDataset t;
    open(t, "t");
    EXPECT_TRUE(t.Fields(0)->Required());
    EXPECT_EQ(t.Fields(2)->AsString(), "x"); // a name given twice reads the first position
    t.Append();
    t.FieldByName("b")->SetAsString("q");
    EXPECT_THROW(t.Post(), EDatabaseError);
    t.Cancel();
}

TEST_F(AsciiDataset, EnumAndSetStringFields)
{
    // Schema entries that contain commas are quoted, and a doubled quote inside stands for one
    // quote, so the SET list reads as "a" and "b c". An entry without TYPE stays a normal string.
    write("t", "\"e:TYPE=ENUM:SIZE=1:VALUES=J,N\",\"s:TYPE=SET:VALUES=a,\"\"b c\"\"\",plain\r\n");
    TAsciiDataset t;
    open(t, "t");
    auto *e = dynamic_cast<TAsciiStringField *>(t.FieldByName("e"));
    auto *s = dynamic_cast<TAsciiStringField *>(t.FieldByName("s"));
    auto *plain = dynamic_cast<TAsciiStringField *>(t.FieldByName("plain"));
    ASSERT_TRUE(e && s && plain);
    EXPECT_EQ(e->StringType(), stEnum);
    EXPECT_EQ(e->StringValues(), QStringList({"J", "N"}));
    EXPECT_EQ(s->StringType(), stSet);
    EXPECT_EQ(s->ValueListKind(), vlSet);
    EXPECT_EQ(s->ValueList(), QStringList({"a", "b c"}));
    EXPECT_EQ(plain->StringType(), stNormal);
}

TEST_F(AsciiDataset, DeclaredEnumFieldWritesItsMembers)
{
    TAsciiDataset t;
    // A declared enum field writes its type, members and default into the schema line. The entry
    // is quoted because the member list holds a comma, and the memo keeps its declared size 200.
    auto *yesNo = t.AddField<TAsciiStringField>("yn", 1);
    yesNo->SetStringType(stEnum);
    yesNo->SetStringValues({"J", "N"});
    yesNo->SetDefaultExpression("J");
    t.AddField<TMemoField>("notes", 200);
    open(t, "decl");
    EXPECT_EQ(read("decl"), "\"yn:TYPE=ENUM:SIZE=1:VALUES=J,N:DEFAULT=J\",notes:TYPE=MEMO:SIZE=200\r\n");
    EXPECT_EQ(yesNo->StringType(), stEnum);
}

TEST_F(AsciiDataset, BlobStreams)
{
    write("t", "b:TYPE=BLOB,m:TYPE=MEMO\r\n0x0001,text\r\n");
    TAsciiDataset t;
    open(t, "t");
    {
        // A read stream gives the decoded blob bytes. A write stream needs edit mode, and what it
        // writes reaches the file on Post as uppercase hex.
        auto stream = t.CreateBlobStream(t.FieldByName("b"), bmRead);
        EXPECT_EQ(stream->ReadAll(), QByteArray("\x00\x01", 2));
    }
    EXPECT_THROW(t.CreateBlobStream(t.FieldByName("b"), bmWrite), EDatabaseError); // not editing
    t.Edit();
    {
        auto stream = t.CreateBlobStream(t.FieldByName("b"), bmWrite);
        stream->Write(QByteArray("\x00\xff\x7f", 3));
    }
    t.Post();
    EXPECT_EQ(read("t"), "b:TYPE=BLOB:SIZE=20:FLAGS=144,m:TYPE=MEMO:SIZE=20:FLAGS=16\r\n0x00FF7F,text\r\n");
}

TEST_F(AsciiDataset, AFileWithoutTheDeclaredColumnsIsReportedAndNeverWritten)
{
    // What a text editor's "Unicode", a binary file, a cut schema line or a
    // renamed column leave: the open fails and the file keeps every byte.
    QByteArray utf16;
    // Follows each byte with a zero byte, which is the UTF-16 little-endian form of this ASCII
    // text.
    for (const char c : profileSchema + "\r\nlocal,localhost,root,,3306,,J,N\r\n")
        utf16 += QByteArray(1, c) + '\0';
    // 4096 bytes following (i*37+11) mod 256; since 37 is odd, every byte value occurs.
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 37 + 11) % 256);
    QByteArray renamed = profileSchema + "\r\nlocal,localhost,root,,3306,,J,N\r\n";
    renamed.replace("prof_server", "prof_host");
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-16 with BOM", "\xFF\xFE" + utf16},
        {"binary", binary},
        {"schema line cut at 120 bytes", profileSchema.left(120) + "\r\nlocal,localhost\r\n"},
        {"a column renamed", renamed},
    };
    // In each case the open throws EDatabaseError and shows no prompt. Neither the failed Open nor
    // the Close after it writes to the file.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write("profile", c.bytes);
        prompts.clear();
        TAsciiDataset t;
        declareProfile(t);
        t.SetDatabaseName(dir.path());
        t.SetTableName("profile");
        EXPECT_THROW(t.Open(), EDatabaseError);
        EXPECT_FALSE(t.Active());
        t.Close();
        EXPECT_EQ(read("profile"), c.bytes);
        EXPECT_TRUE(prompts.asked().isEmpty()); // the owner reports the error
    }
}

TEST_F(AsciiDataset, AnEmptyFileOfADeclaredTableIsCreatedLikeAMissingOne)
{
    // A zero-length file of a declared table is handled like a missing one: Open writes the schema
    // line.
    write("profile", "");
    TAsciiDataset t;
    declareProfile(t);
    open(t, "profile");
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(read("profile"), profileSchema + "\r\n");
    t.Append();
    t.FieldByName("prof_name")->SetAsString("new");
    t.Post();
    EXPECT_EQ(read("profile"), profileSchema + "\r\nnew,,,,3306,,J,N\r\n");
}

TEST_F(AsciiDataset, EachLineIsDecodedOnItsOwn)
{
    // One line from an older program in Windows-1252 among UTF-8 lines.
    write("profile", profileSchema + "\r\nM\xC3\xBCller,h,u,,3306,,J,N\r\nG\xF6\xDF"
                                     "e,h,u,,3306,,J,N\r\n");
    // Each line is decoded separately. The post rewrites every line as UTF-8, including the
    // Windows-1252 line that was not edited.
    TAsciiDataset t;
    declareProfile(t);
    t.SetMergeKey("prof_name");
    open(t, "profile");
    EXPECT_EQ(column(t, "prof_name"), (QStringList{QString::fromUtf8("Müller"), QString::fromUtf8("Göße")}));
    t.Edit();
    t.FieldByName("prof_db")->SetAsString("x");
    t.Post();
    EXPECT_EQ(read("profile"), profileSchema + "\r\nM\xC3\xBCller,h,u,,3306,x,J,N\r\nG\xC3\xB6\xC3\x9F"
                                               "e,h,u,,3306,,J,N\r\n");
}

TEST_F(AsciiDataset, TwoTablesOnOneFileKeepEachOthersChanges)
{
    // Both datasets open the same file with prof_name as merge key. Each save merges what is on
    // disk by that key, so rows added, changed or deleted by the other dataset are kept rather
    // than overwritten.
    write("profile", profileSchema + "\r\none,h1,u,,3306,,J,N\r\ntwo,h2,u,,3306,,J,N\r\n");
    TAsciiDataset first, second;
    for (TAsciiDataset *t : {&first, &second}) {
        declareProfile(*t);
        t->SetMergeKey("prof_name");
        open(*t, "profile");
    }

    // The first adds a profile; the second, idle, closes later: nothing lost.
    first.Append();
    first.FieldByName("prof_name")->SetAsString("three");
    first.Post();
    const QByteArray afterFirst = read("profile");
    // The second dataset changed nothing, so closing it leaves the file exactly as the first saved
    // it, row three included.
    second.Close();
    EXPECT_EQ(read("profile"), afterFirst);

    // Both change: each save merges what the other saved by profile name.
    open(second, "profile");
    first.First();
    first.Edit();
    first.FieldByName("prof_server")->SetAsString("h1-first");
    first.Post();
    // The second dataset was reopened after the first saved three. It deletes two and adds four,
    // and its post merges in the first's new prof_server for one. Memory and file then both show
    // one, three and four, without two.
    ASSERT_TRUE(second.Locate("prof_name", "two"));
    second.Delete();
    second.Append();
    second.FieldByName("prof_name")->SetAsString("four");
    second.Post();
    EXPECT_EQ(column(second, "prof_name"), (QStringList{"one", "three", "four"}));
    EXPECT_EQ(column(second, "prof_server"), (QStringList{"h1-first", "-", "-"}));
    EXPECT_EQ(second.FieldByName("prof_name")->AsString(), "four"); // still on the posted record
    EXPECT_EQ(read("profile"), profileSchema + "\r\none,h1-first,u,,3306,,J,N\r\nthree,,,,3306,,J,N\r\n"
                                               "four,,,,3306,,J,N\r\n");

    // A profile the other deleted, changed here afterwards, comes back.
    first.First();
    first.Next(); // "two", still in the first's memory
    ASSERT_EQ(first.FieldByName("prof_name")->AsString(), "two");
    // Posting a change to a row whose key the file no longer holds adds that row back. The first
    // dataset gains three and four from the merge, and two moves to the end and stays current.
    first.Edit();
    first.FieldByName("prof_db")->SetAsString("kept");
    first.Post();
    EXPECT_EQ(column(first, "prof_name"), (QStringList{"one", "three", "four", "two"}));
    EXPECT_EQ(first.FieldByName("prof_name")->AsString(), "two");
    EXPECT_TRUE(read("profile").contains("two,h2,u,,3306,kept,J,N\r\n"));
    first.Close();
    second.Close();
    // Closing both keeps four in the file, so neither close drops what the other saved.
    EXPECT_TRUE(read("profile").contains("four,"));
}

TEST_F(AsciiDataset, ASaveThatFailsAfterAMergeChangesNothing)
{
    write("profile", profileSchema + "\r\none,h1,u,,3306,,J,N\r\ntwo,h2,u,,3306,,J,N\r\n");
    TAsciiDataset first, second;
    for (TAsciiDataset *t : {&first, &second}) {
        declareProfile(*t);
        t->SetMergeKey("prof_name");
        open(*t, "profile");
    }
    // The first dataset's change is on disk before the second dataset posts, so the second's save
    // has that change to merge.
    first.Edit();
    first.FieldByName("prof_server")->SetAsString("h1-first");
    first.Post();
    const QByteArray onDisk = read("profile");
    second.Append();
    second.FieldByName("prof_name")->SetAsString("three");
    {
        // A file size limit of 8 bytes makes writing the merged contents fail.
        FileSizeLimit limit(8);
        ASSERT_TRUE(limit.Active());
        EXPECT_THROW(second.Post(), EDatabaseError);
    }
    // The failed save leaves the file as the first dataset wrote it, and the second dataset's
    // memory still lacks h1-first.
    EXPECT_EQ(read("profile"), onDisk);
    EXPECT_EQ(column(second, "prof_server"), (QStringList{"h1", "h2"})); // nothing merged into memory
    second.Post();                                                       // room again: merged and saved
    EXPECT_EQ(column(second, "prof_server"), (QStringList{"h1-first", "h2", "-"}));
    EXPECT_EQ(read("profile"), onDisk + "three,,,,3306,,J,N\r\n");
}
