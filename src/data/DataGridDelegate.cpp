#include "data/DataGridDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QtMath>

namespace {

// Text the direct path draws as the style would: one line, left to right.
bool plainLine(const QStyleOptionViewItem &option)
{
    if (option.direction != Qt::LeftToRight)
        return false;
    for (const QChar c : option.text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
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
    QString text = opt.text;
    const Qt::Alignment horizontal = opt.displayAlignment & (Qt::AlignRight | Qt::AlignHCenter);
    // Left-aligned text that cannot be wider than the cell is drawn without
    // measuring it first (it is shaped to be drawn anyway): ASCII text is
    // drawn in the font itself, no character of which is wider than its widest.
    const bool fits = !horizontal && isAscii(text) && text.size() * metrics.maxWidth() <= textRect.width();
    qreal width = fits ? 0 : metrics.horizontalAdvance(text);
    if (width > textRect.width()) {
        text = metrics.elidedText(text, opt.textElideMode, textRect.width());
        width = metrics.horizontalAdvance(text);
    }
    const int lineHeight = qCeil(metrics.ascent() + metrics.descent());
    const QRect line = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment & Qt::AlignVertical_Mask,
                                           QSize(textRect.width(), lineHeight), textRect);
    qreal x = textRect.left();
    if (horizontal & Qt::AlignRight)
        x = textRect.left() + textRect.width() - width;
    else if (horizontal & Qt::AlignHCenter)
        x = textRect.left() + (textRect.width() - width) / 2;

    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                : QPalette::Text));
    painter->drawText(QPointF(x, line.top() + metrics.ascent()), text);
    painter->restore();
}
