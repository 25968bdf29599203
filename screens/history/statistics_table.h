#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QLocale>

#include "core/history/dispatch_statistics.h"

// One of the statistics' tables: a name and its sums to a row, each cell made as the view asks
// for it. It sorts by the number or name itself, stably, as the user clicks the headings; until
// then its rows stand in the order they were counted in.
class StatisticsTable : public QAbstractTableModel
{
public:
    // The number (or name) the table sorts by and the CSV holds, beside what the cell shows.
    static constexpr int ValueRole = Qt::UserRole;

    StatisticsTable(const QString& firstHeading, const QLocale& locale, QObject* parent);

    void setRows(std::vector<dispatchstatistics::Named> rows);
    // In the order counted, however the user sorted them.
    const std::vector<dispatchstatistics::Named>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A column below 0 leaves the rows as they stand.
    void sort(int column, Qt::SortOrder order) override;

private:
    QVariant value(const dispatchstatistics::Named& row, int column) const;

    QString m_headings[4];
    QLocale m_locale;
    std::vector<dispatchstatistics::Named> m_rows; // as counted
    std::vector<int> m_order;                      // the rows as shown
};
