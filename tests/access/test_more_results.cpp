// Statements that give more than one result (a CALL of a procedure with
// several SELECTs) leave the connection ready for the next statement on
// every path, and record sets name their table's database in the rows they
// write, whatever the connection's current database has become.
#include "test_dataset_support.h"

namespace {

class MoreResultsTest : public DatasetTest
{
protected:
    void SetUp() override
    {
        DatasetTest::SetUp();
        if (IsSkipped())
            return;
        exec({"USE " + dbName(), "CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(10))",
              "INSERT INTO t VALUES (1, 'one'), (2, 'two')",
              "CREATE PROCEDURE two() BEGIN SELECT 1 AS a; SELECT 'x' AS b, 2 AS c; END",
              "CREATE PROCEDURE touch() BEGIN UPDATE t SET v = v; SELECT v FROM t ORDER BY id; END",
              "CREATE PROCEDURE none() BEGIN UPDATE t SET v = v; END",
              "CREATE PROCEDURE fails() BEGIN SELECT 1; SELECT * FROM missing_table; END"});
    }
};

TEST_F(MoreResultsTest, EveryPathLeavesTheConnectionReady)
{
    struct Case
    {
        const char *what;
        std::function<void(TMySQLDataset &)> run;
    };
    const Case cases[] = {
        {"a CALL opened as the query",
         [](TMySQLDataset &q) {
             q.SetSQL("CALL two()");
             q.Open();
         }},
        {"a CALL opened incrementally",
         [](TMySQLDataset &q) {
             q.SetResultType(rtIncremental);
             q.SetSQL("CALL two()");
             q.Open();
             q.Last();
         }},
        {"a CALL executed", [](TMySQLDataset &q) { q.ExecuteSQL("CALL two()"); }},
        {"a CALL without rows executed", [](TMySQLDataset &q) { q.ExecuteSQL("CALL none()"); }},
        {"a CALL closed before its end",
         [](TMySQLDataset &q) {
             q.SetResultType(rtIncremental);
             q.SetSQL("CALL two()");
             q.Open();
             q.Close();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto q = makeDataset();
        q->SetMacrosEnabled(false);
        ASSERT_EQ(errorOf([&] { c.run(*q); }), "<no error>");
        // The shared connection and the record set's own handle both go on.
        EXPECT_EQ(value("SELECT COUNT(*) FROM " + dbName() + ".t"), "2");
        EXPECT_EQ(errorOf([&] { q->ExecuteSQL("SELECT 5"); }), "<no error>");
        QStringList tables;
        EXPECT_EQ(errorOf([&] { server.GetTableNames(dbName(), tables); }), "<no error>");
        EXPECT_EQ(tables, QStringList{"t"});
    }
}

TEST_F(MoreResultsTest, TheQueryHoldsTheLastResultAndCountsTheOthers)
{
    auto q = makeDataset("CALL two()");
    q->SetMacrosEnabled(false);
    q->Open();
    ASSERT_EQ(q->FieldCount(), 2);
    EXPECT_EQ(q->Fields(0)->FieldName(), "b");
    EXPECT_EQ(q->Fields(0)->AsString(), "x");
    EXPECT_EQ(q->Fields(1)->AsString(), "2");
    EXPECT_EQ(q->MoreResultSets(), 1);

    // A procedure that changes rows before it selects them: the rows.
    q->Close();
    q->SetSQL("CALL touch()");
    q->Open();
    EXPECT_EQ(q->RowCount(), 2);
    EXPECT_EQ(q->Fields(0)->AsString(), "one");
    EXPECT_EQ(q->MoreResultSets(), 0);

    // Executed, every row result is counted.
    q->Close();
    q->ExecuteSQL("CALL two()");
    EXPECT_EQ(q->MoreResultSets(), 1);

    // An error in a later result is the statement's error, and the
    // connection still works after it.
    q->SetSQL("CALL fails()");
    EXPECT_NE(errorOf([&] { q->Open(); }).indexOf("missing_table"), -1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + dbName() + ".t"), "2");
}

// The row statements name the database of the table they write: a USE the
// connection's tracking cannot see must not send them elsewhere.
TEST_F(MoreResultsTest, RowStatementsNameTheirDatabase)
{
    const QString other = dbName() + "_b";
    exec({"DROP DATABASE IF EXISTS " + other, "CREATE DATABASE " + other,
          "CREATE TABLE " + other + ".t (id INT PRIMARY KEY, v VARCHAR(10))",
          "INSERT INTO " + other + ".t VALUES (1, 'one'), (2, 'two')"});
    const auto both = [&] {
        return allRows(server, "SELECT id, HEX(v) FROM " + dbName() + ".t ORDER BY id") +
               allRows(server, "SELECT id, HEX(v) FROM " + other + ".t ORDER BY id");
    };
    const QStringList before = both();
    auto q = makeDataset();
    q->SetDatabaseName(dbName());
    q->SetTableName("t");
    q->Open();
    struct Case
    {
        const char *what;
        const char *statement;
    };
    const Case changes[] = {
        {"EXECUTE IMMEDIATE", "EXECUTE IMMEDIATE 'USE %1'"},
        {"a prepared USE", "PREPARE ps FROM 'USE %1'"},
    };
    for (const Case &c : changes) {
        SCOPED_TRACE(c.what);
        // On the shared connection, through another record set.
        auto side = makeDataset();
        side->ExecuteSQL(QString::fromLatin1(c.statement).arg(other));
        if (QString::fromLatin1(c.statement).startsWith("PREPARE"))
            side->ExecuteSQL("EXECUTE ps");
        ASSERT_EQ(value("SELECT DATABASE()"), other);
        q->First();
        q->Edit();
        q->FieldByName("v")->SetAsString("ONE");
        q->Post();
        EXPECT_TRUE(sent.last().startsWith("update " + dbName() + ".t set v='ONE'"))
            << sent.last().toStdString();
        q->Edit();
        q->FieldByName("v")->SetAsString("one");
        q->Post();
    }
    q->Append();
    q->FieldByName("id")->SetAsInteger(3);
    q->FieldByName("v")->SetAsString("new");
    q->Post();
    EXPECT_TRUE(sent.last().startsWith("insert into " + dbName() + ".t set")) << sent.last().toStdString();
    q->Delete();
    EXPECT_TRUE(sent.last().startsWith("delete from " + dbName() + ".t where")) << sent.last().toStdString();
    // Every row of both tables as it was: the other database untouched.
    EXPECT_EQ(both(), before);
    exec({"DROP DATABASE IF EXISTS " + other});
}

} // namespace
