#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TMySQLServer;

// One row of the create-table dialog: a column of the new table.
struct ColumnRow
{
    QString Field, Type, size, Default, Null = QStringLiteral("NULL"), Extra, PRI;

    // A row nobody filled in (as appended).
    bool Untouched() const;
};

namespace TableDefinition {

// The lines of the CREATE TABLE statement: name, "(", one line per row,
// ");". Names are quoted and defaults escaped; an empty default gives no
// default clause. One primary-key row carries its own PRIMARY KEY; two or
// more give one PRIMARY KEY (a, b) line after the columns (a second inline
// PRIMARY KEY is refused by the server).
QStringList CreateLines(TMySQLServer &server, const QString &table, const QList<ColumnRow> &rows);

// The column type a row sends: the type cell's keyword (with what it holds in
// parentheses and after them), the size cell, when filled, in the
// parentheses: "decimal" and "10,3" give decimal(10,3), "enum" and
// "'a','b'" an escaped value list, "int unsigned" and "10" int(10) unsigned.
QString TypeOfRow(TMySQLServer &server, const ColumnRow &row);

} // namespace TableDefinition
