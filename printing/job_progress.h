#pragma once

#include <functional>

#include <QString>

class PrintSurface;
class QWidget;

// Pages a label job on that stock takes: four labels to an A4 sheet, one to any other page.
int labelJobPages(int stock, const QString& jobPath, int startLabel = 1);

// Runs the job on the surface. Once it has run about a second (minimumDuration, ms) a modal
// progress dialog shows the pages done of the total and keeps the windows drawn between
// pages; its Cancel ends the document with the pages done. A short job shows nothing.
void runWithProgress(QWidget* parent, const QString& label, int totalPages, PrintSurface& surface,
                     const std::function<void(PrintSurface&)>& job, int minimumDuration = 1000);
