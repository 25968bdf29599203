#pragma once

#include <memory>

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>

#include "core/history/dispatch_statistics.h"
#include "core/history/history_scanner.h"
#include "core/history/history_search.h"

// A cache beside history.txt (history.idx) of what the history screen and the statistics would
// otherwise build by reading the whole file: the three pick lists, and the statistics' sums by
// day, by day and service, by day and package type and by day and customer. It says which part
// of history.txt it covers (the length, and a checksum of the last 64 KiB of it), and is used
// only while the file still begins with exactly that part; the file beyond it is read as
// before. A label job adds its records to the end of the index; an index that no longer
// agrees with the file is built again by one reading of the file. Deleting it costs time only.
namespace historyindex
{

// The index of the history file at historyPath.
QString indexPath(const QString& historyPath);

class Snapshot;

// What an index and the part of the file beyond it answer, exactly as a reading of the whole
// file would.
class Index
{
public:
    Index(std::shared_ptr<const Snapshot> base, std::shared_ptr<const Snapshot> beyond,
          qint64 recordsBeyond = 0);

    historysearch::PickLists pickLists() const;
    dispatchstatistics::Result statistics(QDate from, QDate to) const;
    // Records read from the file beyond what the saved index and its job tails cover.
    qint64 recordsBeyond() const { return m_recordsBeyond; }

private:
    std::shared_ptr<const Snapshot> m_base;
    std::shared_ptr<const Snapshot> m_beyond;
    qint64 m_recordsBeyond = 0;
};

struct Opened {
    std::shared_ptr<const Index> index; // null when cancelled or unreadable
    bool cancelled = false;
    bool rebuilt = false; // the whole file was read
    QString error;        // reading the file failed
};

// The index of the file as it is now: the saved one and the file beyond it when it agrees with
// the file (and, forStatistics, was read with the locale), otherwise one made by reading the
// whole file, with the progress, and saved in the background. A file that is missing is an
// empty history.
Opened open(const QString& historyPath, const QLocale& locale, bool forStatistics,
            const ScanProgress& progress = {});

// Adds the bytes a job appended to history.txt, from `from` to `to`, to the end of its index,
// when the index covers the file up to `from`; otherwise leaves it to be read beyond or built
// again. Never fails a job: the index is only a cache.
void noteAppend(const QString& historyPath, qint64 from, qint64 to, QByteArrayView lines);

// Waits until the indexes being saved in the background are saved.
void waitForSaves();

// The bytes of the index of the history file, made by one reading of it as open() makes and
// saves one; for the benchmarks. Empty when the file cannot be opened.
QByteArray build(const QString& historyPath, const QLocale& locale);

} // namespace historyindex
