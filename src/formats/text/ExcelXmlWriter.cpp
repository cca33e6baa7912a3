/*
 * Writes an Excel XML spreadsheet through QXmlStreamWriter. The writer's output goes to a
 * SinkDevice wrapping the FileSink, and m_device->check() runs after begin, after each row and at
 * finish. begin() writes the document head, two date styles, the worksheet with its cleaned name
 * and the title row. writeRow adds one Row with one Cell per column, typed by the column's value
 * kind. The Table, Worksheet and Workbook elements that begin() opens are closed only by finish(),
 * so the calls must come as begin, then the rows, then finish.
 */
#include "formats/FileSink.h"
#include "formats/text/SinkDevice.h"
#include "formats/text/TextValues.h"
#include "formats/text/TextWriterList.h"

#include <QXmlStreamWriter>

#include <memory>

namespace formats::text {

namespace {

// The spreadsheet namespace, set both as default and as the ss prefix.
const QString Ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

// The XML spreadsheet of Excel 2002/2003: one worksheet, one row per row.
// Numbers a double holds are Number cells, longer ones (BIGINT UNSIGNED,
// wide DECIMALs) String cells with every digit; valid dates are DateTime
// cells with a date format; NULL is an empty cell.
class ExcelXmlWriter : public TableWriter
{
public:
    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_columns = columns;
        m_format.emplace(DisplayFormat::Plain(settings));
        m_sink.open(path);
        m_device = std::make_unique<SinkDevice>(m_sink);
        m_xml = std::make_unique<QXmlStreamWriter>(m_device.get());
        m_xml->writeStartDocument();
        m_xml->writeProcessingInstruction(QStringLiteral("mso-application"),
                                          QStringLiteral("progid=\"Excel.Sheet\""));
        // The default namespace does not apply to attributes, so the ss prefix below is what
        // qualifies ss:Name, ss:Type and the others.
        m_xml->writeDefaultNamespace(Ns);
        m_xml->writeNamespace(Ns, QStringLiteral("ss"));
        m_xml->writeStartElement(Ns, QStringLiteral("Workbook"));
        m_xml->writeStartElement(Ns, QStringLiteral("Styles"));
        // Style d formats dates and t date-times; the backslashes make the dashes and the space
        // literal.
        style(QStringLiteral("d"), QStringLiteral("yyyy\\-mm\\-dd"));
        style(QStringLiteral("t"), QStringLiteral("yyyy\\-mm\\-dd\\ hh:mm:ss"));
        m_xml->writeEndElement();
        m_xml->writeStartElement(Ns, QStringLiteral("Worksheet"));
        // A missing table name gives the sheet name "export".
        QString name = settings.tableName.isEmpty() ? QStringLiteral("export") : settings.tableName;
        // Characters listed here become underscores, so "a/b" becomes "a_b".
        for (QChar &c : name)
            if (QStringLiteral("[]:*?/\\").contains(c))
                c = QLatin1Char('_');
        // At most 31 characters are kept.
        m_xml->writeAttribute(Ns, QStringLiteral("Name"), name.left(31));
        m_xml->writeStartElement(Ns, QStringLiteral("Table"));
        if (settings.titleRow) {
            m_xml->writeStartElement(Ns, QStringLiteral("Row"));
            // Title cells are all String cells without a style.
            for (const Column &c : columns)
                cell(QStringLiteral("String"), c.name, {});
            m_xml->writeEndElement();
        }
        m_device->check();
    }

    void writeRow(Row row) override
    {
        ++m_row;
        m_xml->writeStartElement(Ns, QStringLiteral("Row"));
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const Cell &c = row[i];
            const ValueKind kind = m_columns[i].kind;
            if (c.null) {
                // NULL is a Cell with no Data, so the following cells keep their column positions.
                m_xml->writeEmptyElement(Ns, QStringLiteral("Cell"));
                continue;
            }
            // The bytes are written unchanged as the Number text.
            if (IsNumeric(kind) && FitsDouble(c.bytes)) {
                cell(QStringLiteral("Number"), QString::fromLatin1(c.bytes), {});
            } else if ((kind == ValueKind::Date || kind == ValueKind::DateTime) && IsSheetDate(c.bytes)) {
                QString value = QString::fromLatin1(c.bytes);
                // The value is brought to the full form: YYYY-MM-DD gets T00:00:00.000 appended,
                // and YYYY-MM-DD hh:mm:ss has the character at index 10 replaced by T and .000
                // appended, giving YYYY-MM-DDThh:mm:ss.000.
                value = value.size() == 10 ? value + QStringLiteral("T00:00:00.000")
                                           : value.replace(10, 1, QLatin1Char('T')) + QStringLiteral(".000");
                cell(QStringLiteral("DateTime"), value,
                     kind == ValueKind::Date ? QStringLiteral("d") : QStringLiteral("t"));
            } else if (kind == ValueKind::Boolean) {
                // Boolean cells hold 1 or 0.
                cell(QStringLiteral("Boolean"),
                     DisplayFormat::IsTrue(c) ? QStringLiteral("1") : QStringLiteral("0"), {});
            } else {
                const QByteArray text = m_format->text(m_columns[i], c);
                // Text that XML cannot carry stops the export with its row and column.
                if (!XmlCanHold(text))
                    CannotHold(m_row, m_columns[i].name, QStringLiteral("Excel XML"));
                cell(QStringLiteral("String"), QString::fromUtf8(text), {});
            }
        }
        m_xml->writeEndElement();
        m_device->check();
    }

    void finish() override
    {
        m_xml->writeEndElement(); // Table
        m_xml->writeEndElement(); // Worksheet
        m_xml->writeEndElement(); // Workbook
        m_xml->writeEndDocument();
        m_device->check();
        m_sink.close();
    }

private:
    void style(const QString &id, const QString &format)
    {
        m_xml->writeStartElement(Ns, QStringLiteral("Style"));
        m_xml->writeAttribute(Ns, QStringLiteral("ID"), id);
        m_xml->writeEmptyElement(Ns, QStringLiteral("NumberFormat"));
        m_xml->writeAttribute(Ns, QStringLiteral("Format"), format);
        m_xml->writeEndElement();
    }

    // Each value is a Cell holding one Data element with its ss:Type; StyleID is written only when
    // a style is given, which only date cells do.
    void cell(const QString &type, const QString &value, const QString &style)
    {
        m_xml->writeStartElement(Ns, QStringLiteral("Cell"));
        if (!style.isEmpty())
            m_xml->writeAttribute(Ns, QStringLiteral("StyleID"), style);
        m_xml->writeStartElement(Ns, QStringLiteral("Data"));
        m_xml->writeAttribute(Ns, QStringLiteral("Type"), type);
        WriteXmlText(*m_xml, value);
        m_xml->writeEndElement();
        m_xml->writeEndElement();
    }

    std::vector<Column> m_columns;
    std::optional<DisplayFormat> m_format;
    // Data row number for the error texts, 1 for the first row.
    qint64 m_row = 0;
    FileSink m_sink;
    std::unique_ptr<SinkDevice> m_device;
    // Declared after m_device and m_sink, so it is destroyed first, while its device still exists.
    std::unique_ptr<QXmlStreamWriter> m_xml;
};

} // namespace

// Registers the writer under "excelxml" with the xml extension.
void AddExcelXmlWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("excelxml"),
                       QStringLiteral("Excel 2003 XML spreadsheet"),
                       QStringLiteral("xml"),
                       {},
                       [] { return std::make_unique<ExcelXmlWriter>(); }});
}

} // namespace formats::text
