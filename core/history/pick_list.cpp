/*
 * Presents a PickValues list as a one-column model. setValues swaps it in during a model reset,
 * and data decodes an entry only when a view asks for it. match answers an exact, case-sensitive,
 * one-hit lookup from the first row with PickValues::indexOf and passes every other request to the
 * base class.
 */
#include "core/history/pick_list.h"

PickList::PickList(QObject* parent) : QAbstractListModel(parent) {}

void PickList::setValues(PickValues values)
{
    beginResetModel();
    m_values = std::move(values);
    endResetModel();
}

int PickList::rowCount(const QModelIndex& parent) const
{
    // A flat list: any valid parent has no rows.
    return parent.isValid() ? 0 : int(m_values.size());
}

QVariant PickList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_values.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return m_values.value(index.row());
}

// A combo box looks its typed text up this way; going through every entry would take a
// noticeable moment on a long history.
QModelIndexList PickList::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                Qt::MatchFlags flags) const
{
    // Only this exact request (fixed string, case-sensitive, one hit, from row 0, a QString value)
    // is the binary search's to answer.
    const bool exactText = (role == Qt::DisplayRole || role == Qt::EditRole) &&
                           (flags & Qt::MatchTypeMask) == Qt::MatchFixedString &&
                           (flags & Qt::MatchCaseSensitive) && hits == 1 && start.row() == 0 &&
                           value.metaType().id() == QMetaType::QString;
    if (!exactText)
        return QAbstractListModel::match(start, role, value, hits, flags);
    // indexOf gives -1 when the text is absent or has a character outside Windows-1252; otherwise
    // there is exactly one index.
    const qsizetype row = m_values.indexOf(value.toString());
    return row < 0 ? QModelIndexList{} : QModelIndexList{index(int(row))};
}
