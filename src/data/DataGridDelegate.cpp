#include "data/DataGridDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <limits>

namespace {

// Text the direct path draws as the style would: one line, left to right.
bool plainLine(const QStyleOptionViewItem &option)
{
    if (option.direction != Qt::LeftToRight)
        return false;
    for (const QChar c : option.text)
        // U+009C separates variants of a text for eliding.
        if (c.unicode() < 0x20 || c.unicode() == 0x9c || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// Lays text out as one line in font, in the direction the painter draws
// text in, and returns its width.
qreal shapedWidth(QTextLayout &layout, const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    layout.clearLayout();
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 4); // never wrapped
    layout.endLayout();
    return line.naturalTextWidth();
}

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace

DataGridDelegate::DataGridDelegate(std::function<MarkupSettings()> markup, QObject *parent)
    : QStyledItemDelegate(parent), m_markup(std::move(markup))
{}

void DataGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->state & (QStyle::State_Selected | QStyle::State_HasFocus))
        return;
    const MarkupSettings markup = m_markup();
    if (markup.use) // row = record number, from 0
        option->backgroundBrush = Colors::ToQColor(index.row() % 2 == 1 ? markup.color2 : markup.color1);
}

void DataGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    constexpr auto extras = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                            QStyleOptionViewItem::WrapText;
    if ((opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) || (opt.features & extras) ||
        !plainLine(opt)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (opt.text.isEmpty())
        return;

    // The text's place as the style finds it: the cell less the focus
    // frame's margin on either side, the line centred as a whole pixel
    // height, the text aligned within the line.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetricsF metrics(opt.font);
    const int lineHeight = qCeil(metrics.ascent() + metrics.descent());
    const QRect line = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment & Qt::AlignVertical_Mask,
                                           QSize(textRect.width(), lineHeight), textRect);
    const Qt::Alignment horizontal = opt.displayAlignment & (Qt::AlignRight | Qt::AlignHCenter);
    QString text = opt.text;
    // Text aligned to the right or the centre is shaped once, and measured
    // and drawn from that one layout.
    QTextLayout layout;
    qreal x = textRect.left();
    if (horizontal) {
        qreal width = shapedWidth(layout, text, opt.font, painter->layoutDirection());
        if (width > textRect.width()) {
            text = metrics.elidedText(text, opt.textElideMode, textRect.width());
            width = shapedWidth(layout, text, opt.font, painter->layoutDirection());
        }
        x += horizontal & Qt::AlignRight ? textRect.width() - width : (textRect.width() - width) / 2;
    } else if (!isAscii(text) || text.size() * metrics.maxWidth() > textRect.width()) {
        // Left-aligned text's width only decides whether to cut it off; the
        // elision measures it and returns it whole when it fits. ASCII text
        // is drawn in the font itself, no character of which is wider than
        // its widest, so text that cannot be wider than the cell is not
        // measured at all.
        text = metrics.elidedText(text, opt.textElideMode, textRect.width());
    }

    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                : QPalette::Text));
    if (horizontal) {
        // On the same baseline (a fallback font can make the line's ascent larger).
        const QTextLine shaped = layout.lineAt(0);
        shaped.draw(painter, QPointF(x, line.top() + metrics.ascent() - shaped.ascent()));
    } else {
        painter->drawText(QPointF(x, line.top() + metrics.ascent()), text);
    }
    painter->restore();
}
