/*
 * Makes both grid headers keep what they measured. The column header keeps a size for each title
 * text and sort-arrow state, and the row header measures again only when the row count gains a
 * digit. A font or style change empties both stores. While the model has no columns, each header
 * returns the last hint it had.
 */
#include "data/DataGridHeaders.h"

#include <QEvent>

namespace {

bool changesMeasures(const QEvent *event)
{
    return event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange;
}

int digitsOf(int n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

// The model has no columns: the record set behind it is closed.
bool closed(const QHeaderView &header)
{
    return !header.model() || header.model()->columnCount() == 0;
}

} // namespace

ColumnTitleHeader::ColumnTitleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

QSize ColumnTitleHeader::sizeHint() const
{
    if (count() == 0 && closed(*this) && m_hint.isValid())
        return m_hint;
    // Every call outside the closed case records the hint, so it stays ready for when the record
    // set closes.
    return m_hint = QHeaderView::sizeHint();
}

QSize ColumnTitleHeader::sectionSizeFromContents(int logicalIndex) const
{
    if (!model())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    QString key = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // The sorted column and the other columns get different prefixes, so a title is measured
    // separately with and without the sort arrow.
    if (isSortIndicatorShown())
        key.prepend(QChar(logicalIndex == sortIndicatorSection() ? u'\x1' : u'\x2'));
    auto it = m_sizes.constFind(key);
    if (it == m_sizes.cend())
        it = m_sizes.insert(key, QHeaderView::sectionSizeFromContents(logicalIndex));
    return *it;
}

void ColumnTitleHeader::changeEvent(QEvent *event)
{
    if (changesMeasures(event)) {
        m_sizes.clear();
        m_hint = QSize();
    }
    QHeaderView::changeEvent(event);
}

RowNumberHeader::RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}

QSize RowNumberHeader::sizeHint() const
{
    const int sections = count();
    if (sections == 0)
        return closed(*this) && m_hint.isValid() ? m_hint : QHeaderView::sizeHint();
    // For example, with 150 rows this measures rows 149, 147, 148 and 0. Growing from 99 to 100
    // rows changes the digit count from 2 to 3 and triggers this.
    const int digits = digitsOf(sections);
    if (digits != m_digits) {
        QSize hint = sectionSizeFromContents(sections - 1);
        for (int section = std::max(0, sections - 3); section < sections - 1; ++section)
            hint = hint.expandedTo(sectionSizeFromContents(section));
        m_hint = hint.expandedTo(sectionSizeFromContents(0));
        m_digits = digits;
    }
    return m_hint;
}

void RowNumberHeader::changeEvent(QEvent *event)
{
    // digitsOf never returns -1, so the next sizeHint measures again.
    if (changesMeasures(event))
        m_digits = -1;
    QHeaderView::changeEvent(event);
}
