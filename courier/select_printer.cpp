/*
 * Shows the modal Select Printer dialog for the dispatch list and prints the list from it. The
 * constructor builds the heading, the printer list and the two buttons, then calls listPrinters()
 * and choosePrinter() on the list. Print calls choosePrinter() again with what the list now shows,
 * closes the dialog and then prints. PrintDispatchSheet(Screens&) gathers the header from the
 * timer form, the company details and the clock's date, and prints the Flex grid's model.
 */
#include "courier/select_printer.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "courier/dispatch_sheet.h"
#include "dispatch/flex.h"
#include "printing/printer_choice.h"
#include "printing/printer_facility.h"
#include "settings/form2.h"
#include "settings/timer_form.h"
#include "ui/clock.h"
#include "ui/job_failure.h"
#include "ui/msflexgrid.h"
#include "ui/screen_layout.h"
#include "ui/screens.h"
#include "ui/typed_combo.h"

selectprinter::selectprinter(Screens& screens) : m_screens(screens)
{
    setWindowTitle(QStringLiteral("Select Printer"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Print Dispatch List"), this);
    heading->setObjectName(QStringLiteral("Label2"));
    heading->setFont(QFont(QStringLiteral("MS Sans Serif"), 18));
    heading->setAlignment(Qt::AlignCenter);
    auto* prompt = new QLabel(QStringLiteral("Select Printer."), this);
    prompt->setObjectName(QStringLiteral("Label3"));
    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    keepTypedText(m_combo1);
    m_combo1->setMinimumWidth(320);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("Print"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {print, cancel}) {
        // With auto-default off, neither button becomes the default button when it takes the
        // focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addWidget(heading);
    layout->addWidget(prompt);
    layout->addWidget(m_combo1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(print, &QPushButton::clicked, this, &selectprinter::printClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    listPrinters(m_combo1, m_screens);
    // The list is filled before choosePrinter() runs, so there are entries for it to pick from.
    choosePrinter(m_combo1, m_screens);
}

void selectprinter::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only now is the size final (the printer names widen the list) and the owner known.
    if (!event->spontaneous())
        centreOnScreen(this);
}

void selectprinter::printClicked()
{
    choosePrinter(m_combo1, m_screens);
    // Screens is copied into a local reference before accept(), so that printing uses nothing of
    // the dialog after it has closed.
    Screens& screens = m_screens;
    accept();
    PrintDispatchSheet(screens);
}

void PrintDispatchSheet(Screens& screens)
{
    DispatchSheetHeader header;
    // The courier part of the header stays empty when no TimerForm can be obtained.
    if (auto* timer = screens.obtain<TimerForm>())
        header.courier = timer->shownSettings();
    header.sender = currentCompanyDetails(screens);
    // The date is today's date by the injected clock, in the locale's short format.
    header.date =
        screens.seams().locale.toString(screens.seams().clock->now().date(), QLocale::ShortFormat);
    auto* flex = screens.obtain<Flex>();
    // Without the grid or a printer facility, nothing is printed and no message is shown.
    if (!flex || !screens.seams().printers)
        return;
    try {
        PrintDispatchSheet(screens.seams().printers->surface(), header, *flex->grid()->gridModel(),
                           screens.seams().dataFile(QStringLiteral("printFaxList.txt")));
    } catch (const JobFailure&) {
        // No current printer to give a surface: nothing to print on.
    }
}
