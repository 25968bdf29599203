#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QStringList>

#include "core/printing/printer_facility.h"
#include "core/printing/recording_surface.h"

// Printers for tests: a list of device names, any of them may repeat, and a recording
// surface for each choice of printer. Every surface handed out is kept for the test to read.
class FakePrinterFacility : public PrinterFacility
{
public:
    explicit FakePrinterFacility(const QStringList& deviceNames = {QStringLiteral("Tavrolet_PDF")},
                                 int defaultIndex = 0);

    QStringList deviceNames;
    int defaultIndex;          // -1: the system names no default
    bool listingFails = false; // listing throws JobFailure
    SurfaceDevice device;      // paper, margins and resolution of every surface made
    // The papers a printer takes, by device name; a printer not named takes device.papers.
    QHash<QString, QList<QPageSize>> papers;

    struct Made {
        int printerIndex; // position in the listing of the printer it prints on
        std::shared_ptr<RecordingSurface> surface;
    };
    QList<Made> made; // oldest first
    // Runs after every NewPage on any surface made, with the pages begun on that surface so
    // far: to pace a long job, or to move the clock while it runs.
    std::function<void(int pages)> onNewPage;

    // The documents handed to the queue with EndDoc on any surface, in order.
    QList<RecordedDocument> printed() const;

protected:
    QList<Printer> listPrinters() override;
    int defaultPrinter(const QList<Printer>& printers) override;
    std::shared_ptr<PrintSurface> makeSurface(int index, const Printer& printer) override;
};
