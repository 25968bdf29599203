/*
 * Adapts QPrinterInfo to the PrinterFacility interface. It supplies the printer list with each
 * name and make-and-model, the index of the system default in that list, whether lp is present,
 * and a PrinterSurface for a named printer.
 */
#include "screens/printing/qt_printer_facility.h"

#include <QPrinterInfo>

#include "screens/printing/printer_surface.h"

QList<PrinterFacility::Printer> QtPrinterFacility::listPrinters()
{
    QList<Printer> printers;
    const QList<QPrinterInfo> infos = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo& info : infos)
        printers.append(Printer{info.printerName(), info.makeAndModel()});
    return printers;
}

int QtPrinterFacility::defaultPrinter(const QList<Printer>& printers)
{
    const QString name = QPrinterInfo::defaultPrinterName();
    for (int i = 0; i < printers.size(); ++i) {
        // Returns -1 when there is no default or it is not in the list. An empty default name
        // matches nothing, even a printer whose name is empty.
        if (!name.isEmpty() && printers.at(i).DeviceName == name)
            return i;
    }
    return -1;
}

QString QtPrinterFacility::cannotPrint()
{
    if (printClientProgram().isEmpty())
        return QStringLiteral("Printing needs the CUPS client (the lp command).");
    return QString();
}

std::shared_ptr<PrintSurface> QtPrinterFacility::makeSurface(int, const Printer& printer)
{
    // The index is not used: the surface is found by device name alone.
    return std::make_shared<PrinterSurface>(QPrinterInfo::printerInfo(printer.DeviceName));
}
