/*
 * Presents a SearchList to Qt views as a flat list, turning a row into a string only when data()
 * asks for it. Each change runs between the matching begin and end notification, so attached views
 * stay in step with the list.
 */
#include "core/customers/search_list_model.h"

#include <utility>

void SearchListModel::setList(SearchList list)
{
    beginResetModel();
    m_list = std::move(list);
    endResetModel();
}

void SearchListModel::insertSorted(const QString& text)
{
    const int row = int(m_list.sortedPosition(text));
    beginInsertRows({}, row, row);
    m_list.insert(row, text);
    endInsertRows();
}

void SearchListModel::removeOne(const QString& text)
{
    // Letter case counts here, so only that exact spelling is removed, and a text that is absent
    // changes nothing.
    const int row = int(m_list.indexOf(text));
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_list.removeAt(row);
    endRemoveRows();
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
