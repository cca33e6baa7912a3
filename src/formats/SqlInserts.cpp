#include "formats/SqlInserts.h"

namespace formats {

QByteArray BackquotedName(const QString &name)
{
    QByteArray out;
    const QByteArray utf8 = name.toUtf8();
    out.reserve(utf8.size() + 2);
    out.append('`');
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
        if (!cell.bytes.isEmpty()) {
            out.append(cell.bytes.data(), cell.bytes.size());
            return;
        }
        break;
    case ValueKind::Binary:
    case ValueKind::Boolean: {
        if (cell.bytes.isEmpty()) {
            out.append("X''");
            return;
        }
        static const char digits[] = "0123456789ABCDEF";
        const qsizetype at = out.size();
        out.resize(at + 2 + 2 * cell.bytes.size());
        char *p = out.data() + at;
        *p++ = '0';
        *p++ = 'x';
        for (const char c : cell.bytes) {
            const auto b = static_cast<unsigned char>(c);
            *p++ = digits[b >> 4];
            *p++ = digits[b & 15];
        }
        return;
    }
    default:
        break;
    }
    out.append('\'');
    // Runs without a character to escape are copied whole.
    const char *run = cell.bytes.data();
    const char *const end = run + cell.bytes.size();
    for (const char *p = run; p < end; ++p) {
        const char *escaped = nullptr;
        switch (*p) {
        case '\0':
            escaped = "\\0";
            break;
        case '\n':
            escaped = "\\n";
            break;
        case '\r':
            escaped = "\\r";
            break;
        case '\\':
            escaped = "\\\\";
            break;
        case '\'':
            escaped = "\\'";
            break;
        case '"':
            escaped = "\\\"";
            break;
        case '\x1a':
            escaped = "\\Z";
            break;
        default:
            continue;
        }
        out.append(run, p - run);
        out.append(escaped, 2);
        run = p + 1;
    }
    out.append(run, end - run);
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
    if (m_statement.isEmpty())
        return;
    m_statement.append(';');
    m_output(m_statement);
    m_statement.clear();
}

} // namespace formats
