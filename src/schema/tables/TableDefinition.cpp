#include "schema/tables/TableDefinition.h"

#include "access/TMySQLServer.h"
#include "schema/columns/ColumnDefinition.h"

bool ColumnRow::Untouched() const
{
    return Field.isEmpty() && Type.isEmpty() && size.isEmpty() && Default.isEmpty() &&
           Null == QLatin1String("NULL") && Extra.isEmpty() && PRI.isEmpty();
}

namespace TableDefinition {

QStringList CreateLines(TMySQLServer &server, const QString &table, const QList<ColumnRow> &rows)
{
    const auto primary = [](const ColumnRow &r) {
        return r.PRI.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0;
    };
    QStringList keys;
    for (const ColumnRow &r : rows)
        if (primary(r))
            keys << server.QuoteIdentifier(r.Field);
    const bool tableKey = keys.size() > 1;

    QStringList lines{QStringLiteral("CREATE TABLE ") + server.QuoteIdentifier(table), QStringLiteral("(")};
    for (int i = 0; i < rows.size(); ++i) {
        const ColumnRow &r = rows.at(i);
        QString type;
        if (r.size.isEmpty()) {
            // A whole type typed into the cell, such as decimal(10,2) or a value list.
            const ColumnDefinition::TypeParts parts = ColumnDefinition::SplitType(r.Type);
            type = ColumnDefinition::TypeText(server, parts.keyword, parts.size, parts.suffix);
        } else {
            type = ColumnDefinition::TypeText(server, r.Type, r.size);
        }
        QString line = server.QuoteIdentifier(r.Field) + QLatin1Char(' ') + type + QLatin1Char(' ');
        if (!r.Default.isEmpty())
            line +=
                QStringLiteral("default ") + ColumnDefinition::Literal(server, r.Default) + QLatin1Char(' ');
        line += r.Null + QLatin1Char(' ');
        if (primary(r) && !tableKey)
            line += QStringLiteral("PRIMARY KEY");
        line += QLatin1Char(' ') + r.Extra;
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
