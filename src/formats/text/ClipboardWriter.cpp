#include "core/LayerTexts.h"
#include "formats/text/TextValues.h"
#include "formats/text/TextWriterList.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <optional>

namespace formats::text {

namespace {

// The rows on the clipboard, no file: tab-separated text (fields with a
// tab, a line break or a quote in quotes, as spreadsheets paste them) and
// the same rows as an HTML table, so that a spreadsheet pastes cells and a
// word processor a table. Held in memory until the end: the clipboard
// takes the whole text at once.
class ClipboardWriter : public TableWriter
{
public:
    void begin(const QString &, const std::vector<Column> &columns, const Settings &settings) override
    {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            throw FormatError(LayerTexts::TextOr(9207, "The clipboard is not available."));
        m_columns = columns;
        m_format.emplace(settings);
        m_html = "<table>";
        if (settings.titleRow) {
            m_html += "<tr>";
            for (size_t i = 0; i < columns.size(); ++i) {
                const QByteArray name = columns[i].name.toUtf8();
                field(i, name);
                m_html += "<th>";
                AppendHtml(m_html, name, m_utf8);
                m_html += "</th>";
            }
            m_text += "\r\n";
            m_html += "</tr>";
        }
    }

    void writeRow(Row row) override
    {
        m_html += "<tr>";
        for (size_t i = 0; i < m_columns.size(); ++i) {
            m_value.clear();
            m_format->append(m_value, m_columns[i], row[i]);
            field(i, m_value);
            m_html += "<td>";
            AppendHtml(m_html, m_value, m_utf8);
            m_html += "</td>";
        }
        m_text += "\r\n";
        m_html += "</tr>";
    }

    void finish() override
    {
        m_html += "</table>";
        auto *data = new QMimeData;
        data->setText(QString::fromUtf8(m_text));
        data->setHtml(QString::fromUtf8(m_html));
        QGuiApplication::clipboard()->setMimeData(data);
    }

private:
    void field(size_t column, const QByteArray &value)
    {
        if (column > 0)
            m_text += '\t';
        if (value.contains('\t') || value.contains('\n') || value.contains('\r') || value.contains('"'))
            m_text += '"' + QByteArray(value).replace("\"", "\"\"") + '"';
        else
            m_text += value;
    }

    std::vector<Column> m_columns;
    std::optional<DisplayFormat> m_format;
    Encoder m_utf8{QStringLiteral("UTF-8")};
    QByteArray m_text;
    QByteArray m_html;
    QByteArray m_value;
};

} // namespace

void AddClipboardWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("clipboard"), QStringLiteral("Clipboard"), QString(),
                       QStringLiteral("tab-separated text and an HTML table, no file"),
                       [] { return std::make_unique<ClipboardWriter>(); }});
}

} // namespace formats::text
