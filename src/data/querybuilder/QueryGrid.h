#pragma once

#include "data/querybuilder/QueryModel.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

// The grid of the chosen columns over the builder's model: table and column
// (fixed), show (check box), alias, sort, sort order, grouping, criteria and
// the "or" lines. Edits go straight into the model and are announced by
// changed(); Reset shows the model again after rows came or went.
class QueryGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Table, ColumnName, Show, Alias, Sort, SortOrder, Group, Criteria };
    static constexpr int ColumnCount = Criteria + QueryColumn::CriteriaLines;

    explicit QueryGridModel(QueryModel &model, QObject *parent = nullptr);

    // Column headers, then the sort choices (none, ascending, descending).
    void SetTexts(const QStringList &headers, const QStringList &sortTexts);
    const QStringList &SortTexts() const { return m_sortTexts; }
    static QStringList GroupTexts();
    void Reset();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sort and Group take the index of their choice (EditRole, int).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void changed();

private:
    QueryModel &m_model;
    QStringList m_headers, m_sortTexts;
};

// Choice lists for the sort and grouping cells of the grid.
class QueryGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};
