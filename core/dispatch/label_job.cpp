/*
 * Turns the dispatch grid, a single record or a reprint list into a Job of consignments with label
 * counts, then writes it through writeJob as one encoded record line per label. The run functions
 * then append every record of the job to the history, and only after the job file is written.
 * Failures part-way are raised as LabelJobFailure with the label they stopped at, so callers can
 * tell how far a job got. A caller that prints labels itself can use Job::wholeWithin and records
 * to record only the consignments whose labels all went out.
 */
#include "core/dispatch/label_job.h"

#include <algorithm>

#include <QFile>

#include "core/common/flex_grid_model.h"
#include "core/common/number_rules.h"
#include "core/dispatch/record_line.h"
#include "core/history/file_history.h"

namespace labeljob
{
namespace
{

// Colour is kept as the cell's background colour, not as text, so this column is read apart from
// the others.
constexpr int ColourColumn = 14;

// Writes the job file whole, created or emptied. Unbuffered, so a short write (a full disk)
// is seen at once.
void writeJob(const Job& job, const QString& jobPath)
{
    // The total is taken first so that a failure to open still reports label 1 out of the job's
    // full total.
    const int total = job.labels();
    QFile file(jobPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw LabelJobFailure(
            {1, total, QStringLiteral("Cannot open %1: %2").arg(jobPath, file.errorString())});
    int label = 0;
    for (const Consignment& c : job.consignments) {
        const QByteArray line = recordline::encode(c.record.fields());
        for (int i = 0; i < c.labels; ++i) {
            // Labels are numbered from 1 across the whole job: after a 3-label consignment, a
            // failed write of the next consignment's second package reports label 5.
            ++label;
            if (file.write(line) != line.size())
                throw LabelJobFailure(
                    {label, total,
                     QStringLiteral("Cannot write %1: %2").arg(jobPath, file.errorString())});
        }
    }
    file.close();
}

} // namespace

DispatchRecord readFlexGrid(const FlexGridModel& grid, int row)
{
    DispatchRecord r;
    for (int col = 0; col < DispatchRecord::FieldCount; ++col) {
        if (col == ColourColumn) {
            const int colour = grid.backColour(row, col);
            r.field(col) = QString::number(colour == FlexGridModel::Unset ? 0 : colour);
        } else {
            r.field(col) = grid.text(row, col);
        }
    }
    return r;
}

qint16 packageCount(const QString& items)
{
    return numbers::toInt16OrFail(numbers::leadingNumber(items));
}

int Job::labels() const
{
    int total = 0;
    for (const Consignment& c : consignments)
        total += c.labels;
    return total;
}

int Job::wholeWithin(int labelsOut) const
{
    int n = 0;
    for (const Consignment& c : consignments) {
        // Subtracts each consignment's labels in turn. With consignments of 2, 3 and 1 labels and
        // 4 labels out, 4-2=2 counts the first, then 2-3<0 stops, giving 1. A 0-label consignment
        // after a whole one is counted.
        labelsOut -= c.labels;
        if (labelsOut < 0)
            break;
        ++n;
    }
    return n;
}

std::vector<DispatchRecord> Job::records(int n) const
{
    std::vector<DispatchRecord> out;
    // A negative n gives no records, and an n past the end gives all of them.
    n = std::clamp<int>(n, 0, int(consignments.size()));
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.push_back(consignments[i].record);
    return out;
}

Job writeListJob(const FlexGridModel& grid, const QString& jobPath)
{
    // An empty list has no consignment to print or record.
    if (grid.text(1, 0).isEmpty())
        throw JobFailure(EmptyListMessage);
    Job job;
    // Reading stops at MaxRows even when the grid goes on, and otherwise after the last row whose
    // next row has an empty column 0.
    for (int r = 1; r <= MaxRows; ++r) {
        qint16 n = 0;
        try {
            // Column 8 holds Items.
            n = packageCount(grid.text(r, 8));
        } catch (const JobFailure& failure) {
            // The job file has not been opened yet, so it is untouched. The stop is placed at the
            // label this row's first package would have taken, with total 0 because the job was
            // never complete.
            throw LabelJobFailure(
                {job.labels() + 1, 0,
                 QStringLiteral("the package count of row %1, \"%2\", cannot be used: %3")
                     .arg(r)
                     .arg(grid.text(r, 8), failure.message())});
        }
        // A negative count gives no labels, but the consignment is still kept and reaches the
        // history with the rest.
        job.consignments.push_back({readFlexGrid(grid, r), std::max<int>(n, 0)});
        if (grid.text(r + 1, 0).isEmpty())
            break;
    }
    writeJob(job, jobPath);
    return job;
}

Job writeSingleLabelJob(const DispatchRecord& record, const QLocale& locale, const QString& jobPath)
{
    // Here Items is read by the locale's number rules, not by packageCount's leading-number rule.
    const auto items = numbers::localeNumber(record.Items, locale);
    if (!items)
        throw JobFailure(QStringLiteral("Type mismatch: \"%1\" is not a number").arg(record.Items));
    qint16 n = 0;
    try {
        n = numbers::toInt16OrFail(*items);
    } catch (const JobFailure& failure) {
        // An out-of-range count stops at label 1, before the job file is opened.
        throw LabelJobFailure({1, 0, failure.message()});
    }
    Job job;
    job.consignments.push_back({record, std::max<int>(n, 0)});
    writeJob(job, jobPath);
    return job;
}

void appendToHistory(HistorySource& history, const std::vector<DispatchRecord>& records)
{
    // An empty list makes no call on the history at all.
    if (!records.empty())
        history.append(records);
}

namespace
{

void appendWhole(const Job& job, HistorySource& history)
{
    try {
        // All consignments are recorded, including those with no labels.
        appendToHistory(history, job.records(int(job.consignments.size())));
    } catch (const JobFailure& failure) {
        // None of this job's consignments is recorded; a retry appends them again.
        throw LabelJobFailure({1, job.labels(), failure.message()});
    }
}

} // namespace

void runListJob(const FlexGridModel& grid, const QString& jobPath, const QString& historyPath)
{
    FileHistory history(historyPath);
    runListJob(grid, jobPath, history);
}

void runListJob(const FlexGridModel& grid, const QString& jobPath, HistorySource& history)
{
    // writeListJob returns only after the job file is fully written, so appendWhole never sees a
    // half-written job.
    appendWhole(writeListJob(grid, jobPath), history);
}

void runSingleLabelJob(const DispatchRecord& record, const QLocale& locale, const QString& jobPath,
                       const QString& historyPath)
{
    FileHistory history(historyPath);
    runSingleLabelJob(record, locale, jobPath, history);
}

void runSingleLabelJob(const DispatchRecord& record, const QLocale& locale, const QString& jobPath,
                       HistorySource& history)
{
    appendWhole(writeSingleLabelJob(record, locale, jobPath), history);
}

void runReprintJob(const std::vector<DispatchRecord>& records, const QString& jobPath)
{
    Job job;
    for (const DispatchRecord& record : records)
        job.consignments.push_back({record, std::max<int>(packageCount(record.Items), 0)});
    writeJob(job, jobPath);
}

} // namespace labeljob
