/*
 * Writes rows as JSON, either one array of objects or JSON Lines with one object per line, chosen
 * by the constructor flag. begin builds each column's quoted key once. writeRow turns each cell
 * into null, true/false, a base64 string, a bare number or a quoted string, and finish closes the
 * array. appendString escapes the text, and jsonNumber decides whether a numeric column's text may
 * be written unquoted. m_first records whether any row has been written; it picks both the
 * separator before each object and the closing bracket.
 */
#include "formats/FileSink.h"
#include "formats/text/TextValues.h"
#include "formats/text/TextWriterList.h"

namespace formats::text {

namespace {

void appendString(QByteArray &out, QByteArrayView utf8)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// A number as JSON writes it: the server's digits where they are JSON's
// number grammar (DECIMAL keeps every digit), else a string.
bool jsonNumber(QByteArrayView v)
{
    // Reads an optional minus, an integer part, an optional fraction and an optional exponent, and
    // accepts the text only if they use it all up. For example 0, 0.5 and -1e+3 pass, while 01,
    // .5, 1. and NaN fail.
    qsizetype i = 0;
    if (i < v.size() && v[i] == '-')
        ++i;
    const qsizetype start = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9')
        ++i;
    // i == start is tested first, so v[start] is read only when at least one digit exists. A
    // second digit after a leading 0 is rejected.
    if (i == start || (v[start] == '0' && i - start > 1))
        return false;
    if (i < v.size() && v[i] == '.') {
        const qsizetype f = ++i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9')
            ++i;
        if (i == f)
            return false;
    }
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-'))
            ++i;
        const qsizetype e = i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9')
            ++i;
        if (i == e)
            return false;
    }
    return i == v.size();
}

// JSON (an array of objects) or JSON Lines (one object per line), UTF-8 as
// both require: numbers as numbers, NULL as null, flags as true/false,
// binary values as base64 strings, everything else as the server's text.
class JsonWriter : public TableWriter
{
public:
    explicit JsonWriter(bool lines) : m_lines(lines) {}

    void begin(const QString &path, const std::vector<Column> &columns, const Settings &) override
    {
        m_columns = columns;
        for (const Column &c : columns) {
            QByteArray key;
            appendString(key, c.name.toUtf8());
            m_keys.push_back(key + ':');
        }
        m_sink.open(path);
        // Opening bracket of the JSON array; JSON Lines has none.
        if (!m_lines)
            m_sink.append('[');
    }

    void writeRow(Row row) override
    {
        m_line.clear();
        // Each object after the first is preceded by a comma, and each object starts on its own
        // line.
        if (!m_lines)
            m_line += m_first ? "\n" : ",\n";
        m_first = false;
        m_line += '{';
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i > 0)
                m_line += ',';
            m_line += m_keys[i];
            const Cell &c = row[i];
            const ValueKind kind = m_columns[i].kind;
            // NULL is tested before every kind. A numeric value that fails jsonNumber falls
            // through to a quoted string, so the output stays valid JSON.
            if (c.null)
                m_line += "null";
            else if (kind == ValueKind::Boolean)
                m_line += DisplayFormat::IsTrue(c) ? "true" : "false";
            else if (kind == ValueKind::Binary)
                appendString(m_line, QByteArray(c.bytes.data(), c.bytes.size()).toBase64());
            else if (IsNumeric(kind) && jsonNumber(c.bytes))
                m_line.append(c.bytes.data(), c.bytes.size());
            else
                appendString(m_line, c.bytes);
        }
        m_line += '}';
        if (m_lines)
            m_line += '\n';
        m_sink.append(m_line);
    }

    void finish() override
    {
        if (!m_lines)
            m_sink.append(QByteArrayView(m_first ? "]\n" : "\n]\n"));
        m_sink.close();
    }

private:
    bool m_lines;
    bool m_first = true;
    std::vector<Column> m_columns;
    std::vector<QByteArray> m_keys;
    QByteArray m_line;
    FileSink m_sink;
};

} // namespace

// Registers two entries that share this class: json builds the array writer and jsonl the line
// writer.
void AddJsonWriters(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("json"), QStringLiteral("JSON"), QStringLiteral("json"), {}, [] {
                           return std::make_unique<JsonWriter>(false);
                       }});
    writers.push_back(
        {QStringLiteral("jsonl"), QStringLiteral("JSON Lines"), QStringLiteral("jsonl"), {}, [] {
             return std::make_unique<JsonWriter>(true);
         }});
}

} // namespace formats::text
