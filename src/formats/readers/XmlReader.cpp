/*
 * Streams rows from an XML file with QXmlStreamReader over m_file. open() settles the column list
 * first, from the export's <columns> element when it is the root's first child. Otherwise it runs
 * a collecting pass: next() goes over every row with m_collecting set, and each new field name is
 * appended. Each pass begins with start(), which rewinds the file and builds a fresh parser
 * positioned at the root element. next() then fills m_values and m_cells for each row, and the
 * cells view the bytes in m_values, which the following call refills.
 */
#include "formats/readers/XmlReader.h"

#include "formats/readers/DatabaseReaderTexts.h"
#include "formats/readers/ReaderTexts.h"

#include <QXmlStreamReader>

namespace formats {

namespace {

// The namespace of the xsi attributes: its nil attribute marks NULL, and attributes in it on a row
// element are not fields.
const QLatin1String kSchemaInstance("http://www.w3.org/2001/XMLSchema-instance");

// Only the exact texts "true" and "1" count, so "True", "yes" or padded values are false.
bool isTrue(QStringView v)
{
    return v == QLatin1String("true") || v == QLatin1String("1");
}

} // namespace

XmlReader::XmlReader() = default;
XmlReader::~XmlReader() = default;

// Every error is prefixed with the parser's current line.
void XmlReader::fail(const QString &what) const
{
    throw FormatError(ReaderText(ReaderTextId::AtLine, {QString::number(m_xml->lineNumber()), what}));
}

void XmlReader::failOnError() const
{
    if (m_xml->hasError())
        fail(m_xml->errorString());
}

QString XmlReader::position() const
{
    return ReaderText(ReaderTextId::Line, {QString::number(m_xml ? m_xml->lineNumber() : 0)});
}

void XmlReader::start()
{
    // Rewinding lets the same open file be parsed again for each pass, and the old parser is
    // replaced rather than reused.
    m_file.seek(0);
    m_xml = std::make_unique<QXmlStreamReader>(&m_file);
    // A file without a root element has no rows: a parse error is reported first, otherwise the
    // no-rows text.
    if (!m_xml->readNextStartElement()) {
        failOnError();
        fail(DatabaseReaderText(DatabaseReaderTextId::NoRows, {QString()}));
    }
    m_root = m_xml->name().toString();
}

void XmlReader::open(const QString &path, const ReadSettings &)
{
    m_xml.reset();
    m_columns.clear();
    m_collecting = false;
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        throw FormatError(ReaderText(ReaderTextId::CannotOpen, {path, m_file.errorString()}));
    start();
    // The export's layout names its columns before the first row.
    bool declared = false;
    // Only a <columns> element that is the root's first child is taken as the declared list.
    if (m_xml->readNextStartElement() && m_xml->name() == QLatin1String("columns")) {
        readColumns();
        declared = true;
    }
    // Reports a parse error met while looking for the list, before any pass over the rows.
    failOnError();
    if (declared) {
        // The restart leaves next() at the first row, and nextRowElement passes over <columns>
        // again.
        start();
        return;
    }
    // Any other file: every row once, for the names of its fields.
    start();
    m_collecting = true;
    Row row;
    // In this pass each row only feeds columnIndex; no cells are filled.
    while (next(row)) {
    }
    m_collecting = false;
    // A final rewind, so the caller reads the rows from the first one.
    start();
}

void XmlReader::readColumns()
{
    while (m_xml->readNextStartElement()) {
        if (m_xml->name() == QLatin1String("column")) {
            const QString name = m_xml->attributes().value(QLatin1String("name")).toString();
            // A repeated name keeps its first position.
            if (!m_columns.contains(name))
                m_columns << name;
        }
        // Other elements in the list, and each column's content, are skipped; the loop ends at
        // </columns>.
        m_xml->skipCurrentElement();
    }
}

// Moves to the start of the next row, passing over the column list.
bool XmlReader::nextRowElement()
{
    while (m_xml->readNextStartElement()) {
        // Only a <columns> element in no namespace is skipped, so a namespaced element with that
        // name is still a row.
        if (m_xml->name() == QLatin1String("columns") && m_xml->namespaceUri().isEmpty()) {
            m_xml->skipCurrentElement();
            continue;
        }
        return true;
    }
    // The end of the root element ends the rows, and a parse error throws here.
    failOnError();
    return false;
}

qsizetype XmlReader::columnIndex(const QString &name)
{
    qsizetype i = m_columns.indexOf(name);
    // Unknown names become columns only in the collecting pass; later they give -1 and the caller
    // fails.
    if (i < 0 && m_collecting) {
        m_columns << name;
        i = m_columns.size() - 1;
    }
    return i;
}

void XmlReader::readField(const QString &name, bool isFieldElement)
{
    const QXmlStreamAttributes attributes = m_xml->attributes();
    const bool null = isTrue(attributes.value(kSchemaInstance, QLatin1String("nil"))) ||
                      (isFieldElement && isTrue(attributes.value(QLatin1String("null"))));
    const bool base64 = attributes.value(QLatin1String("encoding")) == QLatin1String("base64");
    // The attributes were copied first because reading the text moves the parser past the element;
    // the text of child elements is included.
    const QString text = m_xml->readElementText(QXmlStreamReader::IncludeChildElements);
    failOnError();
    const qsizetype c = columnIndex(name);
    if (c < 0)
        fail(DatabaseReaderText(DatabaseReaderTextId::UnknownField, {name}));
    // The collecting pass needs only the name.
    if (m_collecting)
        return;
    const size_t i = size_t(c);
    // A field marked NULL stores no value, even if it has text.
    if (null) {
        m_cells[i] = {{}, true};
        return;
    }
    if (base64) {
        const auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(DatabaseReaderText(DatabaseReaderTextId::BadBase64, {name}));
        m_values[i] = *decoded;
    } else {
        m_values[i] = text.toUtf8();
    }
    // The cell views the stored bytes, so m_values must not be resized while the row is in use.
    m_cells[i] = {QByteArrayView(m_values[i]), false};
}

bool XmlReader::next(Row &row)
{
    // Before open() there is no parser and so no rows.
    if (!m_xml || !nextRowElement())
        return false;
    const size_t n = size_t(m_columns.size());
    if (!m_collecting) {
        // Resetting every column to NULL for each row is what leaves a missing field NULL; the
        // sizes follow m_columns as open() fixed them.
        m_values.assign(n, QByteArray());
        m_cells.assign(n, Cell{{}, true});
    }
    for (const QXmlStreamAttribute &a : m_xml->attributes()) {
        // xsi attributes such as nil are not fields.
        if (a.namespaceUri() == kSchemaInstance)
            continue;
        const qsizetype c = columnIndex(a.name().toString());
        if (c < 0)
            fail(DatabaseReaderText(DatabaseReaderTextId::UnknownField, {a.name().toString()}));
        if (!m_collecting) {
            m_values[size_t(c)] = a.value().toUtf8();
            m_cells[size_t(c)] = {QByteArrayView(m_values[size_t(c)]), false};
        }
    }
    while (m_xml->readNextStartElement()) {
        // A <field> element without a name attribute is a field named "field".
        const bool isField = m_xml->name() == QLatin1String("field") &&
                             m_xml->attributes().hasAttribute(QLatin1String("name"));
        readField(isField ? m_xml->attributes().value(QLatin1String("name")).toString()
                          : m_xml->name().toString(),
                  isField);
    }
    failOnError();
    if (!m_collecting)
        row = Row(m_cells);
    return true;
}

} // namespace formats
