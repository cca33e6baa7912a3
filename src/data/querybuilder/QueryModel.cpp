/*
 * Turns the builder's QueryModel into SQL text and supports small queries on the model.
 * ComposeSelect builds the select list from the shown columns, fromLines orders the tables into a
 * FROM clause with joins, and the criteria of each grid row are split into WHERE and HAVING per
 * "or" line and joined by alternatives. Names and literal values are written only through the
 * SqlSpelling callbacks that the caller passes in. RemoveTable keeps the model consistent by
 * dropping the links and grid rows that name the removed table.
 */
#include "data/querybuilder/QueryModel.h"

#include <QRegularExpression>
#include <algorithm>

bool QueryModel::HasTable(const QString &name) const
{
    return std::any_of(tables.begin(), tables.end(), [&](const QueryTable &t) { return t.name == name; });
}

void QueryModel::RemoveTable(const QString &name)
{
    std::erase_if(tables, [&](const QueryTable &t) { return t.name == name; });
    std::erase_if(links, [&](const QueryLink &l) { return l.leftTable == name || l.rightTable == name; });
    std::erase_if(columns, [&](const QueryColumn &c) { return c.table == name; });
}

int QueryModel::ColumnRow(const QString &table, const QString &column) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].table == table && columns[i].column == column)
            return int(i);
    return -1;
}

bool QueryModel::AnyShown() const
{
    return std::any_of(columns.begin(), columns.end(), [](const QueryColumn &c) { return c.shown; });
}

namespace {

QString columnRef(const QueryColumn &c, const SqlSpelling &s)
{
    // The "*" column is left unquoted so that it stays a wildcard and does not become a column
    // named "*".
    return s.name(c.table) + QLatin1Char('.') +
           (c.column == QLatin1String("*") ? QStringLiteral("*") : s.name(c.column));
}

bool isAggregate(GroupKind g)
{
    return g != GroupKind::None && g != GroupKind::GroupBy;
}

QString expressionOf(const QueryColumn &c, const SqlSpelling &s)
{
    const QString ref = columnRef(c, s);
    switch (c.group) {
    case GroupKind::Count:
        // Counting the "*" row gives COUNT(*) rather than COUNT(table.*); the other aggregates
        // always wrap the qualified reference.
        return QStringLiteral("COUNT(") + (c.column == QLatin1String("*") ? QStringLiteral("*") : ref) + ')';
    case GroupKind::Sum:
        return "SUM(" + ref + ')';
    case GroupKind::Avg:
        return "AVG(" + ref + ')';
    case GroupKind::Min:
        return "MIN(" + ref + ')';
    case GroupKind::Max:
        return "MAX(" + ref + ')';
    case GroupKind::None:
    case GroupKind::GroupBy:
        break;
    }
    return ref;
}

QString joinWord(JoinKind kind)
{
    switch (kind) {
    case JoinKind::Left:
        return QStringLiteral("LEFT JOIN ");
    case JoinKind::Right:
        return QStringLiteral("RIGHT JOIN ");
    case JoinKind::Inner:
        break;
    }
    return QStringLiteral("INNER JOIN ");
}

// The kind as seen from the tables already joined when the link's left
// table is the one being added: a left join keeping the new table is a
// right join from the other side.
JoinKind turned(JoinKind kind)
{
    return kind == JoinKind::Left ? JoinKind::Right : kind == JoinKind::Right ? JoinKind::Left : kind;
}

QStringList fromLines(const QueryModel &m, const SqlSpelling &s)
{
    QStringList lines;
    if (m.tables.empty())
        return lines;
    // The first placed table opens the FROM clause, and each loop pass adds exactly one further
    // table until all are joined. For example, with tables A, B and C placed in that order and one
    // link between C and A: FROM A, then C is joined ON that link, and B follows as a CROSS JOIN.
    std::vector<QString> joined{m.tables.front().name};
    const auto isJoined = [&](const QString &t) {
        return std::find(joined.begin(), joined.end(), t) != joined.end();
    };
    lines << QStringLiteral("FROM ") + s.name(m.tables.front().name);
    while (joined.size() < m.tables.size()) {
        // The first table in placing order that a link connects to those
        // joined; without one, the first table not joined yet.
        const QueryTable *next = nullptr;
        for (const QueryTable &t : m.tables) {
            if (isJoined(t.name))
                continue;
            const bool linked = std::any_of(m.links.begin(), m.links.end(), [&](const QueryLink &l) {
                return (l.leftTable == t.name && isJoined(l.rightTable)) ||
                       (l.rightTable == t.name && isJoined(l.leftTable));
            });
            if (linked) {
                next = &t;
                break;
            }
        }
        if (!next) {
            for (const QueryTable &t : m.tables)
                if (!isJoined(t.name)) {
                    next = &t;
                    break;
                }
            // No table has a link to those already joined, so the first table not yet joined is
            // added without a condition.
            lines << QStringLiteral("  CROSS JOIN ") + s.name(next->name);
            joined.push_back(next->name);
            continue;
        }
        QStringList conditions;
        JoinKind kind = JoinKind::Inner;
        bool first = true;
        for (const QueryLink &l : m.links) {
            // A link counts only when its other end is already joined; links to tables added later
            // are used when those tables are joined.
            const bool newIsRight = l.rightTable == next->name && isJoined(l.leftTable);
            const bool newIsLeft = l.leftTable == next->name && isJoined(l.rightTable);
            if (!newIsRight && !newIsLeft)
                continue;
            if (first)
                kind = newIsRight ? l.kind : turned(l.kind);
            first = false;
            conditions << s.name(l.leftTable) + '.' + s.name(l.leftColumn) + " = " + s.name(l.rightTable) +
                              '.' + s.name(l.rightColumn);
        }
        lines << QStringLiteral("  ") + joinWord(kind) + s.name(next->name) + " ON " +
                     (conditions.size() > 1 ? '(' + conditions.join(QStringLiteral(" AND ")) + ')'
                                            : conditions.front());
        joined.push_back(next->name);
    }
    return lines;
}

// The conditions as alternatives: (a AND b) OR (c); one line needs no brackets.
QString alternatives(const std::vector<QStringList> &lines)
{
    // Empty lines are skipped. For example, lines [a, b], [], [c] give "(a AND b) OR (c)". No
    // lines give an empty string, and the caller then writes no clause.
    QStringList parts;
    for (const QStringList &l : lines)
        if (!l.isEmpty())
            parts << l.join(QStringLiteral(" AND "));
    if (parts.size() == 1)
        return parts.front();
    for (QString &p : parts)
        p = '(' + p + ')';
    return parts.join(QStringLiteral(" OR "));
}

} // namespace

QString CriterionSql(const QString &expression, const QString &criterion, const SqlSpelling &spelling)
{
    const QString text = criterion.trimmed();
    if (text.isEmpty())
        return {};
    // Text that starts with an operator character, or with one of these words not followed by a
    // name character, counts as SQL written by the user. For example, "> 5" and "like 'a%'" match,
    // while "Likeable" does not.
    static const QRegularExpression written(
        QStringLiteral("^(?:[=<>!]|(?:NOT|LIKE|IN|IS|BETWEEN|REGEXP|RLIKE)(?![A-Za-z0-9_$]))"),
        QRegularExpression::CaseInsensitiveOption);
    if (written.match(text).hasMatch())
        return expression + QLatin1Char(' ') + text;
    // Any other text is compared for equality as a quoted literal, escaped by the spelling so that
    // quotes in it cannot end the literal.
    return expression + QStringLiteral(" = '") + spelling.escape(criterion) + QLatin1Char('\'');
}

QStringList ComposeSelect(const QueryModel &m, const SqlSpelling &s)
{
    if (!m.AnyShown())
        return {};
    QStringList select;
    for (const QueryColumn &c : m.columns)
        if (c.shown)
            select << expressionOf(c, s) + (c.alias.isEmpty() ? QString() : " AS " + s.name(c.alias));
    QStringList lines;
    lines << (m.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ")) +
                 select.join(QStringLiteral(", "));
    lines << fromLines(m, s);

    std::vector<QStringList> where(QueryColumn::CriteriaLines), having(QueryColumn::CriteriaLines);
    for (const QueryColumn &c : m.columns)
        for (int i = 0; i < QueryColumn::CriteriaLines && i < c.criteria.size(); ++i) {
            const QString sql = CriterionSql(expressionOf(c, s), c.criteria[i], s);
            if (!sql.isEmpty())
                (isAggregate(c.group) ? having : where)[size_t(i)] << sql;
        }
    int linesUsed = 0;
    bool anyHaving = false;
    for (int i = 0; i < QueryColumn::CriteriaLines; ++i) {
        linesUsed += !where[size_t(i)].isEmpty() || !having[size_t(i)].isEmpty();
        anyHaving = anyHaving || !having[size_t(i)].isEmpty();
    }
    if (anyHaving && linesUsed > 1) {
        for (int i = 0; i < QueryColumn::CriteriaLines; ++i) {
            where[size_t(i)] << having[size_t(i)];
            having[size_t(i)] = where[size_t(i)];
            where[size_t(i)].clear();
        }
    }
    if (const QString w = alternatives(where); !w.isEmpty())
        lines << QStringLiteral("WHERE ") + w;

    QStringList groupBy;
    for (const QueryColumn &c : m.columns)
        if (c.group == GroupKind::GroupBy)
            groupBy << columnRef(c, s);
    if (!groupBy.isEmpty())
        lines << QStringLiteral("GROUP BY ") + groupBy.join(QStringLiteral(", "));
    if (const QString h = alternatives(having); !h.isEmpty())
        lines << QStringLiteral("HAVING ") + h;

    std::vector<const QueryColumn *> sorted;
    for (const QueryColumn &c : m.columns)
        if (c.sort != SortKind::None && c.column != QLatin1String("*"))
            sorted.push_back(&c);
    // stable_sort keeps grid order among rows with equal sortOrder, as the model's sortOrder field
    // requires.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QueryColumn *a, const QueryColumn *b) { return a->sortOrder < b->sortOrder; });
    QStringList order;
    for (const QueryColumn *c : sorted)
        order << expressionOf(*c, s) + (c->sort == SortKind::Descending ? " DESC" : "");
    if (!order.isEmpty())
        lines << QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", "));
    return lines;
}
