#include "printing/job_progress.h"

#include <algorithm>

#include <QFile>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

#include "dispatch/record_line.h"
#include "printing/progress_surface.h"
#include "ui/job_failure.h"
#include "ui/maker.h"

int labelJobPages(int stock, const QString& jobPath, int startLabel)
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
        // The job itself ends at the same record; the count is only for the progress.
    }
    if (stock != 0 || labels == 0)
        return labels;
    // A part-used sheet's empty positions count as labels on the first page.
    labels += startLabel - 1;
    return (labels + 3) / 4;
}

void runWithProgress(QWidget* parent, const QString& label, int totalPages, PrintSurface& surface,
                     const std::function<void(PrintSurface&)>& job, int minimumDuration)
{
    QProgressDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("JobProgress"));
    dialog.setWindowTitle(applicationTitle());
    dialog.setLabelText(label);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    // The stock button goes first, with its Escape key: two Escape keys would cancel nothing.
    dialog.setCancelButton(nullptr);
    dialog.setCancelButton(cancel);
    auto* bar = new QProgressBar(&dialog);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    bar->setFormat(QStringLiteral("Page %v of %m"));
    bar->setAccessibleName(label);
    dialog.setBar(bar);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(minimumDuration);
    dialog.setRange(0, std::max(totalPages, 1));
    dialog.setValue(0);

    // Once shown, a modal progress dialog handles the pending events on each new value.
    ProgressSurface progress(surface, [&dialog](int done) {
        dialog.setValue(std::min(done, dialog.maximum()));
        return !dialog.wasCanceled();
    });
    job(progress);
}
