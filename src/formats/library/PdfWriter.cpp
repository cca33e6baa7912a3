/*
 * Draws the table into a PDF with a QPainter on a QPdfWriter that writes into m_file. begin opens
 * the file, fixes the column edges once from the column types and names, and draws the first
 * header; writeRow measures a row's wrapped height, starts a new page (footer, newPage, header)
 * when the row would reach the footer band, then draws it; finish adds the last footer, ends the
 * painter and flushes the file. m_y is the shared drawing position, advanced by drawRow and reset
 * by startPage; m_x holds each column's left edge plus the page width as the closing edge.
 */
#include "formats/library/LibraryValues.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace formats {

namespace {

using namespace library;

// A paged table on landscape A4: the column titles head every page, values
// wrap inside their column (nothing is cut at the column edge), numbers
// align right, NULL is an empty cell. Each page is drawn and handed to the
// PDF engine as it fills, so memory does not grow with the table. Column
// widths come from the column types, as the rows are not known ahead.
class PdfWriter : public TableWriter
{
public:
    ~PdfWriter() override
    {
        // A writer dropped before finish still ends its painter.
        if (m_painter.isActive())
            m_painter.end();
    }

    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_path = path;
        m_columns = columns;
        m_settings = settings;
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FailWrite(path, m_file.errorString());
        m_pdf = std::make_unique<QPdfWriter>(&m_file);
        m_pdf->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        // At 300 dpi painter units are device pixels, so m_padding is 300 / 60 = 5 pixels.
        m_pdf->setResolution(300);
        m_pdf->setTitle(settings.tableName);
        m_pdf->setCreator(QStringLiteral("Quarzel"));
        if (!m_painter.begin(m_pdf.get()))
            FailWrite(path, QStringLiteral("cannot start the PDF document"));
        QFont font = m_painter.font();
        font.setPointSizeF(8);
        m_painter.setFont(font);
        m_bold = font;
        m_bold.setBold(true);
        // The viewport is the area inside the 12 mm margins, in device pixels.
        const QRect page = m_painter.viewport();
        m_width = page.width();
        m_bottom = page.height();
        m_padding = m_pdf->resolution() / 60; // about half a millimetre
        // Numbers and dates get their full width where the page allows;
        // text and bytes share what is left, and wrap.
        const double digit = QFontMetricsF(font, m_pdf.get()).horizontalAdvance(QLatin1Char('0'));
        std::vector<double> widths;
        double fixed = 0, flexible = 0;
        for (const Column &c : columns) {
            // Width in digit widths: the larger of the name length and typicalWidth, clamped to
            // 4..40; a DATE column named "d" gets 10, a long text column 40.
            const double chars = std::clamp<double>(std::max<double>(c.name.size(), typicalWidth(c)), 4, 40);
            widths.push_back(chars * digit + 2 * m_padding);
            (isFlexible(c) ? flexible : fixed) += widths.back();
        }
        // What the fixed columns leave for the flexible ones.
        const double room = m_width - fixed;
        for (size_t i = 0; i < columns.size(); ++i) {
            // When all columns fit, each is stretched in proportion to fill the page; otherwise
            // only flexible ones shrink to share room, each at least four digits. E.g. fixed 2000,
            // flexible 3000, page 3200: room 1200, so each flexible width is scaled by 0.4.
            if (fixed + flexible <= m_width)
                widths[i] *= m_width / (fixed + flexible);
            else if (isFlexible(columns[i]) && room > 0)
                widths[i] = std::max(4 * digit, widths[i] * room / flexible);
        }
        // Fixed columns alone, or the four-digit floor, can still exceed the page; then every
        // width is scaled by m_width / total so the edges end at the page width.
        double total = 0;
        for (const double w : widths)
            total += w;
        double x = 0;
        for (const double w : widths) {
            m_x.push_back(x);
            x += total > m_width ? w * m_width / total : w;
        }
        m_x.push_back(m_width);
        // Reserves one and a half line heights at the bottom of each page for the page number.
        m_footer = QFontMetricsF(font, m_pdf.get()).height() * 1.5;
        startPage(false);
    }

    void writeRow(Row row) override
    {
        QStringList texts;
        for (size_t i = 0; i < row.size(); ++i)
            texts.append(DisplayText(m_columns[i], row[i], m_settings));
        const double h = rowHeight(texts, m_painter.font());
        // A new page starts only when the page already holds a data row, so a row taller than a
        // page is drawn on a fresh page instead of starting pages without end.
        if (m_y + h > m_bottom - m_footer && m_y > m_headerBottom)
            startPage(true);
        drawRow(texts, h, false);
    }

    void finish() override
    {
        drawFooter();
        m_painter.end();
        // The writer is released before the file is checked, so its output is in the file by then.
        m_pdf.reset();
        if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
            FailWrite(m_path, m_file.errorString());
        m_file.close();
    }

private:
    static bool isFlexible(const Column &c)
    {
        return c.kind == ValueKind::Text || c.kind == ValueKind::Binary;
    }

    // Expected characters per kind; Binary counts the "0x" and two hex digits per byte.
    static int typicalWidth(const Column &c)
    {
        switch (c.kind) {
        case ValueKind::Integer:
            return std::max(4, c.length);
        case ValueKind::Decimal:
            return c.precision + 2;
        case ValueKind::Float:
            return 14;
        case ValueKind::Date:
            return 10;
        case ValueKind::DateTime:
            return 19;
        case ValueKind::Time:
        case ValueKind::Year:
        case ValueKind::Boolean:
            return 8;
        case ValueKind::Binary:
            return 2 + 2 * c.length;
        default:
            return c.length;
        }
    }

    int flags(size_t column) const
    {
        const ValueKind k = m_columns[column].kind;
        const bool right = k == ValueKind::Integer || k == ValueKind::Decimal || k == ValueKind::Float;
        // TextWrapAnywhere breaks inside words, so a long value wraps instead of being cut at the
        // column edge.
        return Qt::TextWrapAnywhere | Qt::AlignTop | (right ? Qt::AlignRight : Qt::AlignLeft);
    }

    // The tallest wrapped text over all columns, at least one line, plus padding above and below;
    // the 1e9 box height leaves height unlimited.
    double rowHeight(const QStringList &texts, const QFont &font)
    {
        const QFontMetricsF metrics(font, m_pdf.get());
        double h = metrics.height();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QRectF box(0, 0, m_x[i + 1] - m_x[i] - 2 * m_padding, 1e9);
            h = std::max(h, metrics.boundingRect(box, flags(size_t(i)), texts[i]).height());
        }
        return h + 2 * m_padding;
    }

    void drawRow(const QStringList &texts, double h, bool header)
    {
        // Borders use a gray cosmetic pen (width 0), text black; the gray pen is restored for the
        // next border.
        m_painter.setPen(QPen(Qt::gray, 0));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QRectF cell(m_x[i], m_y, m_x[i + 1] - m_x[i], h);
            m_painter.drawRect(cell);
            m_painter.setPen(Qt::black);
            m_painter.drawText(
                cell.adjusted(m_padding, m_padding, -m_padding, -m_padding),
                header ? (Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop) : flags(size_t(i)), texts[i]);
            m_painter.setPen(QPen(Qt::gray, 0));
        }
        m_y += h;
    }

    void drawFooter()
    {
        m_painter.setPen(Qt::black);
        m_painter.drawText(QRectF(0, m_bottom - m_footer, m_width, m_footer),
                           Qt::AlignRight | Qt::AlignBottom, QString::number(m_page));
    }

    void startPage(bool next)
    {
        // A following page first gets the current page's footer; m_page counts pages from 1.
        if (next) {
            drawFooter();
            if (!m_pdf->newPage())
                FailWrite(m_path, QStringLiteral("cannot start a page"));
        }
        ++m_page;
        m_y = 0;
        QStringList titles;
        for (const Column &c : m_columns)
            titles.append(c.name);
        const QFont plain = m_painter.font();
        // Titles are measured and drawn in bold; the plain font is restored for the rows.
        m_painter.setFont(m_bold);
        drawRow(titles, rowHeight(titles, m_bold), true);
        m_painter.setFont(plain);
        // writeRow compares m_y with this to know whether a data row is already on the page.
        m_headerBottom = m_y;
    }

    QString m_path;
    std::vector<Column> m_columns;
    Settings m_settings;
    QFile m_file;
    std::unique_ptr<QPdfWriter> m_pdf;
    QPainter m_painter;
    QFont m_bold;
    std::vector<double> m_x;
    double m_width = 0, m_bottom = 0, m_y = 0, m_headerBottom = 0, m_footer = 0, m_padding = 0;
    int m_page = 0;
};

} // namespace

void AddPdfWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("pdf"), QStringLiteral("PDF"), QStringLiteral("pdf"), {}, [] {
                           return std::make_unique<PdfWriter>();
                       }});
}

} // namespace formats
