/*
 * Turns chosen search matches back into dispatch records and passes them, in the chosen order, to
 * a reprint label job.
 */
#include "core/history/history_reprint.h"

#include "core/dispatch/label_job.h"

namespace historyreprint
{

DispatchRecord record(const historysearch::Matches& matches, qsizetype match)
{
    DispatchRecord r;
    for (int i = 0; i < DispatchRecord::FieldCount; ++i) {
        QString text = matches.field(match, i);
        // Fields that hold the search's empty-field marker stay empty in the record.
        if (text != QLatin1String(historysearch::EmptyField))
            r.field(i) = std::move(text);
    }
    return r;
}

std::vector<qsizetype> matchesInRows(const historysearch::Matches& matches,
                                     const std::vector<int>& rows)
{
    std::vector<qsizetype> chosen;
    for (const int row : rows) {
        // Rows count from one, and rows outside 1..size are dropped: rows {0, 1, 3} over two
        // matches give only match 0.
        if (row >= 1 && row <= matches.size())
            chosen.push_back(row - 1);
    }
    return chosen;
}

void writeJob(const historysearch::Matches& matches, const std::vector<qsizetype>& chosen,
              const QString& jobPath)
{
    std::vector<DispatchRecord> records;
    records.reserve(chosen.size());
    for (const qsizetype m : chosen)
        records.push_back(record(matches, m));
    labeljob::runReprintJob(records, jobPath);
}

} // namespace historyreprint
