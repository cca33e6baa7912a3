/*
 * Parses a JSON array of objects, or JSON Lines, by hand over a byte buffer. The buffer is either
 * a memory map of the file or the file read whole. start() runs nextObject over the whole buffer
 * once to gather every member name into m_columns and m_index, which raises FormatError on
 * malformed text before any row is handed out. It then rewinds the position, line count and array
 * state, so next() parses the same objects again and puts each value into its column by name.
 * Values stay as bytes: strings are unescaped to UTF-8, numbers keep their text, and nested arrays
 * or objects keep their raw JSON. m_line feeds both position() and the error messages.
 */
#include "formats/readers/JsonReader.h"

#include "formats/readers/ReaderTexts.h"

#include <QHash>
#include <QRegularExpression>

namespace formats {

void JsonReader::open(const QString &path, const ReadSettings &)
{
    // m_data is cleared before the file is closed, because it may be a view of the old mapping.
    m_data.clear();
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, m_file.errorString()}));
    const qint64 size = m_file.size();
    // An empty file is not mapped and falls through to readAll, which gives an empty buffer.
    // fromRawData does not copy, so m_data is valid only while m_file stays open and mapped.
    if (uchar *mapped = size > 0 ? m_file.map(0, size) : nullptr)
        m_data = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size));
    else
        m_data = m_file.readAll(); // not mappable (a pipe, say)
    start();
}

void JsonReader::openBytes(const QByteArray &bytes)
{
    m_file.close();
    m_data = bytes;
    start();
}

QString JsonReader::position() const
{
    return ReaderText(ReaderTextId::Line, {QString::number(m_line)});
}

void JsonReader::fail(const char *english) const
{
    throw FormatError(
        ReaderText(ReaderTextId::AtLine, {QString::number(m_line), QString::fromUtf8(english)}));
}

void JsonReader::start()
{
    // A UTF-8 byte order mark is skipped. m_begin is where each rewind restarts.
    m_begin = m_data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // First pass: every name, in the order they first appear.
    const auto rewind = [this] {
        m_pos = m_begin;
        m_line = 1;
        m_record = 0;
        m_first = true;
        m_inArray = false;
    };
    rewind();
    m_columns.clear();
    m_index.clear();
    // The first object that contains a name fixes that name's column. A name seen again in later
    // objects keeps its first index.
    while (nextObject())
        for (const QByteArray &name : m_names)
            if (!m_index.contains(name)) {
                m_index.insert(name, int(m_columns.size()));
                m_columns << QString::fromUtf8(name);
            }
    // After this rewind, next() starts again from the first object.
    rewind();
}

void JsonReader::skipSpace()
{
    // Only blank, tab, CR and LF count as space, and each LF raises the line count.
    while (m_pos < m_data.size()) {
        const char c = m_data[m_pos];
        if (c == '\n')
            ++m_line;
        else if (c != ' ' && c != '\t' && c != '\r')
            return;
        ++m_pos;
    }
}

QByteArray JsonReader::parseString()
{
    // At the opening quote.
    ++m_pos;
    QByteArray out;
    for (;;) {
        if (m_pos >= m_data.size())
            fail("a string is not closed");
        const char c = m_data[m_pos++];
        if (c == '"')
            return out;
        if (c == '\n')
            fail("a line break inside a string");
        // Bytes that are not escapes are copied unchanged, so UTF-8 in the file passes through as
        // it is.
        if (c != '\\') {
            out += c;
            continue;
        }
        if (m_pos >= m_data.size())
            fail("a string is not closed");
        const char e = m_data[m_pos++];
        switch (e) {
        case '"':
        case '\\':
        case '/':
            out += e;
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            const auto hex4 = [this]() -> char16_t {
                if (m_pos + 4 > m_data.size())
                    fail("a broken \\u escape");
                bool ok = false;
                const uint v = m_data.mid(m_pos, 4).toUInt(&ok, 16);
                if (!ok)
                    fail("a broken \\u escape");
                m_pos += 4;
                return char16_t(v);
            };
            char16_t units[2] = {hex4(), 0};
            qsizetype n = 1;
            if (QChar::isHighSurrogate(units[0]) && m_data.mid(m_pos, 2) == "\\u") {
                m_pos += 2;
                units[1] = hex4();
                n = 2;
            }
            const QString s = QString::fromUtf16(units, n);
            // A lone surrogate is refused, and so is a pair that does not decode to one character.
            if (s.contains(QChar::ReplacementCharacter) || (n == 1 && QChar::isSurrogate(units[0])))
                fail("a broken \\u escape");
            out += s.toUtf8();
            break;
        }
        default:
            fail("an unknown escape in a string");
        }
    }
}

QByteArray JsonReader::parseValue(bool &isNull)
{
    skipSpace();
    isNull = false;
    if (m_pos >= m_data.size())
        fail("a value is missing");
    const char c = m_data[m_pos];
    if (c == '"')
        return parseString();
    if (c == '{' || c == '[') {
        // Kept as its JSON text: find the matching end, strings aside.
        const qsizetype from = m_pos;
        int depth = 0;
        while (m_pos < m_data.size()) {
            const char d = m_data[m_pos];
            // Strings inside the nested value are skipped with parseString, so brackets in them
            // are not counted and their escapes are still checked.
            if (d == '"') {
                parseString();
                continue;
            }
            if (d == '\n')
                ++m_line;
            ++m_pos;
            // Both kinds of bracket share one depth count. For example, [1,{"a":2}] returns to
            // depth 0 at its final ].
            if (d == '{' || d == '[')
                ++depth;
            else if ((d == '}' || d == ']') && --depth == 0)
                return m_data.sliced(from, m_pos - from);
        }
        fail("an array or object is not closed");
    }
    const qsizetype from = m_pos;
    // A bare word is gathered from the characters of numbers and of true, false and null, then
    // checked as a whole.
    while (m_pos < m_data.size() && QByteArrayView("+-.0123456789eEtruefalsn").contains(m_data[m_pos]))
        ++m_pos;
    const QByteArray word = m_data.sliced(from, m_pos - from);
    if (word == "null") {
        isNull = true;
        return {};
    }
    if (word == "true")
        return "1";
    if (word == "false")
        return "0";
    // This is the JSON number grammar. "-0.5e3" passes, while "01", ".5" and "+1" fail.
    static const QRegularExpression number(
        QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    // The word is empty when the value starts with some other character, such as a comma or }.
    if (word.isEmpty() || !number.match(QString::fromLatin1(word)).hasMatch())
        fail("a value that is not JSON");
    return word;
}

bool JsonReader::nextObject()
{
    m_names.clear();
    m_values.clear();
    m_nulls.clear();
    skipSpace();
    // In array mode, the first call consumes the opening [ and also an immediate ] for an empty
    // array. Later calls expect a comma or ] before the next object.
    if (!m_lines) {
        if (m_first) {
            m_first = false;
            if (m_pos >= m_data.size() || m_data[m_pos] != '[')
                fail("the file does not hold an array of objects");
            ++m_pos;
            m_inArray = true;
            skipSpace();
            if (m_pos < m_data.size() && m_data[m_pos] == ']') {
                ++m_pos;
                m_inArray = false;
            }
        } else if (m_inArray) {
            if (m_pos < m_data.size() && m_data[m_pos] == ',') {
                ++m_pos;
                skipSpace();
            } else if (m_pos < m_data.size() && m_data[m_pos] == ']') {
                ++m_pos;
                m_inArray = false;
            } else {
                fail("a comma or the end of the array is missing");
            }
        }
        // After the closing ], only white space may follow.
        if (!m_inArray) {
            skipSpace();
            if (m_pos < m_data.size())
                fail("text after the end of the array");
            return false;
        }
    } else if (m_pos >= m_data.size()) {
        return false;
    }
    if (m_pos >= m_data.size() || m_data[m_pos] != '{')
        fail("an object is missing");
    ++m_pos;
    ++m_record;
    skipSpace();
    // An empty object has no members, so next() gives it a row of all NULLs.
    if (m_pos < m_data.size() && m_data[m_pos] == '}') {
        ++m_pos;
        return true;
    }
    for (;;) {
        skipSpace();
        if (m_pos >= m_data.size() || m_data[m_pos] != '"')
            fail("a name is missing");
        m_names.push_back(parseString());
        skipSpace();
        if (m_pos >= m_data.size() || m_data[m_pos] != ':')
            fail("a colon is missing");
        ++m_pos;
        bool isNull = false;
        // A name that appears twice in one object is stored twice, and next() keeps the later
        // value. For example, {"a":1,"a":2} gives a = 2.
        m_values.push_back(parseValue(isNull));
        m_nulls.push_back(isNull);
        skipSpace();
        if (m_pos < m_data.size() && m_data[m_pos] == ',') {
            ++m_pos;
            continue;
        }
        if (m_pos < m_data.size() && m_data[m_pos] == '}') {
            ++m_pos;
            break;
        }
        fail("a comma or the end of the object is missing");
    }
    // The line feed itself is left in place for the next skipSpace, which counts it.
    if (m_lines) {
        // Nothing else on the line.
        while (m_pos < m_data.size() &&
               (m_data[m_pos] == ' ' || m_data[m_pos] == '\t' || m_data[m_pos] == '\r'))
            ++m_pos;
        if (m_pos < m_data.size() && m_data[m_pos] != '\n')
            fail("text after the object on its line");
    }
    return true;
}

bool JsonReader::next(Row &row)
{
    if (!nextObject())
        return false;
    const qsizetype n = m_columns.size();
    // The values and cells are fresh for each row, so names this object lacks stay NULL.
    m_rowValues.assign(size_t(n), QByteArray());
    m_cells.assign(size_t(n), Cell{{}, true});
    for (size_t i = 0; i < m_names.size(); ++i) {
        // The names come from the same text that the first pass indexed.
        const int c = m_index.value(m_names[i], -1);
        if (c < 0)
            continue;
        m_rowValues[size_t(c)] = m_values[i];
        // Each cell views m_rowValues, which keeps its value until the next call.
        m_cells[size_t(c)] = {QByteArrayView(m_rowValues[size_t(c)]), bool(m_nulls[i])};
    }
    row = Row(m_cells);
    return true;
}

} // namespace formats
