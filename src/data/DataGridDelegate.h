#pragma once

#include "shell/Markup.h"

#include <QStyledItemDelegate>
#include <functional>

// Draws the cells of the data window's grid: rows coloured alternately with
// the held markup colours when USEMARKUP is on (never a selected or focused
// cell), everything else as the grid draws it.
//
// A cell of one line of text that is neither focused nor being edited is
// drawn here directly: background as the style draws it, the text
// measured and shaped once (elided when it does not fit) and drawn where the
// style would put it. The style's own way lays each text out three to four
// times; a grid shows a hundred cells and more, and that was half the time
// it took to show a table's first rows. Other cells go the style's way.
class DataGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DataGridDelegate(std::function<MarkupSettings()> markup, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::function<MarkupSettings()> m_markup;
};
