/*
 * A frame that paints a single-line caption inside its contents, with a 4-pixel margin at left and
 * right.
 */
#include "shell/TPanel.h"

#include <QPainter>

TPanel::TPanel(QWidget *parent) : QFrame(parent) {}

void TPanel::SetCaption(const QString &caption)
{
    // Setting the same caption again does not trigger a repaint.
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TPanel::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // An empty caption paints only the frame.
    if (m_caption.isEmpty())
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect().adjusted(4, 0, -4, 0), int(m_alignment) | Qt::TextSingleLine, m_caption);
}
