#pragma once

#include <vector>

#include <QLocale>
#include <QString>

#include "core/common/job_failure.h"
#include "core/dispatch/dispatch_record.h"
#include "core/printing/label_job_stop.h"

class FlexGridModel;
class HistorySource;

// A label job that stopped part-way; the user is to be told.
class LabelJobFailure : public JobFailure
{
public:
    explicit LabelJobFailure(LabelJobStop stop) : JobFailure(stop.reason), m_stop(std::move(stop))
    {
    }
    const LabelJobStop& stop() const { return m_stop; }

private:
    LabelJobStop m_stop;
};

// The label jobs: the dispatch list (or one consignment) becomes printlabels.txt, one line
// per package, written whole or failing with LabelJobFailure. The job's consignments go to the
// history (history.txt, or the shared history) only once their labels are out: printed or
// saved as a PDF. The job file is closed on every way out so the next job can rewrite it.
namespace labeljob
{

constexpr int MaxRows = 10000;

// Grid row r as a record: columns 0..13 and 15..16 as text, the colour number of column
// 14's background as Colour ("0" when it was never set).
DispatchRecord readFlexGrid(const FlexGridModel& grid, int row);

// The package count of a row: the number at the start of its Items text, whatever the
// locale, rounded to 16 bits halves to even.
qint16 packageCount(const QString& items);

// A job's consignments in the order of its job file, with the labels each takes.
struct Consignment {
    DispatchRecord record;
    int labels = 0;
};
class Job
{
public:
    std::vector<Consignment> consignments;

    int labels() const;
    // How many consignments from the first on had all their labels among the job's first
    // `labelsOut` labels.
    int wholeWithin(int labelsOut) const;
    // The records of the first n consignments.
    std::vector<DispatchRecord> records(int n) const;
};

// Every row from 1 on, stopping after the row whose next row has an empty column 0, written
// to the job file. A list whose first row is empty writes nothing and fails with
// EmptyListMessage.
inline const QString EmptyListMessage = QStringLiteral("The dispatch list is empty.");
Job writeListJob(const FlexGridModel& grid, const QString& jobPath);

// One consignment, whose Items is read by the locale's number rules, written to the job file.
// Items that is not a number (no consignment shown) ends the job with a plain JobFailure, as
// there is nothing to print.
Job writeSingleLabelJob(const DispatchRecord& record, const QLocale& locale,
                        const QString& jobPath);

// Appends the consignments of a job whose labels have gone out to the history: all of them,
// or none and a JobFailure.
void appendToHistory(HistorySource& history, const std::vector<DispatchRecord>& records);

// A job written and every one of its labels taken as out at once: the job file, then the
// history. For work that prints nothing itself; a job that fails leaves the history as it was.
void runListJob(const FlexGridModel& grid, const QString& jobPath, const QString& historyPath);
void runListJob(const FlexGridModel& grid, const QString& jobPath, HistorySource& history);
void runSingleLabelJob(const DispatchRecord& record, const QLocale& locale, const QString& jobPath,
                       const QString& historyPath);
void runSingleLabelJob(const DispatchRecord& record, const QLocale& locale, const QString& jobPath,
                       HistorySource& history);

// Consignments printed before, again: one line per package, counted as in the list job.
// Nothing goes to the history, as no new consignment is sent.
void runReprintJob(const std::vector<DispatchRecord>& records, const QString& jobPath);

} // namespace labeljob
