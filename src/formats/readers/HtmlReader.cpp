/*
 * Reads the tables of an HTML document with libxml2 and keeps the chosen one in memory as rows of
 * (NULL flag, UTF-8 text) pairs, which next() then hands out one by one. openBytes parses the
 * bytes, lists every table in document order (nested ones included) as the parts "1", "2", and so
 * on, then walks the chosen table's rows and cells. It turns each td or th into text the way a
 * browser lays it out and adds NULLs after a cell that spans columns. The columns come from the
 * first row when titleRow is set, otherwise they are Field1, Field2, and so on. next() pads each
 * row to the column count.
 */
#include "formats/readers/HtmlReader.h"

#include "formats/readers/ReaderTexts.h"

#include <QFile>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

namespace formats {

namespace {

// Only element nodes match, and the name is compared without case, so <TD> and <td> are the same.
bool is(const xmlNode *n, const char *name)
{
    return n->type == XML_ELEMENT_NODE &&
           xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

// Each sibling is checked before its children are searched, so tables come in document order with
// an outer table before the tables inside it.
void findTables(xmlNode *n, std::vector<xmlNode *> &tables)
{
    for (; n; n = n->next) {
        if (is(n, "table"))
            tables.push_back(n);
        findTables(n->children, tables); // nested tables count too
    }
}

// The rows of a table, not of the tables nested in it.
void findRows(xmlNode *n, std::vector<xmlNode *> &rows)
{
    // A tr is not searched inside and neither is any other element, so the rows of a nested table
    // are not taken. Only thead, tbody and tfoot are searched through.
    for (; n; n = n->next) {
        if (is(n, "tr"))
            rows.push_back(n);
        else if (is(n, "thead") || is(n, "tbody") || is(n, "tfoot"))
            findRows(n->children, rows);
    }
}

// The text of n's children as a browser lays it out: runs of white space
// one blank, a <br> a line break, block elements on lines of their own.
void collectText(const xmlNode *n, QString &out)
{
    for (; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            for (const QChar c : QString::fromUtf8(reinterpret_cast<const char *>(n->content))) {
                // A non-breaking space is kept as a character. Any other white space adds at most
                // one blank, and none at the start or after a blank or line break. For example, "
                // a \n b" read into an empty text gives "a b".
                if (c.isSpace() && c != QChar::Nbsp) {
                    if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')) && !out.endsWith(QLatin1Char('\n')))
                        out += QLatin1Char(' ');
                } else {
                    out += c;
                }
            }
        } else if (is(n, "br")) {
            // The blank before a break is dropped so that no line ends in a blank.
            if (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            out += QLatin1Char('\n');
        } else if (n->type == XML_ELEMENT_NODE) {
            // Only p, div and li start a line of their own. Other elements, such as span or b, are
            // read inline. A block at the start of a cell adds no line break because out is still
            // empty.
            const bool block = is(n, "p") || is(n, "div") || is(n, "li");
            if (block && !out.isEmpty() && !out.endsWith(QLatin1Char('\n'))) {
                if (out.endsWith(QLatin1Char(' ')))
                    out.chop(1);
                out += QLatin1Char('\n');
            }
            collectText(n->children, out);
        }
    }
}

QByteArray cellText(xmlNode *cell)
{
    QString text;
    collectText(cell->children, text);
    // Only trailing blanks need removing, because collectText never adds a blank to an empty text.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text.toUtf8();
}

// Our own writer marks a NULL cell with the class "null".
bool isNullCell(xmlNode *cell)
{
    xmlChar *value = xmlGetProp(cell, reinterpret_cast<const xmlChar *>("class"));
    if (!value)
        return false;
    // The class attribute may hold several names separated by blanks. "null" must be one of them
    // in full, so "nullish" does not count.
    const bool null = QString::fromUtf8(reinterpret_cast<const char *>(value))
                          .split(QLatin1Char(' '), Qt::SkipEmptyParts)
                          .contains(QLatin1String("null"));
    // xmlGetProp returns a copy that the caller must free.
    xmlFree(value);
    return null;
}

} // namespace

void HtmlReader::open(const QString &path, const ReadSettings &settings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, file.errorString()}));
    openBytes(file.readAll(), settings);
}

void HtmlReader::openBytes(const QByteArray &bytes, const ReadSettings &settings)
{
    // Everything is reset, so a reader can be opened again.
    m_tables.clear();
    m_columns.clear();
    m_rows.clear();
    m_next = 0;
    // The file's own charset declaration wins; without one, UTF-8.
    htmlDocPtr doc =
        htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    // If the bytes cannot be parsed, the reader has no parts and no columns, and next() returns
    // false.
    if (!doc)
        return;
    std::vector<xmlNode *> tables;
    findTables(xmlDocGetRootElement(doc), tables);
    for (size_t i = 0; i < tables.size(); ++i)
        m_tables << QString::number(i + 1);
    // part is counted from 1, so "2" chooses tables[1]. A part that is not a number converts to 0
    // and becomes -1, and then no table is read.
    const int chosen = settings.part.isEmpty() ? 0 : settings.part.toInt() - 1;
    if (chosen >= 0 && size_t(chosen) < tables.size()) {
        std::vector<xmlNode *> rows;
        findRows(tables[size_t(chosen)]->children, rows);
        for (xmlNode *tr : rows) {
            auto &row = m_rows.emplace_back();
            for (xmlNode *cell = tr->children; cell; cell = cell->next) {
                if (!is(cell, "td") && !is(cell, "th"))
                    continue;
                // A NULL cell stores an empty value, and its text is not collected.
                row.push_back({isNullCell(cell), isNullCell(cell) ? QByteArray() : cellText(cell)});
                xmlChar *span = xmlGetProp(cell, reinterpret_cast<const xmlChar *>("colspan"));
                if (span) {
                    // colspan is limited to the range 1 to 1000. For example, colspan="3" adds two
                    // NULL cells after the cell. A value that is not a number converts to 0 and is
                    // raised to 1, so it adds nothing.
                    const int n = std::clamp(atoi(reinterpret_cast<const char *>(span)), 1, 1000);
                    xmlFree(span);
                    for (int k = 1; k < n; ++k)
                        row.push_back({true, {}});
                }
            }
        }
    }
    xmlFreeDoc(doc);
    // The widest row sets the column count. Shorter rows are padded with NULLs in next().
    size_t width = 0;
    for (const auto &r : m_rows)
        width = std::max(width, r.size());
    if (settings.titleRow && !m_rows.empty()) {
        for (size_t c = 0; c < width; ++c)
            m_columns << (c < m_rows[0].size() ? QString::fromUtf8(m_rows[0][c].second) : QString());
        m_next = 1;
    } else {
        for (size_t c = 0; c < width; ++c)
            m_columns << QStringLiteral("Field%1").arg(c + 1);
    }
}

QString HtmlReader::position() const
{
    return ReaderText(ReaderTextId::Line, {QString::number(m_next)});
}

bool HtmlReader::next(Row &row)
{
    if (m_next >= m_rows.size())
        return false;
    const auto &r = m_rows[m_next++];
    // Every cell starts as NULL, so the columns past this row's end stay NULL. m_cells is reused
    // on each call and views the text held in m_rows.
    m_cells.assign(size_t(m_columns.size()), Cell{{}, true});
    for (size_t c = 0; c < r.size() && c < m_cells.size(); ++c)
        if (!r[c].first)
            m_cells[c] = {QByteArrayView(r[c].second), false};
    row = Row(m_cells);
    return true;
}

} // namespace formats
