/*
 * Sizes each column of a table view to fit its header and the text of the rows that fit on screen,
 * capped at fifty average characters. Widths the user drags are kept per m_key and column title,
 * and Fit restores those instead of measuring.
 */
#include "data/ColumnWidths.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace {

// Rows measured when the grid has no height yet (before it was first shown).
constexpr int kRowsWithoutHeight = 40;
// The cap on a fitted width, in average character widths of the view's font; a header wider than
// that still gets its own width.
constexpr int kMaxChars = 50;

} // namespace

ColumnWidths::ColumnWidths(QTableView *view) : QObject(view), m_view(view)
{
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { userResized(column, newSize); });
}

int ColumnWidths::MaximumWidth() const
{
    return m_view->fontMetrics().averageCharWidth() * kMaxChars;
}

int ColumnWidths::contentWidth(int column, int rows) const
{
    const QAbstractItemModel *model = m_view->model();
    const QFontMetrics metrics = m_view->fontMetrics();
    // The text's room in a cell: the focus frame's margin on either side and
    // the grid line, as the item delegate draws it.
    const int margin =
        2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 2;
    const int limit = MaximumWidth();
    int width = m_view->horizontalHeader()->sectionSizeHint(column);
    // Measuring stops once the cap is reached, because no later row can change the result.
    for (int row = 0; row < rows && width < limit; ++row) {
        const QString text = model->index(row, column).data().toString();
        if (!text.isEmpty())
            width = std::max(width, metrics.horizontalAdvance(text) + margin);
    }
    // With a cap of 350 and a header hint of 120, a 500-pixel text gives 350; a header hint of 400
    // gives 400.
    return std::min(width, std::max(limit, m_view->horizontalHeader()->sectionSizeHint(column)));
}

void ColumnWidths::Fit()
{
    const QAbstractItemModel *model = m_view->model();
    if (!model)
        return;
    // Set for the whole call, so the sectionResized signals that resizeSection sends below are not
    // stored as user widths.
    const QScopedValueRollback fitting(m_fitting, true);
    QHeaderView *header = m_view->horizontalHeader();
    const int rowHeight = std::max(1, m_view->verticalHeader()->defaultSectionSize());
    const int height = m_view->viewport()->height();
    // The visible rows plus one, e.g. a 300-pixel viewport at 30 per row measures 11 rows; a
    // hidden view, or one no taller than a row, measures 40; never more rows than the model has.
    const int rows =
        std::min(model->rowCount(),
                 m_view->isVisible() && height > rowHeight ? height / rowHeight + 1 : kRowsWithoutHeight);
    const QHash<QString, int> user = m_userWidths.value(m_key);
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const auto kept = user.constFind(title);
        header->resizeSection(column, kept != user.constEnd() ? *kept : contentWidth(column, rows));
    }
}

void ColumnWidths::userResized(int column, int newSize)
{
    // Only drags made while a key is set and a model exists are kept.
    if (m_fitting || m_key.isEmpty() || !m_view->model())
        return;
    const QString title = m_view->model()->headerData(column, Qt::Horizontal).toString();
    m_userWidths[m_key][title] = newSize;
}
