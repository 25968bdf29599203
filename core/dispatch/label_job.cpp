#include "core/dispatch/label_job.h"

#include <QFile>

#include "core/common/flex_grid_model.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/common/number_rules.h"
#include "core/dispatch/record_line.h"
#include "core/history/file_history.h"

QString LabelJobStop::message() const
{
    QString why = reason.trimmed();
    if (why.endsWith(u'.'))
        why.chop(1);
    if (total <= 0)
        return QStringLiteral("Printing stopped at label %1: %2.").arg(label).arg(why);
    return QStringLiteral("Printing stopped at label %1 of %2: %3.").arg(label).arg(total).arg(why);
}

void tellLabelJobStopped(MessageService& messages, const LabelJobStop& stop)
{
    messages.show(stop.message(), applicationTitle(), MessageService::Icon::Exclamation);
}

namespace labeljob
{
namespace
{

constexpr int ColourColumn = 14;

// A consignment of the job and the labels it takes.
struct Consignment {
    DispatchRecord record;
    int labels;
};

int labelsOf(const std::vector<Consignment>& job)
{
    int total = 0;
    for (const Consignment& c : job)
        total += c.labels;
    return total;
}

// Writes the job file whole, created or emptied; then appends every consignment to the
// history, all of them or, when that fails, none. Unbuffered, so a short write (a full
// disk) is seen at once.
void run(const std::vector<Consignment>& consignments, const QString& jobPath,
         HistorySource* history)
{
    const int total = labelsOf(consignments);
    QFile job(jobPath);
    if (!job.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw LabelJobFailure(
            {1, total, QStringLiteral("Cannot open %1: %2").arg(jobPath, job.errorString())});
    int label = 0;
    for (const Consignment& c : consignments) {
        const QByteArray line = recordline::encode(c.record.fields());
        for (int i = 0; i < c.labels; ++i) {
            ++label;
            if (job.write(line) != line.size())
                throw LabelJobFailure(
                    {label, total,
                     QStringLiteral("Cannot write %1: %2").arg(jobPath, job.errorString())});
        }
    }
    job.close();

    if (!history)
        return;
    std::vector<DispatchRecord> records;
    records.reserve(consignments.size());
    for (const Consignment& c : consignments)
        records.push_back(c.record);
    try {
        history->append(records);
    } catch (const JobFailure& failure) {
        // None of this job's consignments was printed; a retry appends them again.
        throw LabelJobFailure({1, total, failure.message()});
    }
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

int countLabels(const QString& jobPath)
{
    QFile file(jobPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    RecordLineReader reader(file);
    int labels = 0;
    try {
        while (!reader.atEnd()) {
            reader.readRecord();
            ++labels;
        }
    } catch (const JobFailure&) {
        // A damaged record ends the count, as it ends the job that prints the file.
    }
    return labels;
}

void runListJob(const FlexGridModel& grid, const QString& jobPath, const QString& historyPath)
{
    FileHistory history(historyPath);
    runListJob(grid, jobPath, history);
}

void runListJob(const FlexGridModel& grid, const QString& jobPath, HistorySource& history)
{
    // An empty list has no consignment to print or record: no blank line in the history.
    if (grid.text(1, 0).isEmpty())
        throw JobFailure(EmptyListMessage);
    std::vector<Consignment> job;
    for (int r = 1; r <= MaxRows; ++r) {
        qint16 n = 0;
        try {
            n = packageCount(grid.text(r, 8));
        } catch (const JobFailure& failure) {
            throw LabelJobFailure(
                {labelsOf(job) + 1, 0,
                 QStringLiteral("the package count of row %1, \"%2\", cannot be used: %3")
                     .arg(r)
                     .arg(grid.text(r, 8), failure.message())});
        }
        job.push_back({readFlexGrid(grid, r), std::max<int>(n, 0)});
        if (grid.text(r + 1, 0).isEmpty())
            break;
    }
    run(job, jobPath, &history);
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
    const auto items = numbers::localeNumber(record.Items, locale);
    if (!items)
        throw JobFailure(QStringLiteral("Type mismatch: \"%1\" is not a number").arg(record.Items));
    qint16 n = 0;
    try {
        n = numbers::toInt16OrFail(*items);
    } catch (const JobFailure& failure) {
        throw LabelJobFailure({1, 0, failure.message()});
    }
    run({{record, std::max<int>(n, 0)}}, jobPath, &history);
}

void runReprintJob(const std::vector<DispatchRecord>& records, const QString& jobPath)
{
    std::vector<Consignment> job;
    for (const DispatchRecord& record : records)
        job.push_back({record, std::max<int>(packageCount(record.Items), 0)});
    run(job, jobPath, nullptr);
}

} // namespace labeljob
