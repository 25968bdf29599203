/*
 * Reads, searches, takes statistics from and appends to a record-line history file, settling any
 * append that was killed part-way before each use except clear. The settle step works with the
 * note that append writes beside the file. The note holds the sizes before and after the write, so
 * a later call can tell a part-written job and cut it away. Pick lists and statistics come through
 * the history index, searches through historysearch, and a successful append hands its lines to
 * the index.
 */
#include "core/history/file_history.h"

#include <QFile>
#include <QFileInfo>

#include "core/common/job_failure.h"
#include "core/dispatch/record_line.h"
#include "core/history/history_index.h"

void FileHistory::settle()
{
    QFile note(appendNotePath(m_path));
    if (!note.exists())
        return;
    // An empty or unreadable note was left before the write began: nothing to undo.
    if (note.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> sizes = note.readAll().simplified().split(' ');
        note.close();
        bool fromRead = false, toRead = false;
        const qint64 from = sizes.value(0).toLongLong(&fromRead);
        const qint64 to = sizes.value(1).toLongLong(&toRead);
        const qint64 size = QFileInfo(m_path).size();
        // The file is cut back only when its size lies strictly between the two sizes: with a note
        // of "1000 1500" and a file of 1200 bytes it goes back to 1000, while 1000 (nothing
        // written) or 1500 (all written) leave it whole. A note whose numbers do not read is
        // simply removed.
        if (fromRead && toRead && size > from && size < to && !QFile::resize(m_path, from))
            return; // the note stays until the part can be cut away
    }
    note.remove();
}

historysearch::PickLists FileHistory::pickLists(const ScanProgress& progress)
{
    settle();
    const auto opened = historyindex::open(m_path, m_locale, false, progress);
    return opened.index ? opened.index->pickLists() : historysearch::PickLists{};
}

historysearch::Matches FileHistory::search(const historysearch::Query& query,
                                           const ScanProgress& progress)
{
    settle();
    return historysearch::search(m_path, query, progress);
}

dispatchstatistics::Result FileHistory::statistics(QDate from, QDate to, const QLocale& locale,
                                                   const dispatchstatistics::Progress& progress)
{
    settle();
    const auto opened = historyindex::open(m_path, locale, true, progress);
    if (opened.index)
        return opened.index->statistics(from, to);
    // Without an index, the result still carries the period asked for, along with why there is
    // none (cancelled or the error).
    dispatchstatistics::Result result;
    result.from = from;
    result.to = to;
    result.cancelled = opened.cancelled;
    result.error = opened.error;
    return result;
}

qint64 FileHistory::progressTotal()
{
    settle();
    return QFileInfo(m_path).size();
}

void FileHistory::append(const std::vector<DispatchRecord>& records)
{
    settle();
    const bool existed = QFile::exists(m_path);
    const QString notePath = appendNotePath(m_path);
    qint64 appendedFrom = -1;
    QByteArray appended;
    try {
        recordline::append(m_path, records, [&](qint64 from, qint64 to, const QByteArray& lines) {
            appendedFrom = from;
            appended = lines;
            QFile note(notePath);
            // The note must be on disk before the records are: a write failure here throws, and
            // the catch below removes the note.
            const QByteArray sizes = QByteArray::number(from) + ' ' + QByteArray::number(to) + '\n';
            if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                note.write(sizes) != sizes.size() || !note.flush())
                throw JobFailure(
                    QStringLiteral("Cannot write %1: %2").arg(notePath, note.errorString()));
        });
    } catch (const JobFailure&) {
        // The file is as it was (the append cuts its own part away); one it made is removed.
        QFile::remove(notePath);
        if (!existed)
            QFile::remove(m_path);
        throw;
    }
    QFile::remove(notePath);
    // The index takes the job's lines.
    if (appendedFrom >= 0)
        historyindex::noteAppend(m_path, appendedFrom, appendedFrom + appended.size(), appended);
}

bool FileHistory::clear()
{
    // A missing file counts as already empty.
    return !QFile::exists(m_path) || QFile::resize(m_path, 0);
}
