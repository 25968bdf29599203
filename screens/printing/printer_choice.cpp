/*
 * Shared steps for filling a printer list, reading its selection and making that printer current,
 * each reporting failure to the user through the message service. A selection counts only while
 * the combo box text still equals the entry at its current index, so text typed over the list
 * never names a printer. listPrinters and choosePrinter turn a missing facility or a JobFailure
 * into a message rather than letting it escape.
 */
#include "screens/printing/printer_choice.h"

#include <QComboBox>

#include "core/printing/printer_facility.h"
#include "core/common/job_failure.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "screens/common/screens.h"

namespace
{

// Index of the selected list entry; -1 when the typed text is no entry.
int selectedEntry(const QComboBox* combo)
{
    // For example, entry 2 reads "Office" but the user has typed "Offic". The index is still 2,
    // but the texts differ, so -1 comes back.
    const int index = combo->currentIndex();
    if (index < 0 || combo->currentText() != combo->itemText(index))
        return -1;
    return index;
}

} // namespace

void listPrinters(QComboBox* combo, Screens& screens)
{
    try {
        PrinterFacility* printers = screens.seams().printers;
        // A missing facility takes the same path as a failed listing: the check-your-printer
        // message.
        if (!printers)
            throw JobFailure(QStringLiteral("No printer facility"));
        for (const PrinterFacility::Printer& p : printers->Printers())
            combo->addItem(p.DeviceName);
        // An empty list is reported the same way, and then nothing is selected.
        if (combo->count() == 0)
            throw JobFailure(QStringLiteral("Invalid property value: no entry 0"));
        combo->setCurrentIndex(0);
    } catch (const JobFailure&) {
        screens.messages().show(
            QStringLiteral("Please check your printer, it may not be connected"),
            applicationTitle(), MessageService::Icon::None);
    }
}

bool choosePrinter(const QComboBox* combo, Screens& screens)
{
    const int entry = selectedEntry(combo);
    PrinterFacility* printers = screens.seams().printers;
    bool chosen = false;
    // A false from setCurrent and a thrown JobFailure end in the same message. The facility
    // decides what being current means.
    if (entry >= 0 && printers) {
        try {
            chosen = printers->setCurrent(combo->itemText(entry));
        } catch (const JobFailure&) {
            chosen = false;
        }
    }
    if (!chosen)
        sayNoPrinterSelected(screens);
    return chosen;
}

void sayNoPrinterSelected(Screens& screens)
{
    screens.messages().show(QStringLiteral("No Printer Selected!"), QStringLiteral("Set Printer"),
                            MessageService::Icon::Exclamation);
}

bool printingPossible(Screens& screens)
{
    PrinterFacility* printers = screens.seams().printers;
    // No facility gives an empty reason, so printing counts as possible here and the later steps
    // decide.
    const QString why = printers ? printers->cannotPrint() : QString();
    if (why.isEmpty())
        return true;
    screens.messages().show(why, applicationTitle(), MessageService::Icon::Exclamation);
    return false;
}

QString selectedPrinter(const QComboBox* combo)
{
    const int entry = selectedEntry(combo);
    return entry >= 0 ? combo->itemText(entry) : QString();
}
