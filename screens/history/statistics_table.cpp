/*
 * Serves a list of named sums as a four-column table and sorts it without moving the rows
 * themselves. m_rows keeps the counted order, and m_order maps each shown row to its index in
 * m_rows. data() formats cells for display through the locale and gives the raw name or number
 * under ValueRole, which sort() compares too. setRows brings back the counted order.
 */
#include "screens/history/statistics_table.h"

#include <algorithm>
#include <numeric>

using namespace dispatchstatistics;

namespace
{

// As a standard item model compares its sort role: numbers as numbers, names by their
// characters, letter case and all.
bool lessThan(const QVariant& left, const QVariant& right)
{
    // The left value's type decides how both values are compared; value() reads the same field of
    // every row for one column, so both share that type.
    switch (left.typeId()) {
    case QMetaType::LongLong:
        return left.toLongLong() < right.toLongLong();
    case QMetaType::Double:
        return left.toDouble() < right.toDouble();
    default:
        return left.toString().compare(right.toString()) < 0;
    }
}

} // namespace

StatisticsTable::StatisticsTable(const QString& firstHeading, const QLocale& locale,
                                 QObject* parent)
    : QAbstractTableModel(parent), m_headings{firstHeading, QStringLiteral("Consignments"),
                                              QStringLiteral("Packages"),
                                              QStringLiteral("Weight (kg)")},
      m_locale(locale)
{
}

void StatisticsTable::setRows(std::vector<Named> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_order.resize(m_rows.size());
    // Identity order: shown row i is counted row i, e.g. {0,1,2} for three rows, so an earlier
    // sort is forgotten.
    std::iota(m_order.begin(), m_order.end(), 0);
    endResetModel();
}

int StatisticsTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StatisticsTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant StatisticsTable::value(const Named& row, int column) const
{
    switch (column) {
    case 0:
        return row.name;
    case 1:
        return row.sums.consignments;
    case 2:
        return row.sums.packages;
    default:
        return row.sums.weight;
    }
}

QVariant StatisticsTable::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Goes through m_order to the counted row, so a sorted view still shows each row's own sums.
    const Named& row = m_rows[std::size_t(m_order[std::size_t(index.row())])];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return row.name;
        case 1:
            return m_locale.toString(row.sums.consignments);
        case 2:
            return m_locale.toString(row.sums.packages);
        default:
            return m_locale.toString(row.sums.weight, 'f', 2);
        }
    case Qt::TextAlignmentRole:
        if (index.column() == 0)
            return {};
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case ValueRole:
        return value(row, index.column());
    default:
        return {};
    }
}

QVariant StatisticsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return m_headings[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void StatisticsTable::sort(int column, Qt::SortOrder order)
{
    // An empty table or an unknown column emits no layout signals at all.
    if (column < 0 || column >= 4 || m_rows.empty())
        return;
    // Persistent indexes, such as the selection and the current cell, must be moved between this
    // signal and layoutChanged, because their rows change place.
    emit layoutAboutToBeChanged({}, VerticalSortHint);
    // The shown order before sorting, needed to find where each persistent index's row has gone.
    const std::vector<int> before = m_order;
    // From the order shown: rows alike in this column keep the order the last sort gave them.
    std::vector<QVariant> values(m_rows.size());
    // Each counted row's value is made once here, not again for every comparison.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        values[i] = value(m_rows[i], column);
    // Descending swaps the arguments rather than negating the result, so equal values are "not
    // less" both ways and keep their earlier order.
    std::stable_sort(m_order.begin(), m_order.end(), [&values, order](int a, int b) {
        return order == Qt::AscendingOrder
                   ? lessThan(values[std::size_t(a)], values[std::size_t(b)])
                   : lessThan(values[std::size_t(b)], values[std::size_t(a)]);
    });
    // The inverse of m_order: shownAt[counted row] is its new shown row, e.g. m_order {2,0,1}
    // gives shownAt {1,2,0}.
    std::vector<int> shownAt(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        shownAt[std::size_t(m_order[i])] = int(i);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to << this->index(shownAt[std::size_t(before[std::size_t(index.row())])], index.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, VerticalSortHint);
}
