#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "core/printing/print_surface.h"

class ShiftedSurface;
struct PrinterOffset;

// The installed printers and the current one, on whose surface every printed layout draws.
// The current printer starts as the system's default (or the first listed when the system
// names none). Choosing a printer, even the same one again, gives a fresh surface, so the
// state a previous job left on the surface does not carry over.
class PrinterFacility
{
public:
    struct Printer {
        QString DeviceName;
        QString DriverName;
        bool operator==(const Printer&) const = default;
    };

    PrinterFacility();
    virtual ~PrinterFacility();

    // The INI file of the printers' offsets (see PrinterOffsets); a printer with an offset
    // there has everything drawn on its surface moved by it. Without a file, or for a printer
    // with no entry, the surface draws as told. sayDamaged runs the first time the file is
    // found damaged, once for the life of the facility; it is called while a surface is being
    // made, so it must not run the event loop (a message box waits for the next turn).
    void setOffsetsFile(const QString& iniPath, std::function<void()> sayDamaged = {});
    // The offset kept for that printer in the offsets file; none without a file or an entry.
    std::optional<PrinterOffset> keptOffset(const QString& printer);

    // Lists afresh, in system order; throws JobFailure when the printers cannot be listed.
    QList<Printer> Printers();
    // Index of the current printer in the last listing; -1 when there is none, or when it
    // has gone from the system since (it stays current; printing on it then fails).
    int currentIndex();
    // By index into the last listing; throws JobFailure when there is no such entry, or
    // while the current surface has a document open (the surface stays as it is).
    void setCurrent(int index);
    // The first printer of exactly that device name; false, and no change, when none has it.
    // Refuses as above while a document is open.
    bool setCurrent(const QString& deviceName);
    // Of the current printer; empty when there is none.
    QString DeviceName();
    QString DriverName();
    // The current printer's surface, made on first use; throws JobFailure with no printer.
    PrintSurface& surface();
    // The same surface without the printer's offset, for a page that applies an offset of its
    // own.
    PrintSurface& unshiftedSurface();
    // Why no document can reach any printer on this system (the print client is missing, say),
    // in words for the user; empty when printing can go ahead.
    virtual QString cannotPrint() { return QString(); }

protected:
    virtual QList<Printer> listPrinters() = 0;
    // Index of the system's default printer in that list, -1 when it names none.
    virtual int defaultPrinter(const QList<Printer>& printers) = 0;
    virtual std::shared_ptr<PrintSurface> makeSurface(int index, const Printer& printer) = 0;

private:
    void ensureListed();

    bool m_listed = false;
    QList<Printer> m_printers;
    std::optional<Printer> m_current;
    int m_currentIndex = -1;
    std::shared_ptr<PrintSurface> m_surface;
    QString m_offsetsFile;
    std::function<void()> m_sayOffsetsDamaged;
    std::unique_ptr<ShiftedSurface> m_shifted; // over m_surface
    bool m_offsetRead = false;
};
