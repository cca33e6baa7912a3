// How a record set keeps, shows, checks and writes values: binary values as
// bytes, exact decimals, server defaults, NULL apart from empty, times and
// dates the typed forms cannot hold, strings cut by characters, and lines
// joined without CR.

#include "test_dataset_support.h"

#include "access/ServerValueText.h"
#include "dataset/DataSetModel.h"
#include "dataset/TDataSource.h"
#include "dataset/ValueConvert.h"
#include "support/ScriptedPrompts.h"

// ---------------------------------------------------------------- value texts (no server)

TEST(ServerValueTextTest, TypedTextsAreCheckedAndKeptInTheServersForm)
{
    using namespace ServerValueText;
    // Each case keeps its conversion as a deferred call, so a conversion that throws runs inside
    // EXPECT_THROW instead of while the array is being built.
    struct Case
    {
        const char *what;
        std::function<QString()> convert;
        const char *expected; // nullptr: refused
    };
    // Written forms are normalised or kept as the cases show. " 7:05 " is trimmed, its hour is
    // padded and ":00" is added. Extra fraction digits pass only when they are all zero:
    // "12:00:00.000" is kept for a 0-digit column, but ".5" is refused. Year 0 counts as a leap
    // year, and zero dates and zero days are accepted.
    const Case cases[] = {
        {"time beyond a day", [] { return Time("838:59:59", 0); }, "838:59:59"},
        {"negative time", [] { return Time("-12:30:00", 0); }, "-12:30:00"},
        {"time with microseconds", [] { return Time("12:30:00.000001", 6); }, "12:30:00.000001"},
        {"time without seconds", [] { return Time(" 7:05 ", 0); }, "07:05:00"},
        {"time out of range", [] { return Time("839:00:00", 0); }, nullptr},
        {"minutes out of range", [] { return Time("25:61:00", 0); }, nullptr},
        {"more digits than the column takes", [] { return Time("12:00:00.5", 0); }, nullptr},
        {"zero digits beyond the column's", [] { return Time("12:00:00.000", 0); }, "12:00:00.000"},
        {"zero date", [] { return Date("0000-00-00"); }, "0000-00-00"},
        {"zero day", [] { return Date("2004-02-00"); }, "2004-02-00"},
        {"date no calendar has", [] { return Date("2003-02-30"); }, nullptr},
        {"leap day of year 0", [] { return Date("0000-02-29"); }, "0000-02-29"},
        {"date with dots", [] { return Date("2003.1.2"); }, "2003-01-02"},
        {"two-digit year", [] { return Date("03-01-02"); }, nullptr},
        {"date and time with fraction", [] { return DateTime("2020-02-29 12:34:56.000001", 6); },
         "2020-02-29 12:34:56.000001"},
        {"date only", [] { return DateTime("2020-02-29", 0); }, "2020-02-29 00:00:00"},
        {"compact timestamp", [] { return DateTime("20031231235959", 0); }, "2003-12-31 23:59:59"},
        {"hour 24", [] { return DateTime("2020-01-01 24:00:00", 0); }, nullptr},
        {"year as written", [] { return Integer(" 0000 "); }, "0000"},
        {"no integer", [] { return Integer("1.5"); }, nullptr},
        {"number as written", [] { return Number("1.50"); }, "1.50"},
        {"number with exponent", [] { return Number("-1e-38"); }, "-1e-38"},
        {"no number", [] { return Number("1,5"); }, nullptr},
        {"bit as number", [] { return BitText(BitBytes("256", 16)); }, "256"},
        {"bit from hex", [] { return BitText(BitBytes("0xFF", 8)); }, "255"},
        {"bit from b''", [] { return BitText(BitBytes("b'101'", 3)); }, "5"},
        {"bit too large", [] { return BitText(BitBytes("256", 8)); }, nullptr},
        {"bit(64) maximum", [] { return BitText(BitBytes("18446744073709551615", 64)); },
         "18446744073709551615"},
    };
    // SCOPED_TRACE tags any failure with the case label, because one loop checks every case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.expected)
            EXPECT_EQ(c.convert(), QString::fromUtf8(c.expected));
        else
            EXPECT_THROW(c.convert(), EConvertError);
    }
    // 256 in 16 bits is two big-endian bytes: 0x01 * 256 + 0x00. BitText reads them back as "256",
    // while 256 in 8 bits needs a ninth bit and is refused.
    EXPECT_EQ(BitBytes("256", 16), QByteArray("\x01\x00", 2));
}

TEST(ValueConvertTest, BytesTextReadsBackToTheSameBytes)
{
    using namespace ValueConvert;
    // The samples include empty bytes, a NUL and high bytes, an invalid UTF-8 pair, valid UTF-8
    // and a four-byte emoji. Others are text that itself looks like hex ("0x41", "0x", "0x4"), so
    // a round trip must never confuse written text with encoded bytes.
    const QByteArray samples[] = {QByteArray(),
                                  QByteArray("plain"),
                                  QByteArray("\x01\x00\xFF\x80", 4),
                                  QByteArray("0x41"),
                                  QByteArray("0x"),
                                  QByteArray("0x4"),
                                  QByteArray("\xC3\x28"),
                                  QByteArray("caf\xC3\xA9"),
                                  QByteArray("tab\there"),
                                  QByteArray("\xF0\x9F\x98\x80")};
    for (const QByteArray &b : samples) {
        SCOPED_TRACE(b.toHex().toStdString());
        // Every sample must come back byte for byte after being shown and read again.
        EXPECT_EQ(BytesOfText(BytesText(b)), b);
    }
    // Plain text is shown unchanged, while bytes that are not text become "0x" followed by
    // uppercase hex.
    EXPECT_EQ(BytesText("plain"), "plain");
    EXPECT_EQ(BytesText(QByteArray("\x01\x00\xFF\x80", 4)), "0x0100FF80");
    // Text that starts with "0x" is itself hex-encoded, one byte per character ('0'=30, 'x'=78,
    // '4'=34, '1'=31). This keeps it from reading back as the single byte 0x41.
    EXPECT_EQ(BytesText("0x41"), "0x30783431");
    // Reading also accepts lowercase hex digits.
    EXPECT_EQ(BytesOfText("0x0100ff80"), QByteArray("\x01\x00\xFF\x80", 4));
}

TEST(ValueConvertTest, StringsAreCutByCharacters)
{
    using namespace ValueConvert;
    // The emoji is one code point but two UTF-16 units, so a cut by units could split it.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(LeftCodePoints(emoji.repeated(10), 10), emoji.repeated(10));
    // Eleven emoji are 22 UTF-16 units, and the cut keeps 10 code points, which is 20 units.
    EXPECT_EQ(LeftCodePoints(emoji.repeated(11), 10), emoji.repeated(10));
    // Nine letters plus the emoji already make 10 code points, so only the trailing "x" is dropped
    // and the emoji stays whole.
    EXPECT_EQ(LeftCodePoints("abcdefghi" + emoji + "x", 10), "abcdefghi" + emoji);
    // A limit of 0 leaves the string unchanged instead of emptying it.
    EXPECT_EQ(LeftCodePoints("abc", 0), "abc");
    // The expected texts are the 17-significant-digit form for this double and the plain "0.1" for
    // 0.1.
    EXPECT_EQ(FloatTextExact(0.12345678901234568), "0.12345678901234568");
    EXPECT_EQ(FloatTextExact(0.1), "0.1");
}

// ---------------------------------------------------------------- against the server

class ValuesTest : public DatasetTest
{
protected:
    // Every row of a table in an exact form ("<NULL>" for NULL), ordered by its first column.
    QStringList rowsOf(const QString &table, const QString &columns)
    {
        // Cells are joined with '|' and NULL becomes "<NULL>", so a NULL and an empty string give
        // different rows. ORDER BY 1 keeps the order the same between calls.
        QStringList out;
        forEachRow(server, "SELECT " + columns + " FROM " + table + " ORDER BY 1",
                   [&out](MYSQL_ROW row, unsigned n, const unsigned long *) {
                       QStringList cells;
                       // n is the number of columns in the fetched row.
                       for (unsigned i = 0; i < n; ++i)
                           cells << (row[i] ? QString::fromUtf8(row[i]) : QStringLiteral("<NULL>"));
                       out << cells.join('|');
                   });
        return out;
    }
};

TEST_F(ValuesTest, BinaryKeysFindTheirOwnRow)
{
    // The vk keys are "a", NUL, "b", then "a", then "a" followed by NUL. Each is a prefix of, or
    // differs only past a NUL from, another key, so matching by C string or by prefix would reach
    // the wrong row.
    exec({"CREATE TABLE vk (k varbinary(8) primary key, v int)",
          "INSERT INTO vk VALUES (x'610062', 1), (x'61', 2), (x'6100', 3)",
          "CREATE TABLE uk (k binary(16) primary key, v int)",
          "INSERT INTO uk VALUES (x'99887766554433221100FFEEDDCCBBAA', 1), "
          "(x'00000000000000000000000000000099', 2)"});
    struct Case
    {
        const char *what;
        QString table;
        // In that text, bytes that are not text appear as 0x-hex and the plain byte 0x61 appears
        // as "a".
        QString key; // the key's text as the grid shows it
        QStringList after;
    };
    // Rows are listed as HEX(k)|v in HEX order, and only the located row may end up with v = 10.
    const Case cases[] = {
        {"a key with a NUL inside", "vk", "0x610062", {"61|2", "6100|3", "610062|10"}},
        {"a key that is a prefix of another", "vk", "a", {"61|10", "6100|3", "610062|1"}},
        {"a UUID with bytes beyond ASCII",
         "uk",
         "0x99887766554433221100FFEEDDCCBBAA",
         {"00000000000000000000000000000099|2", "99887766554433221100FFEEDDCCBBAA|10"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every v is reset to its starting value before each case, so a 10 written by an earlier
        // case cannot hide a wrong match.
        exec({"UPDATE vk SET v=CASE HEX(k) WHEN '610062' THEN 1 WHEN '61' THEN 2 ELSE 3 END",
              "UPDATE uk SET v=IF(HEX(k) LIKE '9988%', 1, 2)"});
        auto ds = openTable(c.table);
        // Locate must find the row from the shown key text; otherwise the rest of the case would
        // edit an arbitrary row.
        ASSERT_TRUE(ds->Locate("k", c.key));
        ds->Edit();
        ds->FieldByName("v")->SetAsInteger(10);
        ds->Post();
        // Every other row keeps its reset value, which shows the key condition matched exactly one
        // row.
        EXPECT_EQ(rowsOf(c.table, "HEX(k), v"), c.after);
    }
    // Deleting the UUID row removes that row only.
    auto ds = openTable("uk");
    ASSERT_TRUE(ds->Locate("k", "0x99887766554433221100FFEEDDCCBBAA"));
    ds->Delete();
    // The UUID row whose first byte is 0x99 is gone, and the other row with the same length is
    // untouched.
    EXPECT_EQ(rowsOf("uk", "HEX(k), v"), QStringList{"00000000000000000000000000000099|2"});
}

TEST_F(ValuesTest, BinaryAndBitValuesAreWrittenAsBytes)
{
    exec({"CREATE TABLE bv (id int primary key, vb varbinary(8), b16 bit(16), n varchar(5))",
          "INSERT INTO bv VALUES (1, x'0100FF80', 256, 'a'), (2, x'FF', 1, 'b')"});
    auto ds = openTable("bv");
    ds->Edit();
    ds->FieldByName("n")->SetAsString("x"); // the other columns are posted as read
    // Writing back the shown text of vb must post the original bytes, so the statement carries
    // vb=0x0100FF80 rather than the text.
    ds->FieldByName("vb")->SetAsString(ds->FieldByName("vb")->AsString());
    // "256" for a bit(16) column is sent as the two bytes 0x0100.
    ds->FieldByName("b16")->SetAsString("256");
    ds->Post();
    EXPECT_TRUE(sent.last().contains("vb=0x0100FF80")) << sent.last().toStdString();
    EXPECT_TRUE(sent.last().contains("b16=0x0100")) << sent.last().toStdString();
    ds->Next();
    ds->Edit();
    // The "0x00C3" text is read as the bytes 00 C3, not as six characters.
    ds->FieldByName("vb")->SetAsString("0x00C3");
    ds->FieldByName("b16")->SetAsString("65535");
    ds->Post();
    // b16+0 makes the server show the bit column as a number.
    EXPECT_EQ(rowsOf("bv", "id, HEX(vb), b16+0, n"), (QStringList{"1|0100FF80|256|x", "2|00C3|65535|b"}));
    // Too long for the column, or too large for the bits: refused with a message.
    ds->Edit();
    // Nine bytes do not fit varbinary(8), and the refusal comes from SetAsString itself, before
    // any Post.
    EXPECT_THROW(ds->FieldByName("vb")->SetAsString("0x000102030405060708"), EDatabaseError);
    // 65536 needs 17 bits, one more than bit(16) holds.
    EXPECT_THROW(ds->FieldByName("b16")->SetAsString("65536"), EDatabaseError);
    // Cancel drops the refused edit and leaves the dataset browsing.
    ds->Cancel();
}

TEST_F(ValuesTest, DecimalsStayExact)
{
    // 123456789012345678.99 has 20 significant digits, more than a double holds exactly, so a path
    // through double would change it.
    exec({"CREATE TABLE dm (id int primary key, a decimal(20,2), b decimal(65,30))",
          "INSERT INTO dm VALUES (1, 123456789012345678.99, 0), (2, 0.01, 0)"});
    auto ds = openTable("dm");
    TDataSource source(ds.get());
    DataSetModel model;
    model.SetDataSource(&source);
    const QModelIndex a = model.index(0, model.ColumnOfField(ds->FieldByName("a")));
    EXPECT_EQ(model.data(a).toString(), "123456789012345678.99");
    // Writing the edit-role value back unchanged must succeed and store the same decimal.
    EXPECT_TRUE(model.setData(a, model.data(a, Qt::EditRole)));
    const QModelIndex b = model.index(0, model.ColumnOfField(ds->FieldByName("b")));
    // The value has 35 integer digits and 30 fraction digits, which is exactly the limit of
    // decimal(65,30).
    EXPECT_TRUE(model.setData(b, "12345678901234567890123456789012345.123456789012345678901234567891"));
    EXPECT_EQ(
        rowsOf("dm", "id, a, b"),
        (QStringList{
            "1|123456789012345678.99|12345678901234567890123456789012345.123456789012345678901234567891",
            "2|0.01|0.000000000000000000000000000000"}));
    // AsFloat is only approximate, so it is compared within EXPECT_DOUBLE_EQ's tolerance.
    EXPECT_DOUBLE_EQ(ds->FieldByName("a")->AsFloat(), 123456789012345678.99);
    ds->Next();
    // AsVariant holds the decimal as its text, not as a double.
    EXPECT_EQ(ds->FieldByName("a")->AsVariant(), QVariant(QString("0.01")));
    // AsInteger of 0.01 gives 0.
    EXPECT_EQ(ds->FieldByName("a")->AsInteger(), 0);
}

TEST_F(ValuesTest, ExpressionDefaultsAreLeftToTheServer)
{
    // The columns mix expression defaults (current_timestamp(6), (uuid()), (1 + 1), now()) with
    // literals, including the string 'uuid()' and '''q''', which stores 'q'. None of these may be
    // written by the record set in place of the server.
    exec({"CREATE TABLE df (id int primary key, ts timestamp(6) NOT NULL DEFAULT current_timestamp(6), "
          "u char(36) DEFAULT (uuid()), lit varchar(10) DEFAULT 'uuid()', n int DEFAULT 5, "
          "e int DEFAULT (1 + 1), dt datetime DEFAULT now(), q varchar(10) DEFAULT '''q''')"});
    auto ds = openTable("df");
    ds->Insert();
    ds->FieldByName("id")->SetAsInteger(1);
    ds->Post();
    // Only the column that was set appears in the insert, and its value is sent as quoted text.
    EXPECT_EQ(sent.last(), "insert into mysqlds_t.df set id='1'"); // the defaults are the server's
    ds->Insert();
    ds->FieldByName("id")->SetAsInteger(2);
    ds->FieldByName("u")->SetAsString("given");
    ds->FieldByName("ts")->SetAsString("2001-02-03 04:05:06");
    ds->Post();
    // Row 1 gets the server's current ts and a 36-character uuid. Row 2 keeps its given u (length
    // 5) and its 2001 timestamp, so ts > '2020-01-01' gives 0.
    EXPECT_EQ(rowsOf("df", "id, ts > '2020-01-01', LENGTH(u), lit, n, e, dt IS NOT NULL, q"),
              (QStringList{"1|1|36|uuid()|5|2|1|'q'", "2|0|5|uuid()|5|2|1|'q'"}));
    // The given time comes back with six zero fraction digits from timestamp(6).
    EXPECT_EQ(value("SELECT ts FROM df WHERE id=2"), "2001-02-03 04:05:06.000000");
}

TEST_F(ValuesTest, NullAndEmptyStayApart)
{
    exec({"CREATE TABLE ne (id int primary key, t text NOT NULL, n text, v varchar(5), b blob)",
          "INSERT INTO ne VALUES (1, '', NULL, '', ''), (2, 'x', 'y', NULL, NULL)"});
    // ScriptedPrompts collects every message shown to the user, and the test later requires that
    // none appeared.
    ScriptedPrompts prompts;
    auto ds = openTable("ne");
    EXPECT_FALSE(ds->FieldByName("t")->IsNull());
    EXPECT_TRUE(ds->FieldByName("n")->IsNull());
    // An empty blob is not NULL.
    EXPECT_FALSE(ds->FieldByName("b")->IsNull());
    TDataSource source(ds.get());
    DataSetModel model;
    model.SetDataSource(&source);
    // Closing an editor unchanged: an empty text stays empty, NULL stays NULL.
    for (int r = 0; r < 2; ++r) {
        const QModelIndex v = model.index(r, model.ColumnOfField(ds->FieldByName("v")));
        // Row 0 holds v = '' and row 1 holds v = NULL, and both must be written back as they were.
        EXPECT_TRUE(model.setData(v, model.data(v, Qt::EditRole)));
    }
    // A NOT NULL TEXT holding '' can be edited and inserted.
    ds->First();
    ds->Edit();
    // On row 1, n was NULL; an empty string stores '' there, which is why its HEX cell turns from
    // <NULL> into empty.
    ds->FieldByName("n")->SetAsString("");
    ds->Post();
    ds->Insert();
    ds->FieldByName("id")->SetAsInteger(3);
    ds->FieldByName("t")->SetAsString("");
    // An empty byte array stores an empty blob, while the unset n and v of row 3 stay NULL.
    ds->FieldByName("b")->SetAsBytes(QByteArray());
    ds->Post();
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
    EXPECT_EQ(rowsOf("ne", "id, HEX(t), HEX(n), HEX(v), HEX(b)"),
              (QStringList{"1||||", "2|78|79|<NULL>|<NULL>", "3||<NULL>|<NULL>|"}));
}

TEST_F(ValuesTest, TimesAndDatesTheTypedFormsCannotHold)
{
    // These values are outside what typed time and date forms hold: negative times and times past
    // 24 hours, zero dates, a zero month, microseconds, and a double needing 17 digits.
    exec({"CREATE TABLE tm (id int primary key, t time, t6 time(6), d date, dt6 datetime(6), do double, "
          "note varchar(5))",
          "INSERT INTO tm VALUES (1, '-12:30:00', '838:59:59.999999', '0000-00-00', '2020-01-01 "
          "00:00:00.000001', "
          "0.12345678901234568, 'a'), (2, '838:59:59', '00:00:00', '2004-00-00', '0000-00-00 00:00:00', "
          "1e300, 'b')"});
    const QString all = "id, t, t6, d, dt6, do, note";
    // A snapshot of every row is taken before anything is edited, so the round trip can be
    // compared against it.
    const QStringList before = rowsOf("tm", all);
    ScriptedPrompts prompts;
    auto ds = openTable("tm");
    TDataSource source(ds.get());
    DataSetModel model;
    model.SetDataSource(&source);
    EXPECT_EQ(ds->FieldByName("t")->AsString(), "-12:30:00");
    EXPECT_EQ(ds->FieldByName("t")->AsVariant(), QVariant(QString("-12:30:00")));
    EXPECT_EQ(ds->FieldByName("do")->AsString(), "0.12345678901234568");
    // Only "note" changes: every other value of both rows stays as it was.
    for (int r = 0; r < 2; ++r) {
        ds->Locate("id", r + 1);
        ds->Edit();
        // Each shown text is written back as typed; none of the values may change on the way.
        for (const char *name : {"t", "t6", "d", "dt6", "do"})
            ds->FieldByName(name)->SetAsString(ds->FieldByName(name)->AsString());
        ds->FieldByName("note")->SetAsString("z");
        ds->Post();
    }
    QStringList expected = before;
    for (QString &row : expected)
        row = row.left(row.lastIndexOf('|')) + "|z";
    EXPECT_EQ(rowsOf("tm", all), expected);

    // Typed input the column takes is stored; input it cannot take is refused with a message.
    struct Case
    {
        const char *field;
        const char *typed;
        const char *stored; // nullptr: refused, nothing changes
    };
    // Accepted input is normalised: "-0:00:01" becomes "-00:00:01" and "1:02:03.5" becomes six
    // fraction digits in time(6).
    const Case cases[] = {
        {"t", "838:59:59", "838:59:59"},
        {"t", "-0:00:01", "-00:00:01"},
        {"t", "25:61:00", nullptr},
        {"t", "839:00:00", nullptr},
        {"t6", "1:02:03.5", "01:02:03.500000"},
        {"d", "2003-02-30", nullptr},
        {"dt6", "2020-02-29 23:59:59.999999", "2020-02-29 23:59:59.999999"},
        {"do", "1,5", nullptr},
        {"do", "1.7976931348623157e308", "1.7976931348623157e308"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        prompts.clear();
        ds->Locate("id", 1);
        // The stored value is read before the edit, so a refusal can be shown to change nothing.
        const QString old = value(QStringLiteral("SELECT %1 FROM tm WHERE id=1").arg(c.field));
        const QModelIndex cell =
            model.index(model.CurrentRow(), model.ColumnOfField(ds->FieldByName(c.field)));
        // setData returns true only when the value was stored.
        EXPECT_EQ(model.setData(cell, QString(c.typed)), c.stored != nullptr);
        if (c.stored) {
            EXPECT_TRUE(prompts.messages().isEmpty());
            EXPECT_EQ(value(QStringLiteral("SELECT %1 FROM tm WHERE id=1").arg(c.field)), c.stored);
        } else {
            ASSERT_EQ(prompts.messages().size(), 1);
            // The single message must quote the refused input.
            EXPECT_TRUE(prompts.messages()[0].contains(c.typed)) << prompts.messages()[0].toStdString();
            EXPECT_EQ(value(QStringLiteral("SELECT %1 FROM tm WHERE id=1").arg(c.field)), old);
            // After a refusal the dataset is back in browse state, not left editing.
            EXPECT_EQ(ds->State(), dsBrowse);
        }
    }
}

TEST_F(ValuesTest, StringsAreCutByCharactersNotUnits)
{
    // utf8mb4 varchar(10) counts characters, so the cut must be made by code points.
    exec({"CREATE TABLE sc (id int primary key, v varchar(10)) DEFAULT CHARSET=utf8mb4",
          "INSERT INTO sc VALUES (1, ''), (2, '')"});
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    auto ds = openTable("sc");
    ds->Edit();
    // Eleven emoji are 22 UTF-16 units, and 10 whole emoji are stored.
    ds->FieldByName("v")->SetAsString(emoji.repeated(11));
    ds->Post();
    ds->Next();
    ds->Edit();
    // This is 11 characters; the cut drops "j" and keeps the emoji whole.
    ds->FieldByName("v")->SetAsString("abcdefghi" + emoji + "j");
    ds->Post();
    EXPECT_EQ(value("SELECT v FROM sc WHERE id=1"), emoji.repeated(10));
    EXPECT_EQ(value("SELECT v FROM sc WHERE id=2"), "abcdefghi" + emoji);
}

TEST_F(ValuesTest, StatementListJoinsLinesWithoutCR)
{
    exec({"CREATE TABLE ml (id int primary key, v text)"});
    auto ds = makeDataset();
    ds->SetDatabaseName(dbName());
    // Lines are joined with "\n" only, so the literal that spans two lines stores "first\nsecond",
    // and semicolons end statements.
    EXPECT_TRUE(ds->ExecuteSQLList({"INSERT INTO ml VALUES (1, 'first", "second');", "SELECT 1;"}));
    // Comparing HEX would show any carriage return as 0D.
    EXPECT_EQ(value("SELECT HEX(v) FROM ml"), QByteArray("first\nsecond").toHex().toUpper());
    // The query of a record set and its templates likewise.
    auto query = makeDataset();
    query->SetSQL(QStringList{"select 'a", "b' as v"});
    query->Open();
    EXPECT_EQ(query->FieldByName("v")->AsString(), "a\nb");
    auto table = openTable("ml");
    // The update template's literal also spans two lines and must be joined the same way.
    table->SetSQLUpdate({"update ml set v='x", "y' where id=1"});
    table->Edit();
    // Setting id to its own value puts the row in a posted edit, so the template runs and stores
    // "x\ny".
    table->FieldByName("id")->SetAsInteger(1);
    table->Post();
    EXPECT_EQ(value("SELECT HEX(v) FROM ml"), QByteArray("x\ny").toHex().toUpper());
}
