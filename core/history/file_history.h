#pragma once

#include <QLocale>
#include <QString>

#include "core/history/history_source.h"

// The history in a record-line file (history.txt, or the shared history's outbox): appended
// line by line. Its pick lists and statistics come from the index beside it (historyindex),
// its searches from reading it start to end.
class FileHistory : public HistorySource
{
public:
    // The locale is the one the statistics read dates and numbers with: the index is kept in it.
    explicit FileHistory(QString path, QLocale locale = QLocale())
        : m_path(std::move(path)), m_locale(std::move(locale))
    {
    }

    const QString& path() const { return m_path; }

    historysearch::PickLists pickLists(const ScanProgress& progress = {}) override;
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
    QLocale m_locale;
};
