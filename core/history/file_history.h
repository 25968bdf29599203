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
    // The job's records go in one write. A failed append cuts the file back to what it held
    // (removes one it created), so a retry does not write a consignment twice. While the write
    // runs, a note beside the file (appendNotePath) holds the sizes before and after it: a
    // program killed part-way leaves the note, and the next use of the file cuts the part
    // written away, so a job is in the history whole or not at all.
    void append(const std::vector<DispatchRecord>& records) override;

    // Where the note of an append under way is kept.
    static QString appendNotePath(const QString& path)
    {
        return path + QStringLiteral(".appending");
    }

    // Empties the file; false when it could not be.
    bool clear();

private:
    // Finishes what a killed append left: the file keeps the job only if it is there whole.
    void settle();

    QString m_path;
};
