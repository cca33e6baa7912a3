/*
 * Writes the result as an RTF document with one table. begin builds m_rowHead once: it is the row
 * definition with equal cell edges that every row repeats. begin then writes the document header
 * and an optional bold title row. writeRow adds one cell per column after that head, and finish
 * closes the document group. appendEscaped maps text to RTF control words so that the file stays
 * ASCII.
 */
#include "formats/FileSink.h"
#include "formats/text/TextValues.h"
#include "formats/text/TextWriterList.h"

#include <optional>

namespace formats::text {

namespace {

// One RTF table row per row. The file is 7-bit: characters beyond ASCII are
// \uN escapes (with "?" for readers without Unicode), so no character set
// setting can lose one; line breaks in values are \line.
class RtfWriter : public TableWriter
{
public:
    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_columns = columns;
        m_format.emplace(settings);
        m_sink.open(path);
        m_rowHead = "\\trowd\\trgaph60";
        // Widths in twips: 9600 is shared among the columns and kept between 600 and 2400. Four
        // columns give 2400 each, while 20 columns give 480, which is raised to 600. The \cellx
        // edges add up: 2400, 4800 and so on.
        const int width = std::clamp(int(9600 / std::max<size_t>(columns.size(), 1)), 600, 2400);
        for (size_t i = 0; i < columns.size(); ++i)
            m_rowHead += "\\cellx" + QByteArray::number(int(i + 1) * width);
        m_rowHead += "\r\n\\pard\\intbl ";
        m_sink.append(QByteArrayView(
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs18\r\n"));
        if (settings.titleRow) {
            m_line = m_rowHead;
            for (const Column &c : columns) {
                m_line += "{\\b ";
                appendEscaped(m_line, c.name.toUtf8());
                m_line += "}\\cell ";
            }
            m_line += "\\row\r\n";
            m_sink.append(m_line);
        }
    }

    void writeRow(Row row) override
    {
        m_line = m_rowHead;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            // \qr right-aligns a numeric cell, and the \ql after it restores left alignment, so
            // the cells that follow are not right-aligned too.
            if (IsNumeric(m_columns[i].kind))
                m_line += "\\qr ";
            m_value.clear();
            m_format->append(m_value, m_columns[i], row[i]);
            appendEscaped(m_line, m_value);
            m_line += "\\cell ";
            if (IsNumeric(m_columns[i].kind))
                m_line += "\\ql ";
        }
        m_line += "\\row\r\n";
        m_sink.append(m_line);
    }

    void finish() override
    {
        m_sink.append(QByteArrayView("\\pard\\par}\r\n"));
        m_sink.close();
    }

private:
    static void appendEscaped(QByteArray &out, QByteArrayView utf8)
    {
        const QString text = QString::fromUtf8(utf8);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // Backslash and braces are RTF syntax, so each of them is preceded by a backslash.
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += char(c);
            } else if (c == '\r') {
                // A CR followed by LF is dropped, so the pair gives a single \line.
                if (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))
                    out += "\\line ";
            } else if (c == '\n') {
                out += "\\line ";
            } else if (c == '\t') {
                out += "\\tab ";
            } else if (c >= 0x20 && c < 0x80) {
                out += char(c);
            } else {
                // RTF takes signed 16-bit numbers: UTF-16 units, surrogates
                // one by one.
                out += "\\u" + QByteArray::number(int(int16_t(c))) + '?';
            }
        }
    }

    std::vector<Column> m_columns;
    std::optional<DisplayFormat> m_format;
    QByteArray m_rowHead;
    QByteArray m_line;
    QByteArray m_value;
    FileSink m_sink;
};

} // namespace

// Registers the RTF writer; each call of the factory makes a new instance.
void AddRtfWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("rtf"), QStringLiteral("RTF"), QStringLiteral("rtf"), {}, [] {
                           return std::make_unique<RtfWriter>();
                       }});
}

} // namespace formats::text
