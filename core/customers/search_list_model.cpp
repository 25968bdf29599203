#include "core/customers/search_list_model.h"

#include <utility>

void SearchListModel::setList(SearchList list)
{
    beginResetModel();
    m_list = std::move(list);
    endResetModel();
}

int SearchListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_list.size());
}

QVariant SearchListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_list.at(index.row()).toString();
}
