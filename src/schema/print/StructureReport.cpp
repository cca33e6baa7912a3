#include "schema/print/StructureReport.h"

#include <QFont>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <array>

namespace {

constexpr double kHeaderHeight = 18.3; // mm, with a rule along its bottom
constexpr double kRowHeight = 8.5;     // mm, the least height of a row band
constexpr double kInset = 2.1;         // mm from a band's top and the page's left
constexpr double kGap = 1.0;           // mm kept free before the next column

// Left edges of the six columns, in the order of StructureRow's texts.
constexpr std::array<double, 6> kColumns = {2.1, 80.4, 124.9, 196.8, 207.4, 258.2};

QFont arial(double points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

class Pages
{
public:
    Pages(QPainter &painter, QPagedPaintDevice &device) : m_p(painter), m_device(device)
    {
        m_dotsX = device.logicalDpiX() / 25.4;
        m_dotsY = device.logicalDpiY() / 25.4;
    }

    double Width() const { return m_device.width() / m_dotsX; }
    double Height() const { return m_device.height() / m_dotsY; }

    QRectF Rect(double left, double top, double width, double height) const
    {
        return {left * m_dotsX, top * m_dotsY, width * m_dotsX, height * m_dotsY};
    }

    // The height in mm that text takes when wrapped into width mm.
    double TextHeight(const QString &text, double width, const QFont &font) const
    {
        m_p.setFont(font);
        const QRectF r = m_p.boundingRect(Rect(0, 0, width, 1000), text, Options());
        return r.height() / m_dotsY;
    }

    void Text(double left, double top, double width, const QString &text, const QFont &font) const
    {
        m_p.setFont(font);
        m_p.drawText(Rect(left, top, width, Height() - top), text, Options());
    }

    void Rule(double y) const
    {
        m_p.drawLine(QPointF(0, y * m_dotsY), QPointF(m_device.width(), y * m_dotsY));
    }

    // Each column runs to the next one; the last one to the paint area's edge.
    double ColumnWidth(size_t column) const
    {
        const double right = column + 1 < kColumns.size() ? kColumns[column + 1] : Width();
        return std::max(1.0, right - kColumns[column] - kGap);
    }

private:
    static QTextOption Options()
    {
        QTextOption o(Qt::AlignLeft | Qt::AlignTop);
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return o;
    }

    QPainter &m_p;
    QPagedPaintDevice &m_device;
    double m_dotsX = 1, m_dotsY = 1;
};

} // namespace

void StructureReport::SetPageLayout(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

bool StructureReport::Paint(QPagedPaintDevice &device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    Pages pages(painter, device);
    painter.setPen(QPen(Qt::black, 0));
    const QString date = QLocale().toString(stamp, QLocale::ShortFormat);

    int page = 0;
    const auto header = [&] {
        ++page;
        pages.Text(kInset, kInset, 150, title, arial(12));
        pages.Text(156.6, kInset, 10, dateLabel, arial(8));
        pages.Text(167.2, kInset, 80, date, arial(8));
        pages.Text(156.6, 6.3, 10, pageLabel, arial(8));
        pages.Text(167.2, 6.3, 80, QString::number(page), arial(8));
        for (size_t c = 0; c < kColumns.size(); ++c)
            pages.Text(kColumns[c], 12.7, pages.ColumnWidth(c), headings.value(qsizetype(c)),
                       arial(10, true));
        pages.Rule(kHeaderHeight);
        return kHeaderHeight;
    };

    // A table without rows still gets its page with the header.
    double y = header();
    const QFont font = arial(10);
    for (const StructureRow &row : rows) {
        const std::array<const QString *, 6> texts = {&row.field, &row.type,  &row.defaultValue,
                                                      &row.null,  &row.extra, &row.key};
        double height = kRowHeight;
        for (size_t c = 0; c < texts.size(); ++c)
            height = std::max(height, kInset + pages.TextHeight(*texts[c], pages.ColumnWidth(c), font) + 1);
        // A row starts on a new page when it does not fit; a row taller than
        // a whole page is drawn anyway (cut at the bottom) rather than never.
        if (y + height > pages.Height() && y > kHeaderHeight) {
            if (!device.newPage()) {
                painter.end();
                return false;
            }
            y = header();
        }
        for (size_t c = 0; c < texts.size(); ++c)
            pages.Text(kColumns[c], y + kInset, pages.ColumnWidth(c), *texts[c], font);
        y += height;
        pages.Rule(y);
    }
    return painter.end();
}
