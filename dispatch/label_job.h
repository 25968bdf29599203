#pragma once

#include <vector>

#include <QLocale>
#include <QString>

#include "dispatch/dispatch_record.h"

class FlexGridModel;

// The label jobs: the dispatch list (or one consignment) becomes printlabels.txt, one line
// per package, and each consignment is appended to history.txt. A failure throws
// JobFailure; lines already appended to the history stay, and the job file is closed on
// every way out so the next job can rewrite it.
namespace labeljob
{

constexpr int MaxRows = 10000;

// Grid row r as a record: columns 0..13 and 15..16 as text, the colour number of column
// 14's background as Colour ("0" when it was never set).
DispatchRecord readFlexGrid(const FlexGridModel& grid, int row);

// The package count of a row: the number at the start of its Items text, whatever the
// locale, rounded to 16 bits halves to even.
qint16 packageCount(const QString& items);

// Every row from 1 on, stopping after the row whose next row has an empty column 0.
void runListJob(const FlexGridModel& grid, const QString& jobPath, const QString& historyPath);

// One consignment, whose Items is read by the locale's number rules.
void runSingleLabelJob(const DispatchRecord& record, const QLocale& locale, const QString& jobPath,
                       const QString& historyPath);

// Consignments printed before, again: one line per package, counted as in the list job.
// Nothing goes to the history, as no new consignment is sent.
void runReprintJob(const std::vector<DispatchRecord>& records, const QString& jobPath);

} // namespace labeljob
