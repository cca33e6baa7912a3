/*
 * Writes an OpenDocument spreadsheet as a zip package. begin stores the mimetype and manifest
 * parts, then streams content.xml into the package's open part: the styles, the table start and a
 * header row of column names. Each writeRow appends one table row, choosing per cell a typed ODF
 * value (float, date, time or boolean) when the server's text parses, with that text kept as the
 * shown paragraph, and a string cell otherwise. finish closes the XML and names the streamed part,
 * so begin, the rows and finish must come in that order.
 */
#include "formats/library/LibraryValues.h"
#include "formats/library/ZipPackage.h"
#include "formats/text/SinkDevice.h"
#include "formats/text/TextValues.h"

namespace formats {

namespace {

using namespace library;

// Cell text as ODF paragraphs: one <text:p> per line (CR LF, LF or CR),
// tabs and runs of spaces spelled out, since ODF collapses white space.
QByteArray odfParagraphs(const QString &text)
{
    // Built paragraph by paragraph; line gathers the characters since the last line break.
    QByteArray out;
    QString line;
    // Turns the gathered line into one <text:p> and empties it; an empty line still gives an empty
    // paragraph, so "a\n\nb" yields three paragraphs.
    const auto flushLine = [&] {
        QByteArray p = "<text:p>";
        qsizetype i = 0;
        while (i < line.size()) {
            if (line[i] == QLatin1Char('\t')) {
                p += "<text:tab/>";
                ++i;
                continue;
            }
            // A run of n spaces becomes <text:s text:c="n"/>, unless it is a single space with
            // text on both sides; e.g. "a  b" gives "a<text:s text:c=\"2\"/>b" and " a" gives
            // "<text:s text:c=\"1\"/>a".
            if (line[i] == QLatin1Char(' ')) {
                qsizetype n = 0;
                while (i + n < line.size() && line[i + n] == QLatin1Char(' '))
                    ++n;
                // A single space inside the line is kept as it is.
                if (n == 1 && i > 0 && i + 1 < line.size())
                    p += ' ';
                else
                    p += "<text:s text:c=\"" + QByteArray::number(n) + "\"/>";
                i += n;
                continue;
            }
            // Copies the longest stretch without tab or space as one escaped piece.
            qsizetype j = i;
            while (j < line.size() && line[j] != QLatin1Char('\t') && line[j] != QLatin1Char(' '))
                ++j;
            p += XmlEscaped(line.mid(i, j - i));
            i = j;
        }
        out += p + "</text:p>";
        line.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF is one break, so "a\r\nb" gives two paragraphs, not three.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            flushLine();
        } else {
            line += c;
        }
    }
    // The last line is flushed even when empty, so '' yields one empty paragraph and a text ending
    // in a line break ends with an empty one.
    flushLine();
    return out;
}

// OpenDocument spreadsheet: typed cells (float, date, time, boolean,
// string), the column names in the first row, NULL as an empty cell and ''
// as an empty text cell. A control character XML cannot carry is reported
// with its row and column, never replaced.
class OdsWriter : public TableWriter
{
public:
    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_columns = columns;
        m_package.open(path);
        // ODF readers expect the mimetype as the package's first entry, so it is added before any
        // other part.
        m_package.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", true);
        m_package.add(
            "META-INF/manifest.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
            "manifest:version=\"1.2\">"
            "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
            "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
            "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
            "</manifest:manifest>");
        // An empty table name falls back to "export".
        const QString table = settings.tableName.isEmpty() ? QStringLiteral("export") : settings.tableName;
        // The content part is streamed as rows arrive and only named content.xml when finish
        // closes the package.
        FileSink &out = m_package.part();
        // N1 is the date style, N2 date with time, N3 a time with truncate-on-overflow off so
        // hours past 24 show in full; the cell styles D, DT and T point at them and are chosen in
        // cell().
        out.append(QByteArrayView(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
            "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
            "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">"
            "<office:automatic-styles>"
            "<number:date-style style:name=\"N1\"><number:year "
            "number:style=\"long\"/><number:text>-</number:text>"
            "<number:month number:style=\"long\"/><number:text>-</number:text><number:day "
            "number:style=\"long\"/>"
            "</number:date-style>"
            "<number:date-style style:name=\"N2\"><number:year "
            "number:style=\"long\"/><number:text>-</number:text>"
            "<number:month number:style=\"long\"/><number:text>-</number:text><number:day "
            "number:style=\"long\"/>"
            "<number:text> </number:text><number:hours number:style=\"long\"/><number:text>:</number:text>"
            "<number:minutes number:style=\"long\"/><number:text>:</number:text><number:seconds "
            "number:style=\"long\"/></number:date-style>"
            "<number:time-style style:name=\"N3\" number:truncate-on-overflow=\"false\"><number:hours "
            "number:style=\"long\"/><number:text>:</number:text><number:minutes number:style=\"long\"/>"
            "<number:text>:</number:text><number:seconds number:style=\"long\"/></number:time-style>"
            "<style:style style:name=\"D\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
            "<style:style style:name=\"DT\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
            "<style:style style:name=\"T\" style:family=\"table-cell\" style:data-style-name=\"N3\"/>"
            "</office:automatic-styles><office:body><office:spreadsheet>"));
        out.append(QByteArrayView("<table:table table:name=\"" + XmlEscaped(table) + "\">"));
        // One column declaration repeated for every column, at least 1 so a table without columns
        // still declares one.
        out.append(QByteArrayView("<table:table-column table:number-columns-repeated=\"" +
                                  QByteArray::number(qulonglong(std::max<size_t>(1, columns.size()))) +
                                  "\"/><table:table-row>"));
        for (const Column &c : columns) {
            // A header name XML cannot carry is reported as row 0, since data rows count from 1.
            if (!text::XmlCanHold(c.name.toUtf8()))
                text::CannotHold(0, c.name, QStringLiteral("ODS"));
            out.append(QByteArrayView("<table:table-cell office:value-type=\"string\">" +
                                      odfParagraphs(c.name) + "</table:table-cell>"));
        }
        out.append(QByteArrayView("</table:table-row>"));
    }

    void writeRow(Row row) override
    {
        // Counts data rows from 1 for the error reports.
        ++m_row;
        FileSink &out = m_package.part();
        out.append(QByteArrayView("<table:table-row>"));
        for (size_t i = 0; i < row.size(); ++i) {
            const Cell &c = row[i];
            const ValueKind kind = m_columns[i].kind;
            // Binary and Boolean cells skip the check because cell() never writes their bytes:
            // they appear as hex and as TRUE/FALSE.
            if (!c.null && kind != ValueKind::Binary && kind != ValueKind::Boolean &&
                !text::XmlCanHold(c.bytes))
                text::CannotHold(m_row, m_columns[i].name, QStringLiteral("ODS"));
            out.append(QByteArrayView(cell(m_columns[i], c)));
        }
        out.append(QByteArrayView("</table:table-row>"));
    }

    void finish() override
    {
        m_package.part().append(
            QByteArrayView("</table:table></office:spreadsheet></office:body></office:document-content>"));
        // Closing names the part that begin opened and the rows filled.
        m_package.close("content.xml");
    }

private:
    static QByteArray cell(const Column &c, const Cell &value)
    {
        // NULL is a cell with no value type; '' instead reaches the string fallback and gets one
        // empty paragraph, so the two stay distinct.
        if (value.null)
            return "<table:table-cell/>";
        const QByteArrayView b = value.bytes;
        const QByteArray text(b.data(), b.size());
        // The server's own text, closing the cell; typed branches put it after their opening tag,
        // so the cell shows the exact digits while office:value carries the number.
        const QByteArray shown =
            "<text:p>" + XmlEscaped(QString::fromUtf8(text)) + "</text:p></table:table-cell>";
        switch (c.kind) {
        case ValueKind::Integer:
        case ValueKind::Decimal:
        case ValueKind::Year:
            // Integer, Decimal and Year are floats only when ExactDouble confirms a double holds
            // the digits; an integer beyond 2^53 falls through to a string cell.
            if (ExactDouble(b))
                return "<table:table-cell office:value-type=\"float\" office:value=\"" + text + "\">" + shown;
            break;
        case ValueKind::Float:
            // FLOAT and DOUBLE accept any number text, exponents included, e.g. "1e-5".
            if (AnyDouble(b))
                return "<table:table-cell office:value-type=\"float\" office:value=\"" + text + "\">" + shown;
            break;
        case ValueKind::Boolean: {
            // Boolean is always typed; IsTrue reads the BIT byte or the TINYINT digit.
            const bool on = IsTrue(b);
            return QByteArray("<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"") +
                   (on ? "true" : "false") + "\"><text:p>" + (on ? "TRUE" : "FALSE") +
                   "</text:p></table:table-cell>";
        }
        case ValueKind::Date:
        case ValueKind::DateTime:
            // Zero and invalid dates fail ParseDateTime and become string cells.
            if (const std::optional<DateTimeValue> v = ParseDateTime(b)) {
                // The first ten characters are the date; any time after the space is joined with
                // 'T', so "YYYY-MM-DD hh:mm:ss.f" becomes "YYYY-MM-DDThh:mm:ss.f" with style DT,
                // and a bare date keeps style D.
                QByteArray iso = text.left(10);
                if (text.size() > 10)
                    iso += 'T' + text.mid(11);
                return "<table:table-cell table:style-name=\"" + QByteArray(text.size() > 10 ? "DT" : "D") +
                       "\" office:value-type=\"date\" office:date-value=\"" + iso + "\">" + shown;
            }
            break;
        case ValueKind::Time:
            // Only non-negative times are typed; negative ones become strings. Hours are what
            // precede the first colon, so "838:59:59.5" gives "PT838H59M59.5S".
            if (const std::optional<double> s = TimeSeconds(b); s && *s >= 0) {
                const qsizetype colon = text.indexOf(':');
                QByteArray duration =
                    "PT" + text.left(colon) + 'H' + text.mid(colon + 1, 2) + 'M' + text.mid(colon + 4) + 'S';
                return "<table:table-cell table:style-name=\"T\" office:value-type=\"time\" "
                       "office:time-value=\"" +
                       duration + "\">" + shown;
            }
            break;
        case ValueKind::Binary:
            return "<table:table-cell office:value-type=\"string\"><text:p>" + Hex(b) +
                   "</text:p></table:table-cell>";
        default:
            break;
        }
        // The fallback for text, other kinds and any value a typed branch rejected.
        return "<table:table-cell office:value-type=\"string\">" + odfParagraphs(QString::fromUtf8(text)) +
               "</table:table-cell>";
    }

    // A copy of the columns, read by index for each cell's kind and name.
    std::vector<Column> m_columns;
    ZipPackage m_package;
    qint64 m_row = 0;
};

} // namespace

// Registers the writer under the key "ods" with the .ods extension and no extra note.
void AddOdsWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("ods"),
                       QStringLiteral("OpenDocument spreadsheet (ODS)"),
                       QStringLiteral("ods"),
                       {},
                       [] { return std::make_unique<OdsWriter>(); }});
}

} // namespace formats
