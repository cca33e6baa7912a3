#pragma once

#include "formats/TableFormat.h"

#include <QByteArray>

#include <functional>

namespace formats {

// A name in backquotes, inner backquotes doubled: valid on every server
// that reads the scripts these writers make.
QByteArray BackquotedName(const QString &name);

// The literal of one value as the command-line client reads it back: NULL;
// integers, decimals and floats as the server wrote them; binary values as
// hex (X'' when empty); everything else in single quotes with the
// backslash escapes of the client library (NUL, LF, CR, backslash, quotes,
// Ctrl+Z).
void AppendSqlLiteral(QByteArray &out, ValueKind kind, const Cell &cell);

// Groups rows into multi-row INSERT statements of at most maxBytes each (a
// single row larger than that still makes one statement of its own) and
// hands each finished statement, ";" included, to output.
class InsertBatcher
{
public:
    // head: "INSERT INTO `t` (`a`,`b`) VALUES " — names already quoted.
    InsertBatcher(QByteArray head, std::vector<ValueKind> kinds, qsizetype maxBytes,
                  std::function<void(const QByteArray &statement)> output);
    void add(Row row);
    // Emits the statement in progress, if any.
    void finish();

private:
    QByteArray m_head;
    std::vector<ValueKind> m_kinds;
    qsizetype m_maxBytes;
    std::function<void(const QByteArray &)> m_output;
    QByteArray m_statement;
    QByteArray m_row;
};

} // namespace formats
