#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QList>

#include "core/dispatch/order_check.h"

// The checked orders behind the import preview, one row each: its tick, line, state and
// reason, then the fields as they would be added. Refused rows cannot be ticked.
class OrderImportModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Tick, State, Reason, FirstField };

    explicit OrderImportModel(QObject* parent = nullptr);

    // New orders, every one that is not refused ticked.
    void setOrders(QList<ordercheck::Order> orders);
    const QList<ordercheck::Order>& orders() const { return m_orders; }
    bool ticked(int row) const { return m_ticked[std::size_t(row)]; }
    int tickedCount() const { return m_tickedCount; }
    int count(ordercheck::State state) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void tickedCountChanged(int count);

private:
    QList<ordercheck::Order> m_orders;
    std::vector<bool> m_ticked;
    int m_tickedCount = 0;
};
