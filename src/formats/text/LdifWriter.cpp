#include "formats/FileSink.h"
#include "formats/text/TextValues.h"
#include "formats/text/TextWriterList.h"

#include <optional>

namespace formats::text {

namespace {

// A value LDIF may write after "name: ": SAFE-STRING of RFC 2849 (ASCII
// without NUL, LF and CR, not starting with space, ":" or "<"), and without
// a trailing space, which readers may strip.
bool safe(QByteArrayView v)
{
    if (v.isEmpty())
        return true;
    const char first = v[0];
    if (first == ' ' || first == ':' || first == '<' || v.back() == ' ')
        return false;
    for (char c : v) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0 || u == '\n' || u == '\r' || u >= 0x80)
            return false;
    }
    return true;
}

// An attribute description: a letter, then letters, digits and hyphens.
QByteArray attributeName(const QString &name)
{
    QByteArray out;
    for (QChar c : name) {
        const bool ok = c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-'));
        out += ok ? char(c.unicode()) : '-';
    }
    if (out.isEmpty() || !QChar::isLetter(out[0]))
        out.prepend('x');
    return out;
}

// RFC 4514: the characters a DN value escapes with a backslash.
QByteArray dnValue(const QString &value)
{
    QByteArray out;
    const QByteArray utf8 = value.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (QByteArrayView(",+\"\\<>;=").contains(c) || (i == 0 && (c == '#' || c == ' ')) ||
            (i == utf8.size() - 1 && c == ' '))
            out += '\\';
        out += c;
    }
    return out;
}

// One entry per row: "dn: rowNumber=N,cn=<table>", then one line per
// non-NULL value (NULL: no attribute, as LDAP has no NULL; an empty text is
// an empty value). Values LDIF cannot write as they are (non-ASCII, line
// breaks, binary) are base64 ("name:: ..."). Column names become attribute
// descriptions: characters outside letters, digits and "-" are "-".
class LdifWriter : public TableWriter
{
public:
    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_columns = columns;
        for (const Column &c : columns)
            m_names.push_back(attributeName(c.name));
        m_suffix = settings.tableName.isEmpty() ? QByteArray() : ",cn=" + dnValue(settings.tableName);
        m_sink.open(path);
        m_sink.append(QByteArrayView("version: 1\n"));
    }

    void writeRow(Row row) override
    {
        ++m_row;
        m_entry = "\n";
        line("dn", "rowNumber=" + QByteArray::number(m_row) + m_suffix);
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const Cell &c = row[i];
            if (c.null)
                continue;
            if (m_columns[i].kind == ValueKind::Boolean)
                line(m_names[i], DisplayFormat::IsTrue(c) ? "TRUE" : "FALSE");
            else if (m_columns[i].kind == ValueKind::Binary)
                base64(m_names[i], c.bytes);
            else
                line(m_names[i], c.bytes);
        }
        m_sink.append(m_entry);
    }

    void finish() override { m_sink.close(); }

private:
    void line(QByteArrayView name, QByteArrayView value)
    {
        if (!safe(value)) {
            base64(name, value);
            return;
        }
        m_entry += name;
        m_entry += ": ";
        m_entry += value;
        m_entry += '\n';
    }
    void base64(QByteArrayView name, QByteArrayView value)
    {
        m_entry += name;
        m_entry += ":: ";
        m_entry += QByteArray(value.data(), value.size()).toBase64();
        m_entry += '\n';
    }

    std::vector<Column> m_columns;
    std::vector<QByteArray> m_names;
    QByteArray m_suffix;
    QByteArray m_entry;
    qint64 m_row = 0;
    FileSink m_sink;
};

} // namespace

void AddLdifWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("ldif"), QStringLiteral("LDIF"), QStringLiteral("ldif"), {}, [] {
                           return std::make_unique<LdifWriter>();
                       }});
}

} // namespace formats::text
