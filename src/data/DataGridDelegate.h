#pragma once

#include "shell/Markup.h"

#include <QStyledItemDelegate>
#include <functional>

// Draws the cells of the data window's grid: rows coloured alternately with
// the held markup colours when USEMARKUP is on (never a selected or focused
// cell), everything else as the grid draws it.
class DataGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DataGridDelegate(std::function<MarkupSettings()> markup, QObject *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::function<MarkupSettings()> m_markup;
};
