#pragma once

#include <vector>

#include <QString>

#include "core/dispatch/dispatch_record.h"
#include "core/history/history_search.h"

// Labels printed again from the history: found consignments back into the label job file.
namespace historyreprint
{

// A found consignment as history.txt holds it: the fields shown as EmptyField are empty.
DispatchRecord record(const historysearch::Matches& matches, qsizetype match);

// The matches shown in the given grid rows (row 1 shows match 0), in the rows' order; rows
// that show no match are passed over.
std::vector<qsizetype> matchesInRows(const historysearch::Matches& matches,
                                     const std::vector<int>& rows);

// Writes the job file for those matches, as the label job does, without touching the
// history. Throws JobFailure as the label job does.
void writeJob(const historysearch::Matches& matches, const std::vector<qsizetype>& chosen,
              const QString& jobPath);

} // namespace historyreprint
