#pragma once

#include <functional>

#include <QString>

#include "core/printing/painter_surface.h"

class QWidget;
class Screens;

// Asks through the seams' file chooser, suggesting "<document> <date>.pdf" (such as "Labels
// 2026-12-13.pdf") in the folder of the last PDF saved (kept in pdf.ini in the data folder); empty
// when cancelled.
QString choosePdfFile(QWidget* parent, Screens& screens, const QString& document);

// The label stock last printed (0 to 3, as printLabelStock takes it), kept in pdf.ini too; 0,
// A4 four per sheet, until one has been.
int lastLabelStock(Screens& screens);
void rememberLabelStock(Screens& screens, int stock);
// Whether labels carry their consignment number as a barcode, kept in pdf.ini too; off until
// the user turns it on.
bool labelBarcodes(Screens& screens);
void rememberLabelBarcodes(Screens& screens, bool on);

// The paper of a label stock (0 A4 four, 1 4 x 5 in, 2 single, 3 4 x 6 in) where there is no
// printer to hold it; the layouts of the A4 stocks set their paper themselves.
SurfaceDevice labelStockDevice(int stock);

// Runs the job into the PDF file, with the progress of a long job. The file appears whole or
// not at all: a cancelled job leaves no file, and one of that name as it was. When it
// cannot be written the user is told. True when the file was written.
bool savePdf(QWidget* parent, Screens& screens, const QString& path, const SurfaceDevice& device,
             const QString& label, int totalPages, const std::function<void(PrintSurface&)>& job);
// What savePdf says when the file could not be written.
void sayPdfNotWritten(Screens& screens, const QString& path);
