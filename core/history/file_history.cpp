#include "core/history/file_history.h"

#include <QFile>
#include <QFileInfo>

#include "core/common/job_failure.h"
#include "core/dispatch/record_line.h"

historysearch::PickLists FileHistory::pickLists()
{
    return historysearch::readPickLists(m_path);
}

historysearch::Matches FileHistory::search(const historysearch::Query& query,
                                           const ScanProgress& progress)
{
    return historysearch::search(m_path, query, progress);
}

dispatchstatistics::Result FileHistory::statistics(QDate from, QDate to, const QLocale& locale,
                                                   const dispatchstatistics::Progress& progress)
{
    return dispatchstatistics::gather(m_path, from, to, locale, progress);
}

qint64 FileHistory::progressTotal()
{
    return QFileInfo(m_path).size();
}

void FileHistory::append(const std::vector<DispatchRecord>& records)
{
    const QFileInfo before(m_path);
    const bool existed = before.exists();
    const qint64 oldSize = before.size();
    try {
        for (const DispatchRecord& record : records)
            recordline::append(m_path, record);
    } catch (const JobFailure&) {
        if (existed)
            QFile::resize(m_path, oldSize);
        else
            QFile::remove(m_path);
        throw;
    }
}

bool FileHistory::clear()
{
    return !QFile::exists(m_path) || QFile::resize(m_path, 0);
}
