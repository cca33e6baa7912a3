// Result sets against the real server: opening, the column descriptors and
// field types, value lists, statements, incremental fetching, the connection
// checks and the old-server gates.

#include "ForwardingClientApi.h"
#include "support/ScriptedPrompts.h"
#include "test_dataset_support.h"

#include "core/Prompts.h"
#include "dataset/TDataSource.h"

namespace {

// Turns a field type into its enumerator name so a failed EXPECT_STREQ prints a readable name like
// "ftMemo" instead of a bare number. The array is indexed by the enum's value, so it expects a
// value from ftUnknown to ftBytes.
const char *typeName(TFieldType t)
{
    static const char *names[] = {"ftUnknown",  "ftString",  "ftSmallint", "ftInteger", "ftWord",
                                  "ftBoolean",  "ftFloat",   "ftCurrency", "ftDate",    "ftTime",
                                  "ftDateTime", "ftBlob",    "ftMemo",     "ftAutoInc", "ftLargeint",
                                  "ftVariant",  "ftDecimal", "ftBytes"};
    return names[t];
}

} // namespace

TEST_F(DatasetTest, FieldTypesFollowTheColumnTypes)
{
    // One column, given as the definition the table is built from, with the descriptor it should
    // get with typed fields (type, size, read-only, required) and the type it should get when
    // RawData is on.
    struct Case
    {
        const char *column; // name and definition
        TFieldType type;
        int size;
        bool readOnly, required;
        TFieldType rawType; // with RawData
    };
    // With typed fields, unsigned int becomes ftLargeint because values up to 4294967295 do not
    // fit a signed 32-bit integer, and varchar(3000) becomes ftMemo while varchar(255) stays
    // ftString. With RawData on, varbinary and bit keep ftBytes, text keeps ftMemo and blob keeps
    // ftBlob. Every other column reads as ftString.
    const Case cases[] = {
        {"id int auto_increment primary key", ftAutoInc, 0, true, false, ftString},
        {"c_tiny tinyint", ftSmallint, 0, false, false, ftString},
        {"c_utiny tinyint unsigned", ftWord, 0, false, false, ftString},
        {"c_small smallint not null", ftSmallint, 0, false, true, ftString},
        {"c_usmall smallint unsigned", ftWord, 0, false, false, ftString},
        {"c_med mediumint", ftInteger, 0, false, false, ftString},
        {"c_int int", ftInteger, 0, false, false, ftString},
        {"c_uint int unsigned", ftLargeint, 0, false, false, ftString},
        {"c_big bigint", ftLargeint, 0, false, false, ftString},
        {"c_float float", ftFloat, 0, false, false, ftString},
        {"c_double double", ftFloat, 0, false, false, ftString},
        {"c_dec decimal(10,2)", ftDecimal, 0, false, false, ftString},
        {"c_date date", ftDate, 0, false, false, ftString},
        {"c_time time", ftTime, 0, false, false, ftString},
        {"c_datetime datetime", ftDateTime, 0, false, false, ftString},
        {"c_ts timestamp null", ftDateTime, 0, false, false, ftString},
        {"c_year year", ftWord, 0, false, false, ftString},
        {"c_vc varchar(255)", ftString, 255, false, false, ftString},
        {"c_char char(10) not null", ftString, 10, false, true, ftString},
        {"c_bigvc varchar(3000)", ftMemo, 3000, false, false, ftString},
        {"c_vbin varbinary(10)", ftBytes, 10, false, false, ftBytes},
        {"c_text text", ftMemo, 65535, false, false, ftMemo},
        {"c_blob blob", ftBlob, 65535, false, false, ftBlob},
        {"c_enum enum('a','bb')", ftString, 2, false, false, ftString},
        {"c_set set('x','y')", ftString, 3, false, false, ftString},
        {"c_bit bit(1)", ftBytes, 1, false, false, ftBytes},
    };
    // The cases double as the table definition, so the opened fields come in array order; the loop
    // below depends on this because it pairs field i with cases[i].
    QStringList columns;
    for (const Case &c : cases)
        columns << c.column;
    exec({"CREATE TABLE types (" + columns.join(", ") + ")"});

    // The same table is opened twice, first with typed fields and then with RawData. Size,
    // ReadOnly and Required are checked only in the typed pass.
    for (bool raw : {false, true}) {
        auto ds = makeDataset();
        ds->SetTableName(QStringLiteral("types"));
        ds->SetRawData(raw);
        ds->Open();
        ASSERT_EQ(ds->FieldCount(), int(std::size(cases)));
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const Case &c = cases[i];
            const TField *f = ds->Fields(i);
            const QString what = QString::fromLatin1(c.column) + (raw ? " (raw)" : "");
            // The field name is the first word of the definition; for example "c_small smallint
            // not null" gives "c_small".
            EXPECT_EQ(f->FieldName(), QString::fromLatin1(c.column).section(' ', 0, 0)) << what.toStdString();
            const TFieldType expected = raw ? c.rawType : c.type;
            EXPECT_STREQ(typeName(f->DataType()), typeName(expected)) << what.toStdString();
            if (!raw) {
                EXPECT_EQ(f->Size(), c.size) << what.toStdString();
                EXPECT_EQ(f->ReadOnly(), c.readOnly) << what.toStdString();
                EXPECT_EQ(f->Required(), c.required) << what.toStdString();
            }
        }
        if (!raw) {
            // A varchar column gets the string field subclass that carries enum and set value
            // lists. The primary key list names only the auto-increment id.
            EXPECT_NE(dynamic_cast<TMySQLStringField *>(ds->FieldByName("c_vc")), nullptr);
            EXPECT_EQ(ds->PrimaryKeyNames(), QStringList{"id"});
        }
    }
}

// Grouping by a gives one row per value, so count(*) is 1 on the first row. The aggregate becomes
// a read-only internal-calculated field, and the NULL literal gets the type ftVariant. TableNames
// still lists only t.
TEST_F(DatasetTest, ComputedColumnsAreReadOnlyInternalFields)
{
    exec({"CREATE TABLE t (a int)", "INSERT INTO t VALUES (1),(2)"});
    auto ds = makeDataset("select count(*), a, NULL as n from t group by a");
    ds->Open();
    ASSERT_EQ(ds->FieldCount(), 3);
    const TField *count = ds->FieldByName("count(*)");
    EXPECT_TRUE(count->ReadOnly());
    EXPECT_EQ(count->FieldKind(), fkInternalCalc);
    EXPECT_EQ(count->AsInteger(), 1);
    EXPECT_FALSE(ds->FieldByName("a")->ReadOnly());
    EXPECT_EQ(ds->FieldByName("n")->DataType(), ftVariant);
    EXPECT_TRUE(ds->FieldByName("n")->IsNull());
    EXPECT_EQ(ds->TableNames(), QStringList{"t"});
}

// When two tables share a column name, each copy is prefixed with its table while unique names
// stay bare. PrimaryKeyNames keeps the bare names, one per table, so id appears twice. The
// secondary key(b) makes b a multiple-key index field, while a is not an index field.
TEST_F(DatasetTest, JoinedColumnsOfTheSameNameAreQualifiedByTable)
{
    exec({"CREATE TABLE t1 (id int primary key, a int)",
          "CREATE TABLE t2 (id int primary key, b int, key(b))", "INSERT INTO t1 VALUES (1, 10)",
          "INSERT INTO t2 VALUES (2, 20)"});
    auto ds = makeDataset("select * from t1, t2");
    ds->Open();
    EXPECT_EQ(ds->GetFieldNames(), QStringList({"t1.id", "a", "t2.id", "b"}));
    EXPECT_EQ(ds->FieldByName("t1.id")->AsInteger(), 1);
    EXPECT_EQ(ds->FieldByName("t2.id")->AsInteger(), 2);
    EXPECT_EQ(ds->TableNames(), QStringList({"t1", "t2"}));
    EXPECT_EQ(ds->PrimaryKeyNames(), (QStringList{"id", "id"}));
    EXPECT_EQ(ds->MultipleKeyNames(), QStringList{"b"});
    EXPECT_TRUE(ds->IsIndexField(ds->FieldByName("b")));
    EXPECT_FALSE(ds->IsIndexField(ds->FieldByName("a")));
}

// In the enum list, 'b''c' comes back as b'c and 'd,e' stays one value despite its comma. Defaults
// come back as text, "7" and "a". id is an int, so it is no string field and the cast gives null.
TEST_F(DatasetTest, EnumAndSetValueListsAndDefaultsAreReadAfterTheLastRow)
{
    exec({"CREATE TABLE e (id int, c enum('a','b''c','d,e') default 'a', s set('x','y'), n int default 7)",
          "INSERT INTO e (id) VALUES (1)"});
    auto ds = openTable("e");
    auto *c = dynamic_cast<TMySQLStringField *>(ds->FieldByName("c"));
    auto *s = dynamic_cast<TMySQLStringField *>(ds->FieldByName("s"));
    ASSERT_TRUE(c && s);
    EXPECT_EQ(c->StringType(), stEnum);
    EXPECT_EQ(s->StringType(), stSet);
    EXPECT_EQ(c->ValueListKind(), vlEnum);
    EXPECT_EQ(c->StringValues(), QStringList({"a", "b'c", "d,e"}));
    EXPECT_EQ(s->ValueList(), QStringList({"x", "y"}));
    EXPECT_EQ(ds->FieldInfo(ds->FieldInfoIndex("n")).defaultValue, "7");
    EXPECT_EQ(ds->FieldInfo(ds->FieldInfoIndex("c")).defaultValue, "a");
    auto *id = dynamic_cast<TMySQLStringField *>(ds->FieldByName("id"));
    EXPECT_EQ(id, nullptr);

    // With SetAllFieldValues(false) the field is still typed stEnum, but its value list stays
    // empty.
    auto plain = makeDataset();
    plain->SetTableName("e");
    plain->SetAllFieldValues(false);
    plain->Open();
    auto *pc = dynamic_cast<TMySQLStringField *>(plain->FieldByName("c"));
    EXPECT_EQ(pc->StringType(), stEnum);
    EXPECT_TRUE(pc->StringValues().isEmpty());
}

// The value lists come from the table the server names behind each column:
// through an alias, from another database (even when the record set's own
// database has a table of the same name), and not at all for a derived table.
TEST_F(DatasetTest, ValueListsComeFromTheTableBehindTheColumn)
{
    // The second database is the test database name with "_o" appended, which is the mysqlds_t_o
    // that the case SQL spells out. Each database holds its own table e with a different enum, so
    // the list shows which table was consulted.
    const QString otherDb = dbName() + QStringLiteral("_o");
    exec({"DROP DATABASE IF EXISTS " + otherDb, "CREATE DATABASE " + otherDb,
          "CREATE TABLE e (c enum('a','b'))", "INSERT INTO e VALUES ('a')",
          "CREATE TABLE " + otherDb + ".e (c enum('x','y','z'))",
          "INSERT INTO " + otherDb + ".e VALUES ('x')"});
    struct Case
    {
        const char *sql;
        QStringList values;
    };
    // The derived table is aliased e, yet it gets no list, even though the record set's database
    // has a real table e.
    const Case cases[] = {
        {"select * from e", {"a", "b"}},
        {"select * from e as alias", {"a", "b"}},
        {"select * from mysqlds_t_o.e", {"x", "y", "z"}},
        {"select * from mysqlds_t_o.e as a", {"x", "y", "z"}},
        {"select * from (select 'a' as c) as e", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        auto ds = makeDataset(QString::fromUtf8(c.sql));
        // This fixes the record set's own database, so an unqualified e resolves to the table in
        // dbName().
        ds->SetDatabaseName(dbName());
        ds->Open();
        const TField *field = ds->FieldByName("c");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->ValueList(), c.values);
    }
    // TearDown drops only dbName(), so the second database is dropped here.
    exec({"DROP DATABASE " + otherDb});
}

// The first row fills every column; the second fills only d and dt, so the other columns read as
// NULL there.
TEST_F(DatasetTest, ValuesReadByType)
{
    exec({"CREATE TABLE v (i int, f double, d date, t time, dt datetime, ts timestamp null, s varchar(20), "
          "b varchar(20), m text, bl blob, big bigint unsigned)",
          "INSERT INTO v VALUES (-5, 0.5, '2003-12-31', '23:59:58', '2003-12-31 23:59:59', '2003-12-31 "
          "23:59:59', "
          "' x ', '   ', 'memo', 0x00FF, 18446744073709551615)",
          "INSERT INTO v (d, dt) VALUES ('0000-00-00', '2003-02-03 04:05:06')"});
    auto ds = openTable("v");
    EXPECT_EQ(ds->FieldByName("i")->AsInteger(), -5);
    EXPECT_DOUBLE_EQ(ds->FieldByName("f")->AsFloat(), 0.5);
    EXPECT_EQ(ds->FieldByName("d")->AsDateTime().date(), QDate(2003, 12, 31));
    EXPECT_EQ(ds->FieldByName("t")->Value().toTime(), QTime(23, 59, 58));
    EXPECT_EQ(ds->FieldByName("dt")->AsDateTime(),
              QDateTime(QDate(2003, 12, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(ds->FieldByName("ts")->AsDateTime(),
              QDateTime(QDate(2003, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // The leading and trailing spaces of ' x ' are kept, while a value of three spaces reads back
    // as an empty string that is still not NULL.
    EXPECT_EQ(ds->FieldByName("s")->AsString(), " x ");
    EXPECT_FALSE(ds->FieldByName("b")->IsNull());
    EXPECT_EQ(ds->FieldByName("b")->AsString(), "");
    EXPECT_EQ(ds->FieldByName("m")->AsString(), "memo");
    EXPECT_EQ(ds->FieldByName("bl")->AsBytes(), QByteArray("\x00\xFF", 2));
    // The largest unsigned bigint is checked as text, which holds all its digits exactly.
    EXPECT_EQ(ds->FieldByName("big")->AsString(), "18446744073709551615");
    ds->Next();
    // The zero date '0000-00-00' reads as 1 January of year 1, not as NULL.
    EXPECT_EQ(ds->FieldByName("d")->AsDateTime().date(), QDate(1, 1, 1));
    EXPECT_TRUE(ds->FieldByName("i")->IsNull());
    EXPECT_TRUE(ds->FieldByName("m")->IsNull());
    EXPECT_EQ(ds->FieldByName("dt")->AsDateTime(), QDateTime(QDate(2003, 2, 3), QTime(4, 5, 6), Qt::UTC));
}

TEST_F(DatasetTest, StatementsOfTheQueryAndTheirResults)
{
    exec({"CREATE TABLE t (a int)", "INSERT INTO t VALUES (1),(2),(3)"});

    // Two selects: both are sent, the second one's result is shown.
    auto two = makeDataset("select 1 as x; select a from t");
    two->Open();
    // Both statements of the script go to the server, the first with its semicolon, and only the
    // last one's result becomes the record set.
    EXPECT_EQ(sent, QStringList({"select 1 as x;", "select a from t"}));
    EXPECT_EQ(two->GetFieldNames(), QStringList{"a"});
    EXPECT_EQ(two->RecordCount(), 3);

    // A statement without result opens an empty record set without fields.
    auto upd = makeDataset("update t set a=a+10 where a=1");
    upd->Open();
    EXPECT_TRUE(upd->Active());
    EXPECT_EQ(upd->FieldCount(), 0);
    EXPECT_EQ(upd->RecordCount(), 0);
    // AffectedRows reports the count as a string.
    EXPECT_EQ(upd->AffectedRows(), "1");

    for (const char *sql : {"SHOW PROCESSLIST", "SHOW TABLE STATUS"}) {
        auto ds = makeDataset(sql);
        ds->Open();
        EXPECT_GT(ds->FieldCount(), 5) << sql;
        EXPECT_GT(ds->RecordCount(), 0) << sql;
    }

    // OnExecSQL may change the text, or stop the open silently.
    auto changed = makeDataset("select a from t where a=2");
    // The handler receives the text by reference, so rewriting a=2 to a=3 changes what is
    // executed. It also replaces the fixture's handler, so this open is not recorded in sent.
    changed->OnExecSQL = [](TMySQLDatasetBase *, QString &sql, bool &) { sql.replace("a=2", "a=3"); };
    changed->Open();
    EXPECT_EQ(changed->FieldByName("a")->AsInteger(), 3);

    auto stopped = makeDataset("select a from t");
    stopped->OnExecSQL = [](TMySQLDatasetBase *, QString &, bool &cont) { cont = false; };
    // Clearing the continue flag makes Open throw EAbort and leaves the record set closed.
    EXPECT_THROW(stopped->Open(), EAbort);
    EXPECT_FALSE(stopped->Active());

    auto wrong = makeDataset("select * from nosuch");
    try {
        wrong->Open();
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        // The message is the server's error number, " - ", then the server's own text.
        EXPECT_EQ(e.message(), "1146 - Table 'mysqlds_t.nosuch' doesn't exist");
    }
    EXPECT_FALSE(wrong->Active());
}

// Each part trips one check of Open in turn: no server, a declined login, no connection handle,
// and no SQL.
TEST_F(DatasetTest, ConnectionChecksRaiseTheirMessages)
{
    TMySQLDataset noServer;
    noServer.SetSQL("select 1");
    try {
        noServer.Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "No server selected for open");
    }

    // A declined login leaves the server unconnected.
    TMySQLServer other;
    configureForTestServer(other);
    // With the login prompt on and the scripted answer returning false, the login is declined.
    other.SetLoginPrompt(true);
    ScriptedPrompts prompts;
    prompts.answerLogin([](LoginRequest &) { return false; });
    TMySQLDataset ds;
    ds.SetServer(&other);
    ds.SetSQL("select 1");
    try {
        ds.Open();
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "Server could not connect");
    }

    // A handle that cannot be taken.
    struct NoHandle : TMySQLDataset
    {
        // The empty override skips taking a handle, so the open finds no connection even though
        // the fixture's server is connected.
        void OpenConnection() override {}
    } noHandle;
    noHandle.SetServer(&server);
    noHandle.SetSQL("select 1");
    try {
        noHandle.Open();
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "No server connection");
    }

    auto empty = makeDataset();
    empty->SetSQL(QStringList{});
    try {
        empty->Open();
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "Must have SQL");
    }
}

// ExecuteSQL returns whether anything was sent. For a multi-row insert, InsertId is the first
// generated id (1 for the ids 1 and 2), and the next single insert gives 3.
TEST_F(DatasetTest, ExecuteSqlReportsCountsAndInsertId)
{
    exec({"CREATE TABLE t (id int auto_increment primary key, a int)"});
    auto ds = makeDataset();
    ds->SetDatabaseName(dbName());
    EXPECT_TRUE(ds->ExecuteSQL("INSERT INTO t (a) VALUES (1),(2)"));
    EXPECT_EQ(ds->AffectedRows(), "2");
    EXPECT_EQ(ds->InsertId(), "1");
    EXPECT_EQ(ds->LastSQL(), "INSERT INTO t (a) VALUES (1),(2)");
    ds->ExecuteSQL("INSERT INTO t (a) VALUES (3)");
    EXPECT_EQ(ds->InsertId(), "3");
    // A statement that returns rows is read and dropped.
    EXPECT_TRUE(ds->ExecuteSQL("SELECT * FROM t"));
    ds->ExecuteSQL("UPDATE t SET a=a+1");
    EXPECT_EQ(ds->AffectedRows(), "3");

    // A blank statement and a list of nothing but comments both return false and send nothing. In
    // the third list, the first line ends in a semicolon and the next two lines join into one
    // statement, so id 1 and then id 2 are deleted and one row is left.
    const int before = sent.size();
    EXPECT_FALSE(ds->ExecuteSQL("  ")) << "nothing was sent";
    EXPECT_EQ(sent.size(), before);
    EXPECT_FALSE(ds->ExecuteSQLList({"-- nothing", "/* at all */"}));
    EXPECT_TRUE(ds->ExecuteSQLList({"DELETE FROM t WHERE id=1;", "DELETE FROM t", "WHERE id=2"}));
    EXPECT_EQ(value("SELECT count(*) FROM t"), "1");

    // Expanded statements may use the macros of the record set.
    ds->SetTableName("t");
    // Before ID is set, [ID] expands to nothing, so the server rejects "id=". Afterwards
    // MacroByName finds ID, and setting it to 3 deletes the last row.
    EXPECT_THROW(ds->ExecuteSQL("DELETE FROM [$TABLENAME] WHERE id=[ID]", {.expandMacros = true}),
                 EDatabaseError);
    EXPECT_EQ(sent.last(), "DELETE FROM t WHERE id=");
    EXPECT_NO_THROW(ds->MacroByName("ID"));
    ds->MacroByName("ID").SetAsString("3");
    ds->ExecuteSQL("DELETE FROM [$TABLENAME] WHERE id=[ID]", {.expandMacros = true});
    EXPECT_EQ(value("SELECT count(*) FROM t"), "0");

    // A handler that clears Continue stops the statement silently.
    ds->ExecuteSQL("INSERT INTO t (a) VALUES (9)");
    // As with Open, clearing the continue flag throws EAbort before anything is executed, so the
    // row count stays 1.
    ds->OnExecSQL = [](TMySQLDatasetBase *, QString &, bool &cont) { cont = false; };
    EXPECT_THROW(ds->ExecuteSQL("DELETE FROM t"), EAbort);
    EXPECT_EQ(value("SELECT count(*) FROM t"), "1");
}

// Incremental results use their own connection handle and fetch on demand. Rows holds only what
// has been read, and RecordCount claims one more until the end is reached: 2 rows give 3. RecNo is
// zero-based, so moving to 10 reads rows 0 to 11, which gives 12 rows and a count of 13.
TEST_F(DatasetTest, IncrementalResultsFetchOnDemand)
{
    exec({"CREATE TABLE big (n int)"});
    QStringList values;
    for (int i = 0; i < 1000; ++i)
        values << QString("(%1)").arg(i);
    exec({"INSERT INTO big VALUES " + values.join(',')});

    auto ds = makeDataset("select n from big order by n");
    ds->SetResultType(rtIncremental);
    EXPECT_FALSE(ds->ShareConnection());
    ds->Open();
    EXPECT_NE(ds->Handle(), server.Handle());
    // The first record and one beyond it.
    EXPECT_EQ(ds->Rows().count(), 2);
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->SetRecNo(10);
    EXPECT_EQ(ds->FieldByName("n")->AsInteger(), 10);
    EXPECT_EQ(ds->Rows().count(), 12);
    EXPECT_EQ(ds->RecordCount(), 13);

    // The shared handle stays usable meanwhile.
    auto other = makeDataset("select count(*) from big");
    other->Open();
    EXPECT_EQ(other->Fields(0)->AsInteger(), 1000);

    // Last reads the rest, after which Rows and RecordCount agree at 1000 and RecNo is 999.
    ds->Last();
    EXPECT_EQ(ds->Rows().count(), 1000);
    EXPECT_EQ(ds->RecordCount(), 1000);
    EXPECT_EQ(ds->RecNo(), 999);
    EXPECT_EQ(ds->FieldByName("n")->AsInteger(), 999);

    // Posting executes the query again instead of changing the rows locally.
    exec({"ALTER TABLE big ADD PRIMARY KEY (n)"});
    ds->SetTableName("big");
    ds->Refresh();
    ds->SetRecNo(3);
    ds->Edit();
    ds->FieldByName("n")->SetAsInteger(-3);
    sent.clear();
    ds->Post();
    EXPECT_EQ(sent,
              QStringList({"update mysqlds_t.big set n='-3' where (n='3')", "select n from big order by n"}));
    EXPECT_EQ(ds->Rows().count(), 5);
    ds->First();
    EXPECT_EQ(ds->FieldByName("n")->AsInteger(), -3);

    // Sharing the connection again means local results.
    ds->SetShareConnection(true);
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ds->ResultType(), rtLocal);
    ds->Open();
    EXPECT_EQ(ds->Rows().count(), 1000);
}

TEST_F(DatasetTest, ClosingALargeUnreadRestStopsTheStatementAndKeepsTheConnection)
{
    // Reads the server's global count of KILL commands. Each case compares it before and after
    // Close to see whether the unread rest was stopped.
    const auto kills = [&] {
        return value("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = "
                     "'COM_KILL'")
            .toInt();
    };
    struct Case
    {
        const char *what, *sql;
        int killsSent;
    };
    // The small rest is drained to its end without a kill. The rest of fifty million rows makes
    // Close send exactly one kill, yet the record set's own connection can still open the next
    // query.
    const Case cases[] = {
        // fewer rows than the drain reads between two looks at its clock
        {"a small rest is read to its end", "SELECT seq FROM seq_1_to_500", 0},
        {"a rest of millions of rows is stopped", "SELECT seq, repeat('x', 100) FROM seq_1_to_50000000", 1},
    };
    auto ds = makeDataset();
    ds->SetResultType(rtIncremental);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = kills();
        ds->SetSQL(QString::fromLatin1(c.sql));
        ds->Open();
        ds->SetRecNo(5);
        ds->Close();
        EXPECT_EQ(kills() - before, c.killsSent);
        // The record set's own connection goes on.
        ds->SetSQL(QStringLiteral("SELECT 'still here'"));
        ds->Open();
        EXPECT_EQ(ds->Fields(0)->AsString(), "still here");
        ds->Close();
    }
}

// Setting a filter changes nothing until Filtered is on. Then the query is sent again with the
// filter appended as a WHERE, and changing the filter while filtered queries again.
TEST_F(DatasetTest, FilterAndLinksCloseOrRefresh)
{
    exec({"CREATE TABLE t (a int)", "INSERT INTO t VALUES (1),(2),(3),(4)"});
    auto ds = openTable("t");
    EXPECT_EQ(ds->RecordCount(), 4);
    ds->SetFilter("a>2");
    EXPECT_EQ(ds->RecordCount(), 4);
    ds->SetFiltered(true);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(sent.last(), "select * from t  WHERE (a>2) ");
    ds->SetFilter("a>3");
    EXPECT_EQ(ds->RecordCount(), 1);

    // Changing RawData or the database name closes an open record set.
    ds->SetRawData(true);
    EXPECT_FALSE(ds->Active());
    ds->Open();
    ds->SetDatabaseName("mysql");
    EXPECT_FALSE(ds->Active());
    ds->SetDatabaseName(dbName());
    ds->Open();

    // The connection going down closes the record set; the server going
    // away leaves it without server.
    server.Close();
    EXPECT_FALSE(ds->Active());
    auto other = std::make_unique<TMySQLServer>();
    configureForTestServer(*other);
    ds->SetServer(other.get());
    // Moving to another server keeps the record set's database name.
    EXPECT_EQ(ds->DatabaseName(), dbName());
    ds->Open();
    other.reset();
    // Destroying the server closes the record set and clears its server pointer.
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ds->Server(), nullptr);
    // The fixture's server is reopened because TearDown drops the test database only while
    // connected.
    server.Open();
}

// MasterFields "mid=id" builds the detail condition from the master's current id. That value also
// becomes mid's default, and moving the master reruns the detail query.
TEST_F(DatasetTest, MasterAndDetail)
{
    exec({"CREATE TABLE m (id int primary key)",
          "CREATE TABLE d (id int auto_increment primary key, mid int, x int)",
          "INSERT INTO m VALUES (1),(2)", "INSERT INTO d (mid, x) VALUES (1, 10), (1, 11), (2, 20)"});
    auto master = openTable("m");
    TDataSource source(master.get());
    auto detail = makeDataset();
    detail->SetTableName("d");
    detail->SetMasterSource(&source);
    detail->SetMasterFields("mid=id");
    EXPECT_EQ(detail->ConditionText(), "(mid='1')");
    detail->Open();
    EXPECT_EQ(sent.last(), "select * from d  WHERE (mid='1') ");
    EXPECT_EQ(detail->RecordCount(), 2);
    EXPECT_EQ(detail->FieldInfo(detail->FieldInfoIndex("mid")).defaultValue, "1");

    master->Next();
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->FieldByName("x")->AsInteger(), 20);

    // A new detail record carries the master's key, and the INSERT writes it.
    detail->Insert();
    // A new detail record starts with the master's current key, here 2, and the INSERT writes it
    // along with x.
    EXPECT_EQ(detail->FieldByName("mid")->AsString(), "2");
    detail->FieldByName("x")->SetAsInteger(21);
    detail->Post();
    EXPECT_EQ(sent.last(), "insert into mysqlds_t.d set mid='2',x='21'");
    EXPECT_EQ(value("SELECT count(*) FROM d WHERE mid=2"), "2");

    // With a filter both conditions apply; without master records none matches.
    detail->SetFilter("x>20");
    detail->SetFiltered(true);
    EXPECT_EQ(detail->ConditionText(), "(mid='2') AND (x>20)");
    EXPECT_EQ(detail->RecordCount(), 1);
    master->SetFilter("id>5");
    master->SetFiltered(true);
    // Once the master filter leaves no master record, the condition becomes mid=NULL, which no row
    // matches.
    EXPECT_EQ(detail->ConditionText(), "(mid=NULL) AND (x>20)");
    EXPECT_EQ(detail->RecordCount(), 0);
}

// The fake client API reports an old version number while passing everything else to the real
// server. The 3.21 versions get the statement without its trailing semicolon, 3.21.11 reports an
// insert id of 0, and only 4.0.18-max-nt quotes a table name with a space in backquotes.
TEST_F(DatasetTest, OldServerGates)
{
    exec({"CREATE TABLE t (id int auto_increment primary key, a int)"});
    struct Case
    {
        const char *version;
        const char *sentText;
        const char *insertId;
        const char *quoted;
    };
    const Case cases[] = {
        {"3.21.11", "INSERT INTO t (a) VALUES (1)", "0", "my t"},
        {"3.21.33", "INSERT INTO t (a) VALUES (1)", "", "my t"},
        {"3.23.5", "INSERT INTO t (a) VALUES (1);", "", "my t"},
        {"4.0.18-max-nt", "INSERT INTO t (a) VALUES (1);", "", "`my t`"},
    };
    for (const Case &c : cases) {
        ForwardingClientApi fake;
        fake.serverVersion = QByteArray(c.version);
        TMySQLServer old;
        old.SetClientApi(&fake);
        configureForTestServer(old);
        old.SetDatabaseName(dbName());
        old.Open();
        TMySQLDataset ds;
        ds.SetServer(&old);
        ds.ExecuteSQL("INSERT INTO t (a) VALUES (1);");
        EXPECT_EQ(fake.lastQuery, QByteArray(c.sentText)) << c.version;
        // An empty expected id means the real generated id, which only has to differ from "0".
        if (*c.insertId)
            EXPECT_EQ(ds.InsertId(), c.insertId) << c.version;
        else
            EXPECT_NE(ds.InsertId(), "0") << c.version;
        ds.SetTableName("my t");
        EXPECT_EQ(ds.ExpandMacro("$TABLENAME"), c.quoted) << c.version;
        old.Close();
    }
}
