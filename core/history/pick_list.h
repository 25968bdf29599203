#pragma once

#include <QAbstractListModel>

#include "core/history/pick_values.h"

// A pick list as a model for a combo box: the entries are turned into text only as a view
// asks for them, and looking one up by its exact text is a binary search.
class PickList : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit PickList(QObject* parent = nullptr);

    const PickValues& values() const { return m_values; }
    void setValues(PickValues values);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

private:
    PickValues m_values;
};
