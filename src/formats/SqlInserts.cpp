/*
 * Turns rows of cells into SQL text. BackquotedName quotes identifiers and AppendSqlLiteral
 * renders one cell by its column's kind. InsertBatcher joins rendered rows behind a fixed INSERT
 * head up to a size limit and hands each complete statement to its callback.
 */
#include "formats/SqlInserts.h"

namespace formats {

QByteArray BackquotedName(const QString &name)
{
    QByteArray out;
    const QByteArray utf8 = name.toUtf8();
    out.reserve(utf8.size() + 2);
    out.append('`');
    // Working on UTF-8 bytes is enough, since a backquote byte never occurs inside a multi-byte
    // sequence: a`b becomes `a``b`.
    for (const char c : utf8) {
        out.append(c);
        if (c == '`')
            out.append('`');
    }
    out.append('`');
    return out;
}

void AppendSqlLiteral(QByteArray &out, ValueKind kind, const Cell &cell)
{
    if (cell.null) {
        out.append("NULL");
        return;
    }
    switch (kind) {
    case ValueKind::Integer:
    case ValueKind::Decimal:
    case ValueKind::Float:
    case ValueKind::Year:
        // Numeric texts go in unquoted, as stored; an empty text falls through to the quoted form
        // and becomes ''.
        if (!cell.bytes.isEmpty()) {
            out.append(cell.bytes.data(), cell.bytes.size());
            return;
        }
        break;
    case ValueKind::Binary:
    case ValueKind::Boolean: {
        // 0x must be followed by digits, so an empty value is written as X''.
        if (cell.bytes.isEmpty()) {
            out.append("X''");
            return;
        }
        static const char digits[] = "0123456789ABCDEF";
        out.append("0x");
        for (const char c : cell.bytes) {
            const auto b = static_cast<unsigned char>(c);
            out.append(digits[b >> 4]);
            out.append(digits[b & 15]);
        }
        return;
    }
    default:
        break;
    }
    // Each byte is copied or escaped on its own: it's becomes 'it\'s'.
    out.append('\'');
    for (const char c : cell.bytes) {
        switch (c) {
        case '\0':
            out.append("\\0");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\'':
            out.append("\\'");
            break;
        case '"':
            out.append("\\\"");
            break;
        case '\x1a':
            out.append("\\Z");
            break;
        default:
            out.append(c);
        }
    }
    out.append('\'');
}

InsertBatcher::InsertBatcher(QByteArray head, std::vector<ValueKind> kinds, qsizetype maxBytes,
                             std::function<void(const QByteArray &)> output)
    : m_head(std::move(head)), m_kinds(std::move(kinds)), m_maxBytes(maxBytes), m_output(std::move(output))
{}

void InsertBatcher::add(Row row)
{
    m_row.clear();
    m_row.append('(');
    for (size_t i = 0; i < row.size(); ++i) {
        if (i > 0)
            m_row.append(',');
        // Columns beyond the given kinds are quoted as text.
        AppendSqlLiteral(m_row, i < m_kinds.size() ? m_kinds[i] : ValueKind::Text, row[i]);
    }
    m_row.append(')');
    // ",", ";" and the line break still to come.
    if (!m_statement.isEmpty() && m_statement.size() + m_row.size() + 3 > m_maxBytes)
        finish();
    if (m_statement.isEmpty()) {
        m_statement.reserve(std::min<qsizetype>(m_maxBytes + 64, 1 << 21));
        m_statement.append(m_head);
    } else {
        m_statement.append(',');
    }
    m_statement.append(m_row);
}

void InsertBatcher::finish()
{
    // With nothing pending this emits nothing; the line break after the ';' is left to output.
    if (m_statement.isEmpty())
        return;
    m_statement.append(';');
    m_output(m_statement);
    m_statement.clear();
}

} // namespace formats
