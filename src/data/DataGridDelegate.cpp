#include "data/DataGridDelegate.h"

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
