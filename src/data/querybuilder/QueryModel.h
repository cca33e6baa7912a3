#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// What the query builder composes a SELECT from: the tables placed on the
// canvas, the links between their columns, and the grid of chosen columns.
// A plain value object without widgets; the builder's canvas and grid show
// and edit it, the model file stores it.
//
// Table aliases are off: every table appears once and columns are written as
// table.column, so a table cannot be placed twice.

enum class JoinKind { Inner, Left, Right };
enum class SortKind { None, Ascending, Descending };
enum class GroupKind { None, GroupBy, Count, Sum, Avg, Min, Max };

struct QueryTable
{
    QString name;
    QPointF position; // top left of its box on the canvas
};

// A join condition left.column = right.column. Left keeps all rows of the
// left table, Right those of the right table.
struct QueryLink
{
    QString leftTable, leftColumn, rightTable, rightColumn;
    JoinKind kind = JoinKind::Inner;
    bool operator==(const QueryLink &) const = default;
};

// One row of the grid. column "*" stands for all columns of the table.
// criteria[0] is the criteria line, the further entries the "or" lines: the
// conditions of one line hold together, the lines are alternatives. A
// criterion starting with an operator (=, <, >, LIKE, IN, IS, BETWEEN, NOT,
// REGEXP) is SQL written by the user and follows the column as it is; any
// other text is a value the column must equal.
struct QueryColumn
{
    static constexpr int CriteriaLines = 3;

    QString table, column;
    bool shown = true;
    QString alias;
    SortKind sort = SortKind::None;
    int sortOrder = 0; // rows with a sort are ordered by this, then by grid row
    GroupKind group = GroupKind::None;
    QStringList criteria = QStringList(CriteriaLines);
    bool operator==(const QueryColumn &) const = default;
};

struct QueryModel
{
    QString database;
    bool distinct = false;
    std::vector<QueryTable> tables;
    std::vector<QueryLink> links;
    std::vector<QueryColumn> columns;

    bool HasTable(const QString &name) const;
    // Removes the table with its links and grid rows.
    void RemoveTable(const QString &name);
    // The grid row of table.column, -1 when it has none.
    int ColumnRow(const QString &table, const QString &column) const;
    bool AnyShown() const;
    void Clear() { *this = QueryModel(); }
};

// How names and values are written: name gives a name as it goes into SQL,
// escape a value's text for a literal between single quotes (on the
// connection the statement will be sent on).
struct SqlSpelling
{
    std::function<QString(const QString &)> name;
    std::function<QString(const QString &)> escape;
};

// The SELECT statement of the model as lines (SELECT, FROM, the joins,
// WHERE, GROUP BY, HAVING, ORDER BY); empty when no column is shown.
// Tables follow the order they were placed in; a table is joined by the
// links that connect it to the tables before it (all of them, with AND), and
// a table without such a link is joined with CROSS JOIN. Criteria of
// aggregated columns go to HAVING, the others to WHERE; when alternatives
// ("or" lines) mix both, every criterion goes to HAVING so that each line
// still holds as a whole.
QStringList ComposeSelect(const QueryModel &model, const SqlSpelling &spelling);

// The SQL of one criterion for the expression, or empty for an empty text.
QString CriterionSql(const QString &expression, const QString &criterion, const SqlSpelling &spelling);
