/*
 * Turns dispatch grid rows, one consignment, or earlier consignments into job-file lines, one copy
 * of the encoded record per package. Each job first empties the job file, writes the copies, then
 * closes it. The list and single jobs also append each record to the history, while the reprint
 * job does not. Any open or write failure throws JobFailure.
 */
#include "dispatch/label_job.h"

#include <QFile>

#include "dispatch/record_line.h"
#include "ui/flex_grid_model.h"
#include "ui/job_failure.h"
#include "ui/number_rules.h"

namespace labeljob
{
namespace
{

// This column's background colour number is stored in place of its text.
constexpr int ColourColumn = 14;

// Created or emptied. Unbuffered, so a short write (a full disk) is seen at once.
void openJobFile(QFile& file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw JobFailure(
            QStringLiteral("Cannot open %1: %2").arg(file.fileName(), file.errorString()));
}

void writeCopies(QFile& file, const DispatchRecord& record, int copies)
{
    // A count of zero or less writes no line, yet the list and single jobs still append the record
    // to the history.
    if (copies < 1)
        return;
    const QByteArray line = recordline::encode(record.fields());
    for (int i = 0; i < copies; ++i) {
        if (file.write(line) != line.size())
            throw JobFailure(
                QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
    }
}

} // namespace

DispatchRecord readFlexGrid(const FlexGridModel& grid, int row)
{
    DispatchRecord r;
    for (int col = 0; col < DispatchRecord::FieldCount; ++col) {
        if (col == ColourColumn) {
            const int colour = grid.backColour(row, col);
            // A background that was never set is stored as 0.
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

void runListJob(const FlexGridModel& grid, const QString& jobPath, const QString& historyPath)
{
    QFile job(jobPath);
    openJobFile(job);
    for (int r = 1; r <= MaxRows; ++r) {
        const qint16 n = packageCount(grid.text(r, 8));
        const DispatchRecord record = readFlexGrid(grid, r);
        writeCopies(job, record, n);
        // The history line follows this row's copies, so a row whose copies failed to write never
        // reaches the history.
        recordline::append(historyPath, record);
        // Row 1 is always handled; the loop stops after row r once row r+1 has an empty column 0,
        // and at MaxRows at most.
        if (grid.text(r + 1, 0).isEmpty())
            break;
    }
    job.close();
}

void runSingleLabelJob(const DispatchRecord& record, const QLocale& locale, const QString& jobPath,
                       const QString& historyPath)
{
    QFile job(jobPath);
    openJobFile(job);
    const qint16 n = numbers::localeInt16OrFail(record.Items, locale);
    writeCopies(job, record, n);
    // The job file is closed before the history append, so the history only gains the consignment
    // once every copy is written.
    job.close();
    recordline::append(historyPath, record);
}

void runReprintJob(const std::vector<DispatchRecord>& records, const QString& jobPath)
{
    QFile job(jobPath);
    openJobFile(job);
    for (const DispatchRecord& record : records)
        writeCopies(job, record, packageCount(record.Items));
    job.close();
}

} // namespace labeljob
