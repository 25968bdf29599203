/*
 * Printers for tests: listPrinters names each device with a fake driver, defaultPrinter checks the
 * default index against the listing, and makeSurface gives each choice a recording surface that
 * reports every new page to onNewPage and is kept in made for printed to read.
 */
#include "fake_printer_facility.h"

#include "core/common/job_failure.h"

namespace
{

// Tells the facility's hook of each new page.
class HookedSurface : public RecordingSurface
{
public:
    // Holds a reference to the facility's onNewPage, so a hook set after the surface is made still
    // runs.
    HookedSurface(const SurfaceDevice& device, const std::function<void(int)>& onNewPage)
        : RecordingSurface(device), m_onNewPage(onNewPage)
    {
    }
    void NewPage() override
    {
        RecordingSurface::NewPage();
        ++m_pages;
        if (m_onNewPage)
            m_onNewPage(m_pages);
    }

private:
    const std::function<void(int)>& m_onNewPage;
    int m_pages = 0;
};

} // namespace

FakePrinterFacility::FakePrinterFacility(const QStringList& deviceNames, int defaultIndex)
    : deviceNames(deviceNames), defaultIndex(defaultIndex)
{
}

QList<RecordedDocument> FakePrinterFacility::printed() const
{
    QList<RecordedDocument> out;
    for (const Made& m : made)
        out += m.surface->printed();
    return out;
}

QList<PrinterFacility::Printer> FakePrinterFacility::listPrinters()
{
    if (listingFails)
        throw JobFailure(QStringLiteral("The printers cannot be listed"));
    QList<Printer> printers;
    for (const QString& name : deviceNames)
        printers.append(Printer{name, QStringLiteral("Fake driver")});
    return printers;
}

int FakePrinterFacility::defaultPrinter(const QList<Printer>& printers)
{
    // An index past the listing gives -1: with defaultIndex 2 and two printers there is no
    // default.
    return defaultIndex < printers.size() ? defaultIndex : -1;
}

std::shared_ptr<PrintSurface> FakePrinterFacility::makeSurface(int index, const Printer& printer)
{
    SurfaceDevice own = device;
    // A copy of device, with the papers named for this device name, else device.papers.
    own.papers = papers.value(printer.DeviceName, device.papers);
    auto surface = std::make_shared<HookedSurface>(own, onNewPage);
    made.append(Made{index, surface});
    return surface;
}
