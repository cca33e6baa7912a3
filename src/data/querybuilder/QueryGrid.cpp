/*
 * Provides the builder's column grid: a table model that reads and writes the rows of a QueryModel
 * it holds by reference, and a delegate that edits the sort and grouping cells with combo boxes.
 * Each grid row is one entry of the model's columns, and each grid column is one field of that
 * entry. For Sort and Group, EditRole carries the enum's index and DisplayRole its text, so the
 * combo box's position and the stored value are the same number. Edits change the model in place,
 * then emit dataChanged for the whole row and changed(). Reset rebuilds the view after rows were
 * added or removed outside the grid.
 */
#include "data/querybuilder/QueryGrid.h"

#include <QComboBox>

QueryGridModel::QueryGridModel(QueryModel &model, QObject *parent)
    : QAbstractTableModel(parent), m_model(model)
{
    // Called with empty lists so m_sortTexts is padded to three entries from the start; data()
    // indexes it by the sort kind without a bounds check.
    SetTexts({}, {});
}

void QueryGridModel::SetTexts(const QStringList &headers, const QStringList &sortTexts)
{
    m_headers = headers;
    m_sortTexts = sortTexts;
    // Missing sort texts are filled from the defaults at their own position. For example, {"none"}
    // becomes {"none", "ASC", "DESC"}.
    while (m_sortTexts.size() < 3)
        m_sortTexts << QStringList{QString(), QStringLiteral("ASC"),
                                   QStringLiteral("DESC")}[m_sortTexts.size()];
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    Reset();
}

QStringList QueryGridModel::GroupTexts()
{
    return {QString(),
            QStringLiteral("GROUP BY"),
            QStringLiteral("COUNT"),
            QStringLiteral("SUM"),
            QStringLiteral("AVG"),
            QStringLiteral("MIN"),
            QStringLiteral("MAX")};
}

void QueryGridModel::Reset()
{
    beginResetModel();
    endResetModel();
}

int QueryGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_model.columns.size());
}

int QueryGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QueryGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_model.columns.size())
        return {};
    const QueryColumn &c = m_model.columns[size_t(index.row())];
    const int col = index.column();
    if (role == Qt::CheckStateRole && col == Show)
        return c.shown ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (col) {
    case Table:
        return c.table;
    case ColumnName:
        return c.column;
    case Show:
        return {};
    case Alias:
        return c.alias;
    case Sort:
        // EditRole gives the index that the combo box editor selects; DisplayRole gives the text
        // for that index.
        return role == Qt::EditRole ? QVariant(int(c.sort)) : QVariant(m_sortTexts[int(c.sort)]);
    case SortOrder:
        // The order is hidden on screen while the row has no sort, but it is still given for
        // editing, so a kept number stays visible in the editor.
        return c.sort == SortKind::None && role == Qt::DisplayRole ? QVariant() : QVariant(c.sortOrder);
    case Group:
        return role == Qt::EditRole ? QVariant(int(c.group)) : QVariant(GroupTexts()[int(c.group)]);
    default:
        return c.criteria.value(col - Criteria);
    }
}

QVariant QueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char *const english[] = {"Table", "Column", "Show",  "Alias",
                                          "Sort",  "Order",  "Group", "Criteria"};
    if (section < m_headers.size())
        return m_headers[section];
    if (section < Criteria)
        return QString::fromLatin1(english[section]);
    // Sections past the given headers and the fixed English names: the first criteria column is
    // "Criteria" and each further one is "or".
    return section == Criteria ? QStringLiteral("Criteria") : QStringLiteral("or");
}

Qt::ItemFlags QueryGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Show)
        return f | Qt::ItemIsUserCheckable;
    // Table and column name come from the canvas and cannot be edited here.
    if (index.column() == Table || index.column() == ColumnName)
        return f;
    return f | Qt::ItemIsEditable;
}

bool QueryGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || size_t(index.row()) >= m_model.columns.size())
        return false;
    QueryColumn &c = m_model.columns[size_t(index.row())];
    const int col = index.column();
    if (col == Show) {
        if (role != Qt::CheckStateRole)
            return false;
        c.shown = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    } else if (col == Alias) {
        c.alias = value.toString().trimmed();
    } else if (col == Sort) {
        const int v = value.toInt();
        // Only the three SortKind values are accepted; any other index leaves the row unchanged
        // and returns false.
        if (v < 0 || v > 2)
            return false;
        c.sort = SortKind(v);
        // A row that gets a sort while its order is still 0 is placed after the others. For
        // example, with other sorted rows at 1 and 3 it gets 4. Turning the sort off keeps the
        // stored order.
        if (c.sort != SortKind::None && c.sortOrder == 0) {
            // A new sort goes after the sorts already set.
            int last = 0;
            for (const QueryColumn &o : m_model.columns)
                if (&o != &c && o.sort != SortKind::None)
                    last = std::max(last, o.sortOrder);
            c.sortOrder = last + 1;
        }
    } else if (col == SortOrder) {
        bool ok = false;
        const int v = value.toString().trimmed().toInt(&ok);
        // Text that is not an integer, including empty text, is rejected, so the order keeps its
        // old value.
        if (!ok)
            return false;
        c.sortOrder = v;
    } else if (col == Group) {
        const int v = value.toInt();
        if (v < 0 || v >= GroupTexts().size())
            return false;
        c.group = GroupKind(v);
    } else if (col >= Criteria) {
        c.criteria[col - Criteria] = value.toString();
    } else {
        return false;
    }
    // The whole row is refreshed because a Sort edit can also change the SortOrder cell.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    emit changed();
    return true;
}

QWidget *QueryGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const auto *grid = qobject_cast<const QueryGridModel *>(index.model());
    // Only Sort and Group get a combo box; every other cell, and any model that is not a
    // QueryGridModel, uses the default editor.
    if (!grid || (index.column() != QueryGridModel::Sort && index.column() != QueryGridModel::Group))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *box = new QComboBox(parent);
    // The list entries are in enum order, so the combo box's current index equals the SortKind or
    // GroupKind value.
    box->addItems(index.column() == QueryGridModel::Sort ? grid->SortTexts() : QueryGridModel::GroupTexts());
    return box;
}

void QueryGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setCurrentIndex(index.data(Qt::EditRole).toInt());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void QueryGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentIndex(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}
