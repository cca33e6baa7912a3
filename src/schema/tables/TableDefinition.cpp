/*
 * Defines the blank-row test and turns dialog rows into the text of a CREATE TABLE statement.
 * TypeOfRow merges the type cell and the size cell into one column type through ColumnDefinition.
 * CreateLines decides where primary keys go and builds one line per column.
 */
#include "schema/tables/TableDefinition.h"

#include "access/TMySQLServer.h"
#include "schema/columns/ColumnDefinition.h"

bool ColumnRow::Untouched() const
{
    // Null must read exactly "NULL", as insertRow sets it, so an otherwise empty row switched to
    // "NOT NULL" counts as filled in.
    return Field.isEmpty() && Type.isEmpty() && size.isEmpty() && Default.isEmpty() &&
           Null == QLatin1String("NULL") && Extra.isEmpty() && PRI.isEmpty();
}

namespace TableDefinition {

QString TypeOfRow(TMySQLServer &server, const ColumnRow &row)
{
    // A whole type typed into the type cell, such as decimal(10,2), a value
    // list or "int unsigned", is split into its parts.
    ColumnDefinition::TypeParts parts = ColumnDefinition::SplitType(row.Type.trimmed());
    // Only when the split found no size or suffix is the first blank taken as the end of the
    // keyword: "int unsigned" gives keyword "int" and suffix " unsigned".
    if (parts.size.isEmpty() && parts.suffix.isEmpty()) {
        const qsizetype blank = parts.keyword.indexOf(QLatin1Char(' '));
        if (blank > 0) {
            parts.suffix = parts.keyword.mid(blank);
            parts.keyword.truncate(blank);
        }
    }
    // The size cell, when filled, is the size: "10,3", "(10,3)" or a list.
    QString size = row.size.trimmed();
    // One pair of outer parentheses is removed: "(10,3)" becomes "10,3".
    if (size.startsWith(QLatin1Char('(')) && size.endsWith(QLatin1Char(')')))
        size = size.mid(1, size.size() - 2).trimmed();
    // A filled size cell replaces the size from the type cell: "decimal(8,2)" with size "10,3"
    // takes "10,3".
    if (!size.isEmpty())
        parts.size = size;
    return ColumnDefinition::TypeText(server, parts.keyword, parts.size, parts.suffix);
}

QStringList CreateLines(TMySQLServer &server, const QString &table, const QList<ColumnRow> &rows)
{
    // Only a key cell equal to "P" or "p" marks a key column.
    const auto primary = [](const ColumnRow &r) {
        return r.PRI.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0;
    };
    QStringList keys;
    for (const ColumnRow &r : rows)
        if (primary(r))
            keys << server.QuoteIdentifier(r.Field);
    // A single key column stays inline; two or more go into one table-level key line.
    const bool tableKey = keys.size() > 1;

    QStringList lines{QStringLiteral("CREATE TABLE ") + server.QuoteIdentifier(table), QStringLiteral("(")};
    for (int i = 0; i < rows.size(); ++i) {
        const ColumnRow &r = rows.at(i);
        const QString type = TypeOfRow(server, r);
        QString line = server.QuoteIdentifier(r.Field) + QLatin1Char(' ') + type + QLatin1Char(' ');
        if (!r.Default.isEmpty())
            line +=
                QStringLiteral("default ") + ColumnDefinition::Literal(server, r.Default) + QLatin1Char(' ');
        line += r.Null + QLatin1Char(' ');
        if (primary(r) && !tableKey)
            line += QStringLiteral("PRIMARY KEY");
        line += QLatin1Char(' ') + r.Extra;
        // Each column line ends in a comma except the last, which gets one only when the key line
        // follows.
        if (i + 1 < rows.size() || tableKey)
            line += QLatin1Char(',');
        lines << line;
    }
    if (tableKey)
        lines << QStringLiteral("PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    lines << QStringLiteral(");");
    return lines;
}

} // namespace TableDefinition
