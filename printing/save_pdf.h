#pragma once

#include <functional>

#include <QString>

#include "printing/painter_surface.h"

class QWidget;
class Screens;

// Asks for the name of a PDF file to write, starting in the folder given; empty when the
// user cancels. Tests put their own in place of the file dialog.
using PdfFileChooser = std::function<QString(QWidget* parent, const QString& folder)>;

// The file dialog for a .pdf file.
QString askPdfFileName(QWidget* parent, const QString& folder);

// Asks through the chooser, starting in the folder of the last PDF saved (kept in pdf.ini in
// the data folder), and adds ".pdf" to a name without a suffix; empty when cancelled.
QString choosePdfFile(QWidget* parent, Screens& screens, const PdfFileChooser& chooser);

// The paper of a label stock (0 A4 four, 1 4 x 5 in, 2 single, 3 4 x 6 in) where there is no
// printer to hold it; the layouts of the A4 stocks set their paper themselves.
SurfaceDevice labelStockDevice(int stock);

// Runs the job into the PDF file, with the progress of a long job. The file appears whole or
// not at all: a cancelled job leaves no file, and one of that name as it was. When it
// cannot be written the user is told, and false is returned.
bool savePdf(QWidget* parent, Screens& screens, const QString& path, const SurfaceDevice& device,
             const QString& label, int totalPages, const std::function<void(PrintSurface&)>& job);
