// The SELECT the builder composes from its model, run on the server: joins
// of three tables, left and right joins, grouping with criteria on
// aggregates, sort order, aliases, plain values with quotes in them, and
// names that need quoting. A model saved to its file and read back gives the
// same statement.
#include "mainwindow/MainWindowFixture.h"

#include "data/querybuilder/QueryModel.h"
#include "data/querybuilder/QueryModelFile.h"

#include <QTemporaryDir>

#include "support/OldFileStays.h"

namespace {

class QueryComposeTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The names need quoting: `order` and `select` are keywords, `line item` has a space, and
        // `it``em` doubles its backtick. Customer 3 has no orders, order 13 points at a missing
        // customer 9, and one city holds a quote. USE lets the unqualified composed statements run
        // in this database.
        execOrFail(other,
                   {"CREATE TABLE " + kDbA + ".cust (id INT PRIMARY KEY, name VARCHAR(20), city VARCHAR(20))",
                    "CREATE TABLE " + kDbA + ".`order` (oid INT PRIMARY KEY, cust_id INT, `select` INT)",
                    "CREATE TABLE " + kDbA + ".`line item` (oid INT, `it``em` VARCHAR(10), qty INT)",
                    "INSERT INTO " + kDbA +
                        ".cust VALUES (1, 'Ann', 'O''Hara'), (2, 'Bob', 'Bonn'), (3, 'Cid', 'Bonn')",
                    "INSERT INTO " + kDbA + ".`order` VALUES (10, 1, 5), (11, 1, 7), (12, 2, 1), (13, 9, 2)",
                    "INSERT INTO " + kDbA +
                        ".`line item` VALUES (10, 'pen', 2), (10, 'ink', 1), (11, 'pad', 4), (12, 'pen', 3)",
                    "USE " + kDbA});
        Connect();
    }

    // Identifiers and plain values are spelled by the connected server's own quoting and escaping.
    // The lambdas hold the server by reference, so it must outlive the returned spelling.
    SqlSpelling Spelling()
    {
        TMySQLServer &s = main->MainServer();
        return {[&s](const QString &n) { return s.QuoteIdentifier(n); },
                [&s](const QString &v) { return s.EscapeString(v); }};
    }
};

struct ComposeCase
{
    const char *name;
    QueryModel model;
    QStringList sql;  // expected lines, empty: not compared
    QStringList rows; // expected rows, in order
};

// Builds a column with only table and column set; the callback then sets the fields a case needs.
QueryColumn col(
    const QString &table, const QString &column,
    std::function<void(QueryColumn &)> more = [](QueryColumn &) {})
{
    QueryColumn c;
    c.table = table;
    c.column = column;
    more(c);
    return c;
}

QueryTable tbl(const QString &name)
{
    // Every table gets the same canvas position.
    return {name, QPointF(10, 10)};
}

std::vector<ComposeCase> Cases()
{
    std::vector<ComposeCase> cases;
    {
        // Ann's orders 10 and 11 carry pen, ink and pad, and Bob's order 12 carries pen. Name
        // ascending and item descending give Ann pen, pad, ink, then Bob pen. Cid and order 13
        // drop out of the inner joins.
        ComposeCase c{"three tables joined, quoted names, sorted", {}, {}, {}};
        c.model.tables = {tbl("cust"), tbl("order"), tbl("line item")};
        // The second link is written from line item to order, and its ON clause keeps that order.
        c.model.links = {{"cust", "id", "order", "cust_id", JoinKind::Inner},
                         {"line item", "oid", "order", "oid", JoinKind::Inner}};
        // sortOrder 1 and 2 decide the order of the columns in ORDER BY.
        c.model.columns = {col("cust", "name",
                               [](QueryColumn &q) {
                                   q.sort = SortKind::Ascending;
                                   q.sortOrder = 1;
                               }),
                           col("line item", "it`em",
                               [](QueryColumn &q) {
                                   q.sort = SortKind::Descending;
                                   q.sortOrder = 2;
                               }),
                           col("line item", "qty")};
        c.sql = {"SELECT cust.name, `line item`.`it``em`, `line item`.qty", "FROM cust",
                 "  INNER JOIN `order` ON cust.id = `order`.cust_id",
                 "  INNER JOIN `line item` ON `line item`.oid = `order`.oid",
                 "ORDER BY cust.name, `line item`.`it``em` DESC"};
        c.rows = {"Ann|pen|2", "Ann|pad|4", "Ann|ink|1", "Bob|pen|3"};
        cases.push_back(c);
    }
    {
        ComposeCase c{"left join keeps customers without orders", {}, {}, {}};
        c.model.tables = {tbl("cust"), tbl("order")};
        c.model.links = {{"cust", "id", "order", "cust_id", JoinKind::Left}};
        // Only the oid sort has a sortOrder. The rows expect name first, so Ann's orders 10 and 11
        // come before Bob's 12, and Cid has no order and gets NULL.
        c.model.columns = {col("cust", "name", [](QueryColumn &q) { q.sort = SortKind::Ascending; }),
                           col("order", "oid", [](QueryColumn &q) {
                               q.sort = SortKind::Ascending;
                               q.sortOrder = 1;
                           })};
        c.rows = {"Ann|10", "Ann|11", "Bob|12", "Cid|NULL"};
        cases.push_back(c);
    }
    {
        // FROM starts with the first placed table, order. A left join kept from cust's side
        // therefore has to be written as a right join onto cust.
        ComposeCase c{"a left join placed from its other side turns into a right join", {}, {}, {}};
        c.model.tables = {tbl("order"), tbl("cust")};
        c.model.links = {{"cust", "id", "order", "cust_id", JoinKind::Left}};
        c.model.columns = {col("cust", "name", [](QueryColumn &q) { q.sort = SortKind::Ascending; }),
                           col("order", "oid")};
        c.sql = {"SELECT cust.name, `order`.oid", "FROM `order`",
                 "  RIGHT JOIN cust ON cust.id = `order`.cust_id", "ORDER BY cust.name"};
        c.rows = {"Ann|10", "Ann|11", "Bob|12", "Cid|NULL"};
        // Only the name is sorted, so Ann's two rows may come in any order. Both the expected and
        // the actual rows are sorted before they are compared.
        c.rows.sort(); // order of Ann's two rows is the server's
        cases.push_back(c);
    }
    {
        // A criterion on an aggregated column goes into HAVING. Ann has orders 10 and 11 with
        // select 5 + 7 = 12, and Bob's single order fails "> 1". The alias is quoted because of
        // its space.
        ComposeCase c{"grouping with a criterion on the count goes to HAVING", {}, {}, {}};
        c.model.tables = {tbl("cust"), tbl("order")};
        c.model.links = {{"cust", "id", "order", "cust_id", JoinKind::Inner}};
        c.model.columns = {col("cust", "name", [](QueryColumn &q) { q.group = GroupKind::GroupBy; }),
                           col("order", "oid",
                               [](QueryColumn &q) {
                                   q.group = GroupKind::Count;
                                   q.alias = "order count";
                                   q.criteria[0] = "> 1";
                               }),
                           col("order", "select", [](QueryColumn &q) { q.group = GroupKind::Sum; })};
        c.sql = {"SELECT cust.name, COUNT(`order`.oid) AS `order count`, SUM(`order`.`select`)", "FROM cust",
                 "  INNER JOIN `order` ON cust.id = `order`.cust_id", "GROUP BY cust.name",
                 "HAVING COUNT(`order`.oid) > 1"};
        c.rows = {"Ann|2|12"};
        cases.push_back(c);
    }
    {
        // Criteria in the same index form one AND line, and different indexes are ORed. Row 0 is
        // city = 'O''Hara' AND id < 5, and row 1 is name = 'Cid'. The hidden id still filters but
        // is not selected.
        ComposeCase c{"or lines are alternatives; a plain value with a quote is escaped", {}, {}, {}};
        c.model.tables = {tbl("cust")};
        c.model.columns = {col("cust", "name",
                               [](QueryColumn &q) {
                                   q.sort = SortKind::Descending;
                                   q.criteria[1] = "Cid";
                               }),
                           col("cust", "city", [](QueryColumn &q) { q.criteria[0] = "O'Hara"; }),
                           col("cust", "id", [](QueryColumn &q) {
                               q.shown = false;
                               q.criteria[0] = "< 5";
                           })};
        c.rows = {"Cid|Bonn", "Ann|O'Hara"};
        cases.push_back(c);
    }
    {
        // t2 has no link, so it is crossed. With the one t2 row inserted by the test, Bonn appears
        // twice, and DISTINCT folds it into one row.
        ComposeCase c{"all columns, distinct, a table without link is crossed", {}, {}, {}};
        c.model.distinct = true;
        c.model.tables = {tbl("cust"), tbl("t2")};
        c.model.columns = {col("cust", "city", [](QueryColumn &q) { q.sort = SortKind::Ascending; }),
                           col("t2", "*")};
        c.sql = {"SELECT DISTINCT cust.city, t2.*", "FROM cust", "  CROSS JOIN t2", "ORDER BY cust.city"};
        c.rows = {"Bonn|1", "O'Hara|1"};
        cases.push_back(c);
    }
    return cases;
}

TEST_F(QueryComposeTest, ComposedStatementsGiveTheRowsOnTheServer)
{
    execOrFail(other, {"INSERT INTO t2 VALUES (1)"});
    for (ComposeCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        const QStringList sql = ComposeSelect(c.model, Spelling());
        if (!c.sql.isEmpty()) {
            EXPECT_EQ(sql, c.sql);
        }
        QStringList rows = allRows(other, sql.join('\n'));
        // This matches the sorted expectation of the right-join case, whose order on the server is
        // not fixed.
        if (QString(c.name).contains("right join"))
            rows.sort();
        EXPECT_EQ(rows, c.rows) << sql.join('\n').toStdString();

        // The model file brings back the same model and statement.
        QueryModel back;
        // Text written by ToText must parse again and compose the same statement, columns and
        // links.
        ASSERT_TRUE(QueryModelFile::FromText(QueryModelFile::ToText(c.model), back));
        EXPECT_EQ(ComposeSelect(back, Spelling()), sql);
        EXPECT_EQ(back.columns, c.model.columns);
        EXPECT_EQ(back.links, c.model.links);
    }
}

// When no column is shown, nothing can be selected, so no statement lines are composed.
TEST_F(QueryComposeTest, NothingShownComposesNothing)
{
    QueryModel m;
    m.tables = {tbl("cust")};
    m.columns = {col("cust", "id", [](QueryColumn &q) { q.shown = false; })};
    EXPECT_TRUE(ComposeSelect(m, Spelling()).isEmpty());
}

TEST(QueryModelFileTest, FileHasItsHeaderAndRefusesOtherText)
{
    QueryModel m;
    // A tab, a backslash and a newline in names and criteria must survive the line-based file
    // unchanged.
    m.database = "d\tb";
    m.tables = {{"a\\b\nc", QPointF(12.5, 40)}};
    m.columns = {col("a\\b\nc", "x", [](QueryColumn &q) { q.criteria[2] = "LIKE 'a\\tb'"; })};
    QTemporaryDir dir;
    const QString file = dir.filePath("q.qbf");
    QString reason;
    ASSERT_TRUE(QueryModelFile::Save(file, m, reason)) << reason.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The file has to hold the header, the Options section and the model's sections, which gives
    // at least nine lines.
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], "# Quarzel - QueryBuilder");
    EXPECT_EQ(lines[1], "# Don't change this file !");
    EXPECT_EQ(lines[2], "[Options]");
    QueryModel back;
    ASSERT_TRUE(QueryModelFile::Load(file, back, reason));
    EXPECT_EQ(back.database, m.database);
    EXPECT_EQ(back.tables.front().name, m.tables.front().name);
    EXPECT_EQ(back.tables.front().position, m.tables.front().position);
    EXPECT_EQ(back.columns, m.columns);

    // Refused are empty text, text without the header, and a header followed directly by a Tables
    // section.
    for (const char *text :
         {"", "[Options]\n[End]\n", "# Quarzel - QueryBuilder\n# Don't change this file !\n[Tables]\n"}) {
        SCOPED_TRACE(text);
        // A failed read must leave the target model as it was, which the column comparison checks.
        QueryModel untouched = m;
        EXPECT_FALSE(QueryModelFile::FromText(QString::fromUtf8(text), untouched));
        EXPECT_EQ(untouched.columns, m.columns);
    }
}

} // namespace

TEST(QueryModelFileTest, ASaveOnAFullDiskFailsAndKeepsTheOldFile)
{
    QueryModel m;
    m.database = "db";
    m.tables = {{"t", QPointF(1, 2)}};
    // The 5000-character criterion makes the saved text long. Inside ExpectOldFileStays the save
    // must return false and give a reason.
    m.columns = {col("t", "x", [](QueryColumn &q) { q.criteria[0] = "= '" + QString(5000, 'v') + "'"; })};
    QTemporaryDir dir;
    const QString file = dir.filePath("q.qbf");
    ExpectOldFileStays(file, [&] {
        QString reason;
        EXPECT_FALSE(QueryModelFile::Save(file, m, reason));
        EXPECT_FALSE(reason.isEmpty());
    });
}
