/*
 * Keeps the listed printers, the current choice and its surface, made lazily by the subclass's
 * makeSurface. When an offsets file is set, that surface is wrapped in a ShiftedSurface moved by
 * the printer's kept offset. ensureListed runs the first listing once and picks the default or
 * first printer; Printers lists again and finds the current printer by value. setCurrent drops the
 * surface, the shifted wrapper and the offset-read flag together, so the next surface() call
 * builds them afresh for the new printer.
 */
#include "core/printing/printer_facility.h"

#include <utility>

#include "core/printing/printer_offsets.h"
#include "core/printing/shifted_surface.h"
#include "core/common/job_failure.h"

PrinterFacility::PrinterFacility() = default;

PrinterFacility::~PrinterFacility() = default;

void PrinterFacility::setOffsetsFile(const QString& iniPath, std::function<void()> sayDamaged)
{
    m_offsetsFile = iniPath;
    m_sayOffsetsDamaged = std::move(sayDamaged);
}

std::optional<PrinterOffset> PrinterFacility::keptOffset(const QString& printer)
{
    // Without a file no read is tried, so sayDamaged never runs.
    if (m_offsetsFile.isEmpty())
        return std::nullopt;
    const PrinterOffsets offsets(m_offsetsFile);
    // std::exchange empties the stored callback before calling it, so the warning runs at most
    // once even when later reads find the file damaged again.
    if (offsets.damaged() && m_sayOffsetsDamaged)
        std::exchange(m_sayOffsetsDamaged, {})();
    return offsets.of(printer);
}

void PrinterFacility::ensureListed()
{
    if (m_listed)
        return;
    m_printers = listPrinters();
    m_listed = true;
    // For example, two printers with no default named give -1, raised to 0. An empty list leaves
    // no current printer and m_currentIndex at -1.
    int index = defaultPrinter(m_printers);
    if (index < 0 && !m_printers.isEmpty())
        index = 0;
    if (index >= 0) {
        m_current = m_printers.at(index);
        m_currentIndex = index;
    }
}

QList<PrinterFacility::Printer> PrinterFacility::Printers()
{
    // The first call lists only once, through ensureListed, rather than listing twice.
    if (!m_listed) {
        ensureListed();
        return m_printers;
    }
    m_printers = listPrinters();
    // When the current printer is no longer at its old index, indexOf searches by device and
    // driver name. If it is gone, the index becomes -1 but m_current stays.
    if (m_current && !(m_currentIndex >= 0 && m_currentIndex < m_printers.size() &&
                       m_printers.at(m_currentIndex) == *m_current))
        m_currentIndex = int(m_printers.indexOf(*m_current));
    return m_printers;
}

int PrinterFacility::currentIndex()
{
    ensureListed();
    return m_currentIndex;
}

void PrinterFacility::setCurrent(int index)
{
    ensureListed();
    if (index < 0 || index >= m_printers.size())
        throw JobFailure(QStringLiteral("There is no printer number %1").arg(index));
    // A job may still draw on the surface (its progress lets the alarm print meanwhile):
    // it must outlive the job.
    if (m_surface && m_surface->DocumentOpen())
        throw JobFailure(
            QStringLiteral("The printer %1 is still printing a document").arg(DeviceName()));
    m_current = m_printers.at(index);
    m_currentIndex = index;
    // The wrapper made over the old surface is dropped before that surface. Clearing m_offsetRead
    // makes surface() read the new printer's offset.
    m_shifted.reset();
    m_offsetRead = false;
    m_surface.reset();
}

bool PrinterFacility::setCurrent(const QString& deviceName)
{
    ensureListed();
    // Stops at the first exact match, so with duplicate device names the earlier one wins.
    // setCurrent(i) can still throw while a document is open.
    for (int i = 0; i < m_printers.size(); ++i) {
        if (m_printers.at(i).DeviceName == deviceName) {
            setCurrent(i);
            return true;
        }
    }
    return false;
}

QString PrinterFacility::DeviceName()
{
    ensureListed();
    return m_current ? m_current->DeviceName : QString();
}

QString PrinterFacility::DriverName()
{
    ensureListed();
    return m_current ? m_current->DriverName : QString();
}

PrintSurface& PrinterFacility::surface()
{
    PrintSurface& plain = unshiftedSurface();
    // The flag is set before reading, so a missing entry is not looked up again on each call.
    // m_current is set here because unshiftedSurface throws otherwise.
    if (!m_offsetRead && !m_offsetsFile.isEmpty()) {
        m_offsetRead = true;
        // Read once for each choice of printer: it sees the offsets as they are then.
        const std::optional<PrinterOffset> offset = keptOffset(m_current->DeviceName);
        // An all-zero offset builds no wrapper, so drawing goes straight to the plain surface. For
        // example, 2.5 mm becomes 2.5 * 1440 / 25.4 ≈ 141.7 twips.
        if (offset && *offset != PrinterOffset{})
            m_shifted =
                std::make_unique<ShiftedSurface>(plain, PrinterOffset::twips(offset->horizontal),
                                                 PrinterOffset::twips(offset->vertical));
    }
    if (m_shifted)
        return *m_shifted;
    return plain;
}

PrintSurface& PrinterFacility::unshiftedSurface()
{
    ensureListed();
    if (!m_current)
        throw JobFailure(QStringLiteral("No printer is installed"));
    // Made once per choice of printer, with the index from the last listing.
    if (!m_surface)
        m_surface = makeSurface(m_currentIndex, *m_current);
    return *m_surface;
}
