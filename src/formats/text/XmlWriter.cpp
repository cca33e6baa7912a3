/*
 * Writes a table as one XML document. begin opens the file, puts a QXmlStreamWriter on a device
 * over it and writes the column list; writeRow adds one row with a field per column; finish closes
 * the open elements and the file. The calls must come in that order, because the table element
 * opened in begin stays open until finish. XmlCanHold decides which texts go out as base64, and
 * WriteXmlText keeps carriage returns.
 */
#include "formats/FileSink.h"
#include "formats/text/SinkDevice.h"
#include "formats/text/TextValues.h"
#include "formats/text/TextWriterList.h"

#include <QXmlStreamWriter>

#include <memory>

namespace formats::text {

bool XmlCanHold(QByteArrayView utf8)
{
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Control bytes other than tab, line feed and carriage return are not allowed in XML 1.0
        // text.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        // EF BF BE and EF BF BF, the UTF-8 forms of U+FFFE and U+FFFF, are not XML characters
        // either; the mask matches both final bytes.
        if (c == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE)
            return false;
    }
    return true;
}

void WriteXmlText(QXmlStreamWriter &xml, const QString &text)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype cr = text.indexOf(QLatin1Char('\r'), from);
        if (cr < 0)
            break;
        xml.writeCharacters(text.mid(from, cr - from));
        // A literal carriage return in content reaches an XML parser as a line feed, so each one
        // is written as the reference &#13;. For example, "a\r\nb" is written as "a", then &#13;,
        // then "\nb".
        xml.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    xml.writeCharacters(from == 0 ? text : text.mid(from));
}

namespace {

const char *kindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Text:
        return "text";
    case ValueKind::Integer:
        return "integer";
    case ValueKind::Decimal:
        return "decimal";
    case ValueKind::Float:
        return "float";
    case ValueKind::Date:
        return "date";
    case ValueKind::Time:
        return "time";
    case ValueKind::DateTime:
        return "datetime";
    case ValueKind::Year:
        return "year";
    case ValueKind::Boolean:
        return "boolean";
    case ValueKind::Binary:
        return "binary";
    }
    return "text";
}

// <table name=".." database=".."> with the columns and their kinds, then one
// <row> per row and one <field name=".."> per value: the server's text
// (UTF-8), booleans as 1/0, NULL as null="true" without content, binary
// values and texts XML cannot hold (control characters) in base64 with
// encoding="base64".
class XmlWriter : public TableWriter
{
public:
    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        // The columns are kept because writeRow reads their names and kinds by index.
        m_columns = columns;
        m_sink.open(path);
        m_device = std::make_unique<SinkDevice>(m_sink);
        // The writer writes through the device into the sink. The members are declared sink,
        // device, writer, so they are destroyed in reverse order, with the writer first.
        m_xml = std::make_unique<QXmlStreamWriter>(m_device.get());
        m_xml->setAutoFormatting(true);
        m_xml->setAutoFormattingIndent(1);
        m_xml->writeStartDocument();
        m_xml->writeStartElement(QStringLiteral("table"));
        m_xml->writeAttribute(QStringLiteral("name"), settings.tableName);
        if (!settings.databaseName.isEmpty())
            m_xml->writeAttribute(QStringLiteral("database"), settings.databaseName);
        m_xml->writeStartElement(QStringLiteral("columns"));
        for (const Column &c : columns) {
            m_xml->writeEmptyElement(QStringLiteral("column"));
            m_xml->writeAttribute(QStringLiteral("name"), c.name);
            m_xml->writeAttribute(QStringLiteral("kind"), QLatin1String(kindName(c.kind)));
            if (!c.typeName.isEmpty())
                m_xml->writeAttribute(QStringLiteral("type"), c.typeName);
        }
        // Closes only the columns element; the table element stays open for the rows.
        m_xml->writeEndElement();
        m_device->check();
    }

    void writeRow(Row row) override
    {
        m_xml->writeStartElement(QStringLiteral("row"));
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const Cell &cell = row[i];
            const Column &column = m_columns[i];
            if (cell.null) {
                m_xml->writeEmptyElement(QStringLiteral("field"));
                m_xml->writeAttribute(QStringLiteral("name"), column.name);
                m_xml->writeAttribute(QStringLiteral("null"), QStringLiteral("true"));
                continue;
            }
            m_xml->writeStartElement(QStringLiteral("field"));
            m_xml->writeAttribute(QStringLiteral("name"), column.name);
            if (column.kind == ValueKind::Boolean) {
                m_xml->writeCharacters(DisplayFormat::IsTrue(cell) ? QStringLiteral("1")
                                                                   : QStringLiteral("0"));
            } else if (column.kind == ValueKind::Binary || !XmlCanHold(cell.bytes)) {
                // The attribute must come before writeCharacters, because the stream writer cannot
                // add attributes once content has begun. Base64 is ASCII, so fromLatin1 keeps it
                // exactly.
                m_xml->writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
                m_xml->writeCharacters(
                    QString::fromLatin1(QByteArray(cell.bytes.data(), cell.bytes.size()).toBase64()));
            } else {
                WriteXmlText(*m_xml, QString::fromUtf8(cell.bytes));
            }
            m_xml->writeEndElement();
        }
        m_xml->writeEndElement();
        m_device->check();
    }

    void finish() override
    {
        // Closes the table, ends the document and checks the device once more before the sink is
        // closed.
        m_xml->writeEndElement();
        m_xml->writeEndDocument();
        m_device->check();
        m_sink.close();
    }

private:
    std::vector<Column> m_columns;
    FileSink m_sink;
    std::unique_ptr<SinkDevice> m_device;
    std::unique_ptr<QXmlStreamWriter> m_xml;
};

} // namespace

void AddXmlWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("xml"), QStringLiteral("XML"), QStringLiteral("xml"), {}, [] {
                           return std::make_unique<XmlWriter>();
                       }});
}

} // namespace formats::text
