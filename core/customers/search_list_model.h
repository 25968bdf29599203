#pragma once

#include <QAbstractListModel>

#include "core/customers/search_list.h"

// A search list behind a combo box: each entry is made into a string only when asked for.
class SearchListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setList(SearchList list);
    // One entry more, in its sorted place; one entry of that text fewer (when there is one).
    void insertSorted(const QString& text);
    void removeOne(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    SearchList m_list;
};
