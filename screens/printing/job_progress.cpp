/*
 * Runs print jobs under a progress dialog and counts the jobs running, so other code can ask
 * whether one is under way. runWithProgress wraps the caller's surface in a ProgressSurface whose
 * callback moves the bar and reports a cancel. printWithProgress takes the printer's surface, runs
 * the job the same way and tells the user when it was cancelled.
 */
#include "screens/printing/job_progress.h"

#include <algorithm>

#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>

#include "core/common/job_failure.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/printing/printer_facility.h"
#include "core/printing/progress_surface.h"
#include "screens/common/screens.h"

namespace
{
// A count, not a flag: a job started while another's dialog handles events keeps jobInProgress
// true until both have finished.
int runningJobs = 0;
} // namespace

bool jobInProgress()
{
    return runningJobs > 0;
}

bool runWithProgress(QWidget* parent, const QString& label, int totalPages, PrintSurface& surface,
                     const std::function<void(PrintSurface&)>& job, int minimumDuration)
{
    ++runningJobs;
    // Counts down on every way out, including an exception thrown by the job.
    const auto done = qScopeGuard([] { --runningJobs; });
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
    // At least 1, so a total of zero pages still gives a range of 0 to 1 rather than an empty one.
    dialog.setRange(0, std::max(totalPages, 1));
    dialog.setValue(0);

    // Once shown, a modal progress dialog handles the pending events on each new value.
    ProgressSurface progress(surface, [&dialog](int done) {
        // Clamped to the maximum, so page 5 of an announced 3 shows 3 of 3; the callback returns
        // false once Cancel has been pressed.
        dialog.setValue(std::min(done, dialog.maximum()));
        return !dialog.wasCanceled();
    });
    job(progress);
    if (!progress.cancelled())
        return true;
    // Whatever the job did after the cancel, nothing of the document goes out.
    surface.KillDoc();
    return false;
}

bool printWithProgress(Screens& screens, QWidget* owner, const QString& label, int totalPages,
                       const std::function<void(PrintSurface&)>& job)
{
    PrinterFacility* printers = screens.seams().printers;
    if (!printers)
        throw JobFailure(QStringLiteral("No printer is installed"));
    if (runWithProgress(owner, label, totalPages, printers->surface(), job))
        return true;
    screens.messages().show(
        QStringLiteral("Printing was cancelled; nothing was sent to the printer."),
        applicationTitle(), MessageService::Icon::Information);
    return false;
}
