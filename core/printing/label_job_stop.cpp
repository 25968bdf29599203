/*
 * Turns a stopped label job into the user's message, and counts a job file's whole records so that
 * the message can give the job's total.
 */
#include "core/printing/label_job_stop.h"

#include <QFile>

#include "core/common/job_failure.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/dispatch/record_line.h"

QString LabelJobStop::message() const
{
    QString why = reason.trimmed();
    // The message adds its own full stop, so a reason ending in one loses it: "Out of paper."
    // becomes "...: Out of paper.".
    if (why.endsWith(u'.'))
        why.chop(1);
    // A total of 0 leaves "of N" out.
    if (total <= 0)
        return QStringLiteral("Printing stopped at label %1: %2.").arg(label).arg(why);
    return QStringLiteral("Printing stopped at label %1 of %2: %3.").arg(label).arg(total).arg(why);
}

void tellLabelJobStopped(MessageService& messages, const LabelJobStop& stop)
{
    messages.show(stop.message(), applicationTitle(), MessageService::Icon::Exclamation);
}

int countLabels(const QString& jobPath)
{
    QFile file(jobPath);
    // A file that cannot be opened counts 0 labels, which message() then shows without a total.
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
