/*
 * Serves row numbers as text made from the row index, so only the count is stored.
 */
#include "core/common/number_list_model.h"

#include <algorithm>

void NumberListModel::setCount(int count)
{
    beginResetModel();
    // A negative count is held as zero rows, so rowCount never reports fewer than zero.
    m_count = std::max(count, 0);
    endResetModel();
}

int NumberListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant NumberListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return QString::number(index.row() + 1);
}
