#pragma once

#include <QString>

#include "core/history/history_source.h"

// The history in a record-line file (history.txt, or the shared history's outbox): appended
// line by line, read start to end.
class FileHistory : public HistorySource
{
public:
    explicit FileHistory(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    historysearch::PickLists pickLists() override;
    historysearch::Matches search(const historysearch::Query& query,
                                  const ScanProgress& progress = {}) override;
    dispatchstatistics::Result statistics(QDate from, QDate to, const QLocale& locale,
                                          const dispatchstatistics::Progress& progress) override;
    qint64 progressTotal() override;
    QString error() const override { return {}; }
    // A failed append cuts the file back to what it held (removes one it created), so a retry
    // does not write a consignment twice.
    void append(const std::vector<DispatchRecord>& records) override;

    // Empties the file; false when it could not be.
    bool clear();

private:
    QString m_path;
};
