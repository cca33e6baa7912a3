// A lease puts a shared record set back as it was, however the command that
// borrowed it ended.
#include "access/TMySQLDataset.h"
#include "dataset/DatabaseError.h"
#include "shell/RecordSetLease.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The record set as the main window sets Q_2 up, with a table chosen.
void setUpLikeTheMainWindow(TMySQLDataset &q)
{
    // Sets the macro delimiters and both SQL templates before database and table, and gives the
    // LIMIT macro a value so the test can later check that the macros survived the lease.
    q.SetMacroDel(QStringLiteral("[,]"));
    q.SetSQLUpdate(
        {QStringLiteral("update [$TABLENAME] set [$MODIFIED$FIELDS&VALUES] where [$PRIMARYFIELDS&VALUES]")});
    q.SetSQL(QStringLiteral("select [$FIELDS] from [$TABLENAME] [JOIN] [WHERE] [GROUPBY] [ORDER] [LIMIT]"));
    q.SetDatabaseName(QStringLiteral("shop"));
    q.SetTableName(QStringLiteral("orders"));
    q.MacroByName(QStringLiteral("LIMIT")).SetValue(QStringLiteral("LIMIT 0, 10"));
}

struct Shape
{
    QStringList sql, update;
    bool macrosEnabled;
    QStringList macroNames;
    QString limit, database, table, filter;
    TMySQLResultOptions resultType;
    bool shared;

    explicit Shape(TMySQLDataset &q)
        : sql(q.SQL()), update(q.SQLUpdate()), macrosEnabled(q.MacrosEnabled()),
          macroNames(q.Macros().Names()), limit(q.Macros().FindMacro(QStringLiteral("LIMIT"))
                                                    ? q.Macros().FindMacro(QStringLiteral("LIMIT"))->Value()
                                                    : QStringLiteral("<none>")),
          database(q.DatabaseName()), table(q.TableName()), filter(q.Filter()), resultType(q.ResultType()),
          shared(q.ShareConnection())
    {}
    bool operator==(const Shape &) const = default;
};

TEST(RecordSetLease, PutsEverythingBackHoweverTheCommandEnds)
{
    struct Case
    {
        const char *how;
        std::function<void()> end; // called at the end of the borrowing command
    };
    // One case per way the borrowing command can end: a plain return, a server error, a cancel and
    // a silent abort.
    const Case cases[] = {
        {"a return", [] {}},
        {"a server error", [] { throw EDatabaseError(QStringLiteral("1064 - syntax")); }},
        {"a cancel", [] { throw EStatementCancelled(); }},
        {"a silent abort", [] { throw EAbort(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        TMySQLDataset q;
        setUpLikeTheMainWindow(q);
        const Shape before(q);
        // The catch lies outside the block that holds the lease, so the lease has been destroyed
        // before the record set is checked.
        try {
            RecordSetLease lease(q);
            // What the structure export and the status window did to Q_2.
            lease->SetMacrosEnabled(false);
            lease->SetSQL(QStringLiteral("SHOW CREATE TABLE x.[y]"));
            lease->SetDatabaseName(QStringLiteral("other"));
            lease->SetTableName(QString());
            lease->SetFilter(QStringLiteral("id > 3"));
            lease->SetResultType(rtIncremental);
            c.end();
        } catch (const std::exception &) {
        }
        EXPECT_TRUE(Shape(q) == before);
        // Besides being restored, the record set is left closed.
        EXPECT_FALSE(q.Active());
        // The template works again: its macros are there with their values.
        EXPECT_EQ(q.MacroByName(QStringLiteral("LIMIT")).Value(), "LIMIT 0, 10");
    }
}

// An inner lease restores the state the outer lease left, not the original; the original comes
// back only when the outer lease ends.
TEST(RecordSetLease, NestedLeasesRestoreInTurn)
{
    TMySQLDataset q;
    setUpLikeTheMainWindow(q);
    const Shape outer(q);
    {
        RecordSetLease first(q);
        first->SetSQL(QStringLiteral("SHOW STATUS"));
        first->SetDatabaseName(QString());
        // Taken after the first lease's edits, so the check below shows that the second lease
        // restored exactly this point.
        const Shape inner(q);
        {
            RecordSetLease second(q);
            second->SetMacrosEnabled(false);
            second->SetSQL(QStringLiteral("SHOW WARNINGS"));
        }
        EXPECT_TRUE(Shape(q) == inner);
    }
    EXPECT_TRUE(Shape(q) == outer);
}

} // namespace
