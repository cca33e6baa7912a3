// Record sets that never touch the wrong row: names that need quotes, the
// database each statement runs in, key columns whose names hold separators,
// the row-not-found check in another message language, FLOAT and DOUBLE in
// a condition over every column, the statement queue, the checks for a live
// connection, and statements larger than the server accepts.

#include "test_dataset_support.h"

#include "access/AccessTexts.h"
#include "access/Identifiers.h"
#include "support/PrintQt.h"
#include "support/ScriptedPrompts.h"

namespace {

// A name in backquotes, built here independently of the code under test.
QString bq(const QString &name)
{
    return '`' + QString(name).replace("`", "``") + '`';
}

} // namespace

TEST(QuoteName, PlainNamesStayAndEveryOtherNameIsBackquoted)
{
    const std::pair<const char *, const char *> cases[] = {
        {"users", "users"},
        {"_x1", "_x1"},
        {"order", "`order`"},
        {"GROUP", "`GROUP`"},
        {"current_date", "`current_date`"},
        {"123", "`123`"},
        {"1e5", "`1e5`"},
        {"0x1F", "`0x1F`"},
        {"1abc", "`1abc`"},
        {"a,b", "`a,b`"},
        {"x;y", "`x;y`"},
        {"back`quote", "`back``quote`"},
        {"``", "``````"},
        {"with blank", "`with blank`"},
        {"Müller", "`Müller`"},
        {"_latin1", "`_latin1`"},
        {"_BINARY", "`_BINARY`"},
        {"_utf8mb4", "`_utf8mb4`"},
        {"_latin", "_latin"},
        {"_", "_"},
        {"", ""},
    };
    for (auto [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(QuoteName(QString::fromUtf8(in)), QString::fromUtf8(out));
    }
    // Words reserved only by one server or in one SQL mode are quoted too.
    for (const char *word : {"window", "lateral", "offset", "returning", "rownum", "select"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(IsReservedWord(word));
    }
    EXPECT_FALSE(IsReservedWord("name"));
    EXPECT_EQ(QuoteName("name", {"NAME"}), "`name`");
}

// Every keyword the test server knows can be a table alias and a column
// name once quoted; the server's own list checks the built-in one.
TEST(QuoteName, EveryKeywordOfTheServerWorksAsAName)
{
    REQUIRE_TEST_SERVER();
    TMySQLServer s;
    configureForTestServer(s);
    s.Open();
    const QStringList words = allRows(s, "SELECT word FROM information_schema.keywords");
    if (words.isEmpty())
        GTEST_SKIP() << "this server has no keyword list";
    int checked = 0;
    for (const QString &word : words) {
        if (!std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber() || c == '_'; }))
            continue; // operators such as <=
        SCOPED_TRACE(word.toStdString());
        const QString q = s.QuoteIdentifier(word);
        EXPECT_EQ(queryValue(s, "SELECT " + q + "." + q + " FROM (SELECT 7 AS " + q + ") AS " + q), "7");
        ++checked;
    }
    EXPECT_GT(checked, 200);
}

// "_" and the name of any character set the server has is read as an
// introducer; each is quoted and works as a name.
TEST(QuoteName, EveryCharacterSetOfTheServerIsQuotedAsAnIntroducer)
{
    REQUIRE_TEST_SERVER();
    TMySQLServer s;
    configureForTestServer(s);
    s.Open();
    const QStringList sets = allRows(s, "SELECT CHARACTER_SET_NAME FROM information_schema.CHARACTER_SETS");
    ASSERT_GT(sets.size(), 30);
    for (const QString &set : sets) {
        const QString name = "_" + set;
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(IsCharsetIntroducer(name));
        const QString q = s.QuoteIdentifier(name);
        EXPECT_EQ(q, bq(name));
        EXPECT_EQ(queryValue(s, "SELECT " + q + "." + q + " FROM (SELECT 7 AS " + q + ") AS " + q), "7");
    }
}

class WrongRowsTest : public DatasetTest
{
protected:
    void TearDown() override
    {
        for (const QString &db : m_dropAtEnd)
            exec({"DROP DATABASE IF EXISTS " + bq(db)});
        DatasetTest::TearDown();
    }
    void freshDatabase(const QString &db)
    {
        m_dropAtEnd << db;
        exec({"DROP DATABASE IF EXISTS " + bq(db)});
    }
    QStringList m_dropAtEnd;
};

// Database, table and key column named alike; a record set edits, inserts
// and deletes there, and every row of the table is checked afterwards.
TEST_F(WrongRowsTest, NamesThatNeedQuotesWorkAsDatabaseTableAndColumn)
{
    const char *names[] = {"order", "group", "123",        "1e5",     "current_date",
                           "a,b",   "x;y",   "back`quote", "_latin1", "_binary"};
    for (const char *n : names) {
        const QString name = QString::fromUtf8(n);
        SCOPED_TRACE(n);
        freshDatabase(name);
        server.CreateDatabase(name);
        const QString table = bq(name) + "." + bq(name);
        exec({"CREATE TABLE " + table + " (" + bq(name) + " int primary key, v varchar(10))",
              "INSERT INTO " + table + " VALUES (1, 'one'), (2, 'two'), (4, 'four')"});
        auto ds = makeDataset();
        ds->SetDatabaseName(name);
        ds->SetTableName(name);
        ds->Open();
        ASSERT_EQ(ds->RecordCount(), 3);
        EXPECT_EQ(ds->PrimaryKeyNames(), QStringList{name});
        ds->Next();
        ds->Edit();
        ds->FieldByName("v")->SetAsString("new");
        ds->Post();
        ds->Insert();
        ds->FieldByName(name)->SetAsInteger(3);
        ds->FieldByName("v")->SetAsString("ins");
        ds->Post();
        ds->First();
        ASSERT_EQ(ds->FieldByName(name)->AsInteger(), 1);
        ds->Delete();
        EXPECT_EQ(allRows(server, "SELECT * FROM " + table + " ORDER BY 1"),
                  (QStringList{"2|new", "3|ins", "4|four"}));
        server.DropDatabase(name);
        EXPECT_FALSE(allRows(server, "SHOW DATABASES").contains(name));
    }
}

// Two record sets share the handle, each in its own database with a table
// of the same name: every statement of each runs in its own database.
TEST_F(WrongRowsTest, EveryStatementRunsInItsRecordSetsDatabase)
{
    for (const QString &db : {QStringLiteral("qz_db_one"), QStringLiteral("qz_db_two")}) {
        freshDatabase(db);
        exec({"CREATE DATABASE " + db, "CREATE TABLE " + db + ".t (id int primary key, v varchar(10))",
              "INSERT INTO " + db + ".t VALUES (1, 'a'), (2, 'b')"});
    }
    auto one = makeDataset();
    one->SetDatabaseName("qz_db_one");
    one->SetTableName("t");
    one->Open();
    auto two = makeDataset();
    two->SetDatabaseName("qz_db_two");
    two->SetTableName("t");
    two->Open();
    ASSERT_EQ(one->Handle(), two->Handle());

    // The handle is in qz_db_two now; an edit of the first goes to qz_db_one.
    one->Edit();
    one->FieldByName("v")->SetAsString("one");
    one->Post();
    one->ExecuteSQL("INSERT INTO t VALUES (3, 'exec')");
    two->Last();
    two->Delete();
    one->Refresh();
    EXPECT_EQ(one->RecordCount(), 3);
    EXPECT_EQ(allRows(server, "SELECT * FROM qz_db_one.t ORDER BY id"),
              (QStringList{"1|one", "2|b", "3|exec"}));
    EXPECT_EQ(allRows(server, "SELECT * FROM qz_db_two.t ORDER BY id"), (QStringList{"1|a"}));

    // A script that changes the database holds for the rest of the script,
    // and the rows it read are written back where they came from.
    auto script = makeDataset("USE qz_db_two; SELECT * FROM t");
    script->SetDatabaseName("qz_db_one");
    script->SetTableName("t");
    script->Open();
    EXPECT_EQ(script->ResultDatabase(), "qz_db_two");
    ASSERT_EQ(script->RecordCount(), 1);
    script->Edit();
    script->FieldByName("v")->SetAsString("script");
    script->Post();
    EXPECT_EQ(allRows(server, "SELECT * FROM qz_db_two.t ORDER BY id"), (QStringList{"1|script"}));
    EXPECT_EQ(allRows(server, "SELECT * FROM qz_db_one.t ORDER BY id"),
              (QStringList{"1|one", "2|b", "3|exec"}));
    // A statement list of its own starts in the record set's database again.
    script->ExecuteSQLList(
        {"INSERT INTO t VALUES (9, 'list');", "USE qz_db_two;", "INSERT INTO t VALUES (9, 'x')"});
    EXPECT_EQ(allRows(server, "SELECT v FROM qz_db_one.t WHERE id=9"), QStringList{"list"});
    EXPECT_EQ(allRows(server, "SELECT v FROM qz_db_two.t WHERE id=9"), QStringList{"x"});
    // A database dropped and made again is selected again.
    one->Close();
    exec({"DROP DATABASE qz_db_one", "CREATE DATABASE qz_db_one",
          "CREATE TABLE qz_db_one.t (id int primary key)"});
    one->ExecuteSQL("INSERT INTO t VALUES (5)");
    EXPECT_EQ(allRows(server, "SELECT id FROM qz_db_one.t"), QStringList{"5"});
}

// Key columns whose names hold "," or ";" stay one name each; the edit and
// the delete reach only their own row.
TEST_F(WrongRowsTest, KeyColumnNamesWithSeparators)
{
    exec({"CREATE TABLE k (`a,b` int, `x;y` int, v varchar(10), primary key (`a,b`, `x;y`))",
          "INSERT INTO k VALUES (1, 1, 'p'), (1, 2, 'q'), (2, 1, 'r')"});
    auto ds = openTable("k");
    EXPECT_EQ(ds->PrimaryKeyNames(), (QStringList{"a,b", "x;y"}));
    ASSERT_TRUE(ds->Locate("v", "q"));
    ds->Edit();
    ds->FieldByName("v")->SetAsString("edited");
    ds->Post();
    EXPECT_EQ(sent.last(), "update mysqlds_t.k set v='edited' where (`a,b`='1') AND (`x;y`='2')");
    ASSERT_TRUE(ds->Locate("v", "r"));
    ds->Delete();
    EXPECT_EQ(allRows(server, "SELECT * FROM k ORDER BY 1, 2"), (QStringList{"1|1|p", "1|2|edited"}));
}

// In a join both tables have a primary key named id: an edit of the table
// that TableName names is matched by that table's key alone.
TEST_F(WrongRowsTest, AJoinUpdatesOneTableByItsOwnKey)
{
    exec({"CREATE TABLE a (id int primary key, v varchar(10))",
          "CREATE TABLE b (id int primary key, a_id int, w varchar(10))",
          "INSERT INTO a VALUES (1, 'a1'), (2, 'a2')", "INSERT INTO b VALUES (1, 2, 'b1'), (2, 1, 'b2')"});
    auto ds = makeDataset("select * from a join b on b.a_id = a.id where a.id = 1");
    ds->SetTableName("a");
    ds->Open();
    ASSERT_NE(ds->FindField("a.id"), nullptr);
    EXPECT_EQ(ds->PrimaryKeyNames(), (QStringList{"id", "id"}));
    ds->Edit();
    ds->FieldByName("v")->SetAsString("x");
    ds->Post();
    EXPECT_EQ(sent.last(), "update mysqlds_t.a set v='x' where (id='1')");
    EXPECT_EQ(allRows(server, "SELECT * FROM a ORDER BY id"), (QStringList{"1|x", "2|a2"}));
    EXPECT_EQ(allRows(server, "SELECT * FROM b ORDER BY id"), (QStringList{"1|2|b1", "2|1|b2"}));
}

// The server answers in German; a row that is gone is still reported, and
// an update that changes nothing still finds its row.
TEST_F(WrongRowsTest, RowNotFoundInAnyMessageLanguage)
{
    exec({"CREATE TABLE users (id int primary key, name varchar(20))",
          "INSERT INTO users VALUES (1, 'a'), (2, 'b'), (3, 'c')"});
    struct Case
    {
        const char *what;
        TMySQLServerOptions options;
    };
    const Case cases[] = {
        {"matched count from the info text", {TMySQLServerOption::coInteractive}},
        {"matched count as affected rows (found rows)",
         {TMySQLServerOption::coInteractive, TMySQLServerOption::coFoundRows}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        exec({"DELETE FROM users", "INSERT INTO users VALUES (1, 'a'), (2, 'b'), (3, 'c')"});
        server.SetOptions(c.options);
        server.SetDatabaseName(dbName());
        server.Open();
        exec({"SET SESSION lc_messages='de_DE'"});
        exec({"UPDATE users SET name='b' WHERE id=2"});
        const char *info = server.Api().info(server.Handle());
        ASSERT_NE(info, nullptr);
        EXPECT_FALSE(QString(info).contains("Rows matched")) << info;
        auto ds = openTable("users");
        exec({"DELETE FROM users WHERE id=1"});

        ds->Edit();
        ds->FieldByName("name")->SetAsString("gone");
        EXPECT_EQ(errorOf([&] { ds->Post(); }), AccessTexts::Text(AccessTexts::RowNotFound));
        ds->Cancel();
        EXPECT_EQ(errorOf([&] { ds->Delete(); }), AccessTexts::Text(AccessTexts::RowNotFound));
        ds->Next();
        ds->Edit();
        ds->FieldByName("name")->SetAsString("b"); // unchanged: matched 1, changed 0
        EXPECT_NO_THROW(ds->Post());
        ds->Edit();
        ds->FieldByName("name")->SetAsString("bb");
        EXPECT_NO_THROW(ds->Post());
        EXPECT_EQ(allRows(server, "SELECT * FROM users ORDER BY id"), (QStringList{"2|bb", "3|c"}));
    }
}

// Without a primary key the condition names every column; FLOAT and DOUBLE
// values must still find their row.
TEST_F(WrongRowsTest, FloatAndDoubleColumnsInAConditionOverEveryColumn)
{
    exec({"CREATE TABLE fl (f float, d double, r real, n int)",
          "INSERT INTO fl VALUES (1.1, 0.1, 1e308, 1), (3.4e38, 1e-300, -2.5, 2), "
          "(1e-45, 2.2250738585072014e-308, 123456789.123, 3), (-1.17549435e-38, 1.7976931348623157e308, "
          "5e-324, 4), (NULL, 1, NULL, 5)"});
    const QString all = "SELECT CAST(f AS CHAR), CAST(d AS CHAR), CAST(r AS CHAR), n FROM fl ORDER BY d";
    QStringList expected = allRows(server, all);
    ASSERT_EQ(expected.size(), 5);
    auto rowOf = [&](int n) {
        for (int i = 0; i < int(expected.size()); ++i)
            if (expected[i].section('|', 3) == QString::number(n))
                return i;
        return -1;
    };
    auto ds = openTable("fl");
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(ds->Locate("n", n));
        ds->Edit();
        ds->FieldByName("n")->SetAsInteger(n + 10);
        ds->Post();
        const int row = rowOf(n);
        expected[row] = expected[row].section('|', 0, 2) + "|" + QString::number(n + 10);
        EXPECT_EQ(allRows(server, all), expected);
    }
    ASSERT_TRUE(ds->Locate("n", 12));
    ds->Delete();
    expected.removeAt(rowOf(12));
    EXPECT_EQ(allRows(server, all), expected);
}

// With CachedUpdates a queued UPDATE or DELETE that finds no row is reported
// when the queue is sent, as a direct one is at once.
TEST_F(WrongRowsTest, QueuedStatementsThatFindNoRowAreReported)
{
    exec({"CREATE TABLE users (id int primary key, name varchar(20))",
          "INSERT INTO users VALUES (1, 'a'), (2, 'b'), (3, 'c')"});
    auto ds = openTable("users");
    ds->SetCachedUpdates(true);
    ds->Edit();
    ds->FieldByName("name")->SetAsString("gone");
    ds->Post();
    ds->Next();
    ds->Edit();
    ds->FieldByName("name")->SetAsString("kept");
    ds->Post();
    exec({"DELETE FROM users WHERE id=1"});
    EXPECT_EQ(errorOf([&] { ds->Refresh(); }), AccessTexts::Text(AccessTexts::RowNotFound));
    // The failing statement is dropped, the next one waits for the next send.
    EXPECT_EQ(ds->UpdateQueue().size(), 1);
    ds->Refresh();
    EXPECT_TRUE(ds->UpdateQueue().isEmpty());
    EXPECT_EQ(allRows(server, "SELECT * FROM users ORDER BY id"), (QStringList{"2|kept", "3|c"}));

    exec({"DELETE FROM users WHERE id=3"});
    ds->Last();
    ds->Delete();
    EXPECT_EQ(errorOf([&] { ds->SetCachedUpdates(false); }), AccessTexts::Text(AccessTexts::RowNotFound));
    EXPECT_EQ(allRows(server, "SELECT * FROM users ORDER BY id"), (QStringList{"2|kept"}));
}

// Without a connection (a declined login) every entry point raises the
// layer's error instead of handing the library a null handle.
TEST(TMySQLServerEntryPoints, RaiseWithoutAConnection)
{
    ScriptedPrompts p;
    TMySQLServer s;
    s.SetLoginPrompt(true);
    struct Case
    {
        const char *what;
        std::function<void()> call;
        bool offersLogin; // a call on the server's own connection first offers the login
    };
    const Case cases[] = {
        {"EscapeString", [&] { s.EscapeString("x"); }, true},
        {"EscapeString on a null handle", [&] { s.EscapeString(nullptr, "x"); }, false},
        {"CreateDatabase", [&] { s.CreateDatabase("qz_never"); }, true},
        {"DropDatabase", [&] { s.DropDatabase("qz_never"); }, true},
        {"ReloadGrants", [&] { s.ReloadGrants(); }, true},
    };
    for (const auto &[what, call, offersLogin] : cases) {
        SCOPED_TRACE(what);
        if (offersLogin)
            p.answerLogin([](LoginRequest &) { return false; });
        EXPECT_EQ(errorOf(call), "Server could not connect");
        EXPECT_FALSE(s.Connected());
    }
}

// A statement larger than the server's max_allowed_packet is refused before
// it is sent, with a message naming the limit, and the connection stays.
TEST_F(WrongRowsTest, StatementsLargerThanTheServerAcceptsAreRefused)
{
    const QString before = value("SELECT @@global.max_allowed_packet");
    exec({"SET GLOBAL max_allowed_packet=1048576"});
    struct Restore
    {
        TMySQLServer &s;
        QString v;
        ~Restore() { execOrFail(s, {"SET GLOBAL max_allowed_packet=" + v}); }
    } restore{server, before};

    TMySQLServer s;
    configureForTestServer(s);
    s.Open();
    EXPECT_EQ(s.MaxAllowedPacket(), 1048576u);
    auto ds = std::make_unique<TMySQLDataset>();
    ds->SetServer(&s);
    ds->SetDatabaseName(dbName());
    exec({"CREATE TABLE big (t longtext)"});

    // "INSERT INTO big VALUES ('" + filler + "')" of a given length in bytes.
    auto statementOf = [](qsizetype bytes) {
        const QString head = "INSERT INTO big VALUES ('", tail = "')";
        return head + QString(bytes - head.size() - tail.size(), 'x') + tail;
    };
    // The longest statement the server takes, then one byte more.
    EXPECT_NO_THROW(ds->ExecuteSQL(statementOf(1048574)));
    const QString message = errorOf([&] { ds->ExecuteSQL(statementOf(1048575)); });
    EXPECT_EQ(message,
              AccessTexts::Format(AccessTexts::StatementTooLarge, {"1048575", "1048576", "1048574"}));
    EXPECT_TRUE(message.contains("max_allowed_packet"));
    EXPECT_EQ(queryValue(s, "SELECT count(*) FROM " + dbName() + ".big"), "1");
    EXPECT_TRUE(s.Connected());
}
