#pragma once

#include <QAbstractListModel>

// The numbers 1 to count, as texts, each made only when asked for: a list of 100,000
// customer numbers costs nothing until it is dropped down.
class NumberListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setCount(int count);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int m_count = 0;
};
