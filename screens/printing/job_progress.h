#pragma once

#include <functional>

#include <QString>

class PrintSurface;
class QWidget;
class Screens;

// Runs the job on the surface. Once it has run about a second (minimumDuration, ms) a modal
// progress dialog shows the pages done of the total and keeps the windows drawn between
// pages; its Cancel abandons the document, so nothing of it is printed or written. A short
// job shows nothing. Returns false when the job was cancelled.
bool runWithProgress(QWidget* parent, const QString& label, int totalPages, PrintSurface& surface,
                     const std::function<void(PrintSurface&)>& job, int minimumDuration = 1000);

// Whether a job is running in runWithProgress. Its progress dialog runs the event loop
// between pages, so the clock ticks meanwhile: what would print or choose a printer (the
// alarm) waits while this is true.
bool jobInProgress();

// Runs the job on the current printer with its progress; a cancel is told to the user.
// Returns false when the job was cancelled. Throws JobFailure when the printer gives no
// surface to print on.
bool printWithProgress(Screens& screens, QWidget* owner, const QString& label, int totalPages,
                       const std::function<void(PrintSurface&)>& job);
