/*
 * Presents a list of checked orders as a table for an import preview. Column 0 holds the order's
 * line and a check box, column 1 its coloured state, column 2 its reason, then one column for each
 * entry of Shown. setOrders replaces everything in one model reset and ticks each order that is
 * not refused. setData then flips single ticks and keeps m_tickedCount in step with m_ticked,
 * announcing it through tickedCountChanged. flags offers the check box only on rows that are not
 * refused, and setData refuses whatever flags does not allow.
 */
#include "core/dispatch/order_import_model.h"

#include <algorithm>

#include <QColor>

namespace
{

// The record fields shown after the reason: all but No and Colour.
constexpr int Shown[] = {recordfield::DeliverTo, recordfield::Address1, recordfield::Address2,
                         recordfield::Town,      recordfield::County,   recordfield::PostCode,
                         recordfield::Att,       recordfield::Items,    recordfield::Kgs,
                         recordfield::Pack,      recordfield::ConsigNo, recordfield::Serv,
                         recordfield::Date,      recordfield::COD,      recordfield::InvNo};
// Headings must stay the same length and order as Shown, because headerData indexes Headings by
// the same offset that data uses for Shown.
constexpr int ShownCount = int(std::size(Shown));

const char* const Headings[] = {"Deliver to:", "Address1", "Address2", "Town", "County",
                                "P.Code",      "Att",      "Items",    "Kgs",  "Pack",
                                "Consig.No.",  "Serv",     "Date",     "COD",  "Inv No"};

} // namespace

OrderImportModel::OrderImportModel(QObject* parent) : QAbstractTableModel(parent) {}

void OrderImportModel::setOrders(QList<ordercheck::Order> orders)
{
    beginResetModel();
    m_orders = std::move(orders);
    // assign gives m_ticked exactly one entry per row, all cleared; ticked(row) and setData index
    // it by row without a bounds check.
    m_ticked.assign(std::size_t(m_orders.size()), false);
    m_tickedCount = 0;
    for (qsizetype r = 0; r < m_orders.size(); ++r) {
        if (m_orders[r].state != ordercheck::State::Refused) {
            m_ticked[std::size_t(r)] = true;
            ++m_tickedCount;
        }
    }
    endResetModel();
    // Emitted once for the whole batch, after the reset, even when the count is unchanged.
    emit tickedCountChanged(m_tickedCount);
}

int OrderImportModel::count(ordercheck::State state) const
{
    return int(std::count_if(m_orders.begin(), m_orders.end(),
                             [state](const ordercheck::Order& o) { return o.state == state; }));
}

int OrderImportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_orders.size());
}

int OrderImportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FirstField + ShownCount;
}

QVariant OrderImportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_orders.size())
        return {};
    const ordercheck::Order& order = m_orders[index.row()];
    const int column = index.column();
    if (column == Tick) {
        if (role == Qt::DisplayRole)
            return order.line;
        if (role == Qt::CheckStateRole)
            return m_ticked[std::size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // Only the State column gets a colour; other columns fall through to the display and tooltip
    // checks below.
    if (role == Qt::BackgroundRole && column == State) {
        switch (order.state) {
        case ordercheck::State::Ready:
            return QColor(0xC8, 0xF0, 0xC8);
        case ordercheck::State::Warning:
            return QColor(0xFF, 0xF0, 0xA0);
        case ordercheck::State::Refused:
            return QColor(0xFF, 0xB4, 0xB4);
        }
    }
    // The tooltip repeats the display text, so a clipped reason or address can still be read in
    // full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (column == State)
        return ordercheck::stateName(order.state);
    if (column == Reason)
        return order.reason;
    // Tick, State and Reason were handled above, so the offset here is at least 0. For example,
    // column 3 maps to Shown[0], DeliverTo, and column 17 maps to Shown[14], InvNo.
    if (column - FirstField < ShownCount)
        return order.record.field(Shown[column - FirstField]);
    return {};
}

bool OrderImportModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Asking flags here means a refused row cannot be ticked through setData, even by code that
    // bypasses the view.
    if (!index.isValid() || index.column() != Tick || role != Qt::CheckStateRole ||
        !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    const bool tick = value.toInt() == Qt::Checked;
    auto slot = m_ticked.begin() + index.row();
    // Setting a tick to the value it already has returns true without signals, so m_tickedCount is
    // never counted twice.
    if (*slot == tick)
        return true;
    *slot = tick;
    m_tickedCount += tick ? 1 : -1;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit tickedCountChanged(m_tickedCount);
    return true;
}

Qt::ItemFlags OrderImportModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Tick &&
        m_orders[index.row()].state != ordercheck::State::Refused)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant OrderImportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == Tick)
        return QStringLiteral("Line");
    if (section == State)
        return QStringLiteral("State");
    if (section == Reason)
        return QStringLiteral("Reason");
    // Same offset as in data, so each heading sits above its own field.
    if (section - FirstField < ShownCount)
        return QString::fromLatin1(Headings[section - FirstField]);
    return {};
}
