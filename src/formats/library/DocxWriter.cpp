/*
 * Streams a Word document into a zip package. begin adds the content-types and relationship parts
 * whole, then opens the document part and writes the start of the table and its header row.
 * writeRow appends one table row per record to that same part. finish closes the table, adds the
 * page settings and closes the package under word/document.xml, the name the other two parts point
 * to. The calls must come in that order, since each one appends to the part that begin opened.
 * Every cell's text passes checkHeld before wordRun escapes it into XML.
 */
#include "formats/library/LibraryValues.h"
#include "formats/library/ZipPackage.h"
#include "formats/text/SinkDevice.h"
#include "formats/text/TextValues.h"

namespace formats {

namespace {

using namespace library;

// A run of text for WordprocessingML: line breaks (CR LF, LF, CR) become
// <w:br/>, tabs <w:tab/>, spaces are preserved.
QByteArray wordRun(const QString &text, bool bold = false)
{
    // Each call returns one complete w:r element, so a caller can place it inside any paragraph; a
    // bold run carries its own run properties.
    QByteArray out = bold ? "<w:r><w:rPr><w:b/></w:rPr>" : "<w:r>";
    QString piece;
    // Writes the pending plain text as one escaped w:t. xml:space preserve keeps leading and
    // trailing blanks. An empty piece writes nothing, so two breaks in a row leave no empty w:t
    // between them.
    const auto flush = [&] {
        if (!piece.isEmpty())
            out += "<w:t xml:space=\"preserve\">" + XmlEscaped(piece) + "</w:t>";
        piece.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF is one break, so the LF is skipped. "a\r\nb" gives a, br, b, while "a\n\rb"
            // gives two breaks.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            flush();
            out += "<w:br/>";
        } else if (c == QLatin1Char('\t')) {
            flush();
            out += "<w:tab/>";
        } else {
            piece += c;
        }
    }
    // Writes the text after the last break or tab, which no flush inside the loop has written yet.
    flush();
    return out + "</w:r>";
}

// A Word document holding one table: the column names in a header row that
// Word repeats on every page, then one row per record, the values as the
// text formats show them (NULL as an empty cell). A control character XML
// cannot carry is reported with its row and column, never replaced.
class DocxWriter : public TableWriter
{
public:
    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_columns = columns;
        m_settings = settings;
        m_package.open(path);
        m_package.add("[Content_Types].xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" "
                      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
        m_package.add(
            "_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
        FileSink &out = m_package.part();
        out.append(QByteArrayView(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
            "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>"
            "<w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
            "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/>"
            "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>"
            "</w:tblBorders></w:tblPr><w:tblGrid>"));
        // One gridCol per column with no width. Together with the automatic table width (w:w 0,
        // type auto), this leaves the column widths to Word.
        for (size_t i = 0; i < columns.size(); ++i)
            out.append(QByteArrayView("<w:gridCol/>"));
        // tblHeader marks this first row as the one Word repeats at the top of every page.
        out.append(QByteArrayView("</w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>"));
        for (const Column &c : columns) {
            // Row 0 in a message stands for the header row; records count from 1.
            checkHeld(0, c.name, c.name);
            out.append(QByteArrayView("<w:tc><w:p>" + wordRun(c.name, true) + "</w:p></w:tc>"));
        }
        out.append(QByteArrayView("</w:tr>"));
    }

    void writeRow(Row row) override
    {
        // The counter is raised before anything is written, so the first record is reported as row
        // 1 and every failure names the row being written.
        ++m_row;
        FileSink &out = m_package.part();
        out.append(QByteArrayView("<w:tr>"));
        for (size_t i = 0; i < row.size(); ++i) {
            // A cell needs a paragraph even when it has nothing in it, so NULL becomes an empty
            // w:p.
            if (row[i].null) {
                out.append(QByteArrayView("<w:tc><w:p/></w:tc>"));
                continue;
            }
            // Numbers align right, as in a sheet.
            const ValueKind k = m_columns[i].kind;
            const bool right = k == ValueKind::Integer || k == ValueKind::Decimal || k == ValueKind::Float;
            const QString text = DisplayText(m_columns[i], row[i], m_settings);
            checkHeld(m_row, m_columns[i].name, text);
            // The paragraph properties (jc right) must come before the run inside w:p.
            out.append(QByteArrayView(QByteArray("<w:tc><w:p>") +
                                      (right ? "<w:pPr><w:jc w:val=\"right\"/></w:pPr>" : "") +
                                      wordRun(text) + "</w:p></w:tc>"));
        }
        out.append(QByteArrayView("</w:tr>"));
    }

    // 16838 by 11906 twips is A4 with its width and height swapped for landscape; the margins are
    // 1000 twips on each side.
    void finish() override
    {
        // Landscape A4: tables are usually wider than high.
        m_package.part().append(QByteArrayView(
            "</w:tbl><w:p/><w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
            "<w:pgMar w:top=\"1000\" w:right=\"1000\" w:bottom=\"1000\" w:left=\"1000\"/></w:sectPr>"
            "</w:body></w:document>"));
        m_package.close("word/document.xml");
    }

private:
    // Hands the row and column name to CannotHold when XmlCanHold refuses the UTF-8 text. It is
    // static and shared by the header (row 0) and the records.
    static void checkHeld(qint64 row, const QString &column, const QString &text)
    {
        if (!text::XmlCanHold(text.toUtf8()))
            text::CannotHold(row, column, QStringLiteral("Word (DOCX)"));
    }

    std::vector<Column> m_columns;
    Settings m_settings;
    ZipPackage m_package;
    qint64 m_row = 0;
};

} // namespace

void AddDocxWriter(std::vector<WriterInfo> &writers)
{
    // Has no note and no settingsNote, so the wizard shows nothing beside this format.
    writers.push_back({QStringLiteral("docx"), QStringLiteral("Word (DOCX)"), QStringLiteral("docx"), {}, [] {
                           return std::make_unique<DocxWriter>();
                       }});
}

} // namespace formats
