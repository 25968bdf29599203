#pragma once

#include "core/printing/printer_facility.h"

// The printers CUPS knows, through QPrinterInfo.
class QtPrinterFacility : public PrinterFacility
{
public:
    // Documents reach CUPS through its lp command, which a desktop may lack.
    QString cannotPrint() override;

protected:
    QList<Printer> listPrinters() override;
    int defaultPrinter(const QList<Printer>& printers) override;
    std::shared_ptr<PrintSurface> makeSurface(int index, const Printer& printer) override;
};
