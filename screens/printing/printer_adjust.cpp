/*
 * Lets the user set, try and keep the millimetre offsets of one printer. The constructor fills the
 * two spin boxes from the offset the printer facility keeps, or straight from Printers.ini when
 * there is no facility, and from zero when neither has an entry; offset() reads the boxes back.
 * "Print test page" makes the printer current and prints the calibration page through a surface
 * shifted by the offsets as shown. OK stores them in Printers.ini and closes the dialog only when
 * that store succeeds. adjustSelectedPrinter opens the dialog, modally, for the entry selected in
 * a printer list.
 */
#include "screens/printing/printer_adjust.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/printing/calibration_page.h"
#include "screens/printing/printer_choice.h"
#include "core/printing/printer_facility.h"
#include "core/printing/shifted_surface.h"
#include "screens/common/enter_key.h"
#include "core/common/job_failure.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "screens/common/screens.h"

namespace
{

// Printers.ini in the program's data folder. The constructor's fallback, keep() and the damage
// message all use this one path, so the file read, the file written and the file named to the user
// are the same.
QString offsetsFile(const Screens& screens)
{
    return screens.seams().dataFile(QStringLiteral("Printers.ini"));
}

// A spin box in tenths of a millimetre, bounded on both sides by PrinterOffset::Limit. The range
// is set before the value because QDoubleSpinBox clamps to its range, which starts at 0 to 99.99;
// a negative kept offset would otherwise show as 0.
QDoubleSpinBox* millimetres(const char* name, double value, const QLocale& locale, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setLocale(locale);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(-PrinterOffset::Limit, PrinterOffset::Limit);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

} // namespace

PrinterAdjust::PrinterAdjust(Screens& screens, const QString& printer, int stock, QWidget* parent)
    : QDialog(parent), m_screens(screens), m_printer(printer), m_stock(stock)
{
    setObjectName(QStringLiteral("PrinterAdjust"));
    setWindowTitle(QStringLiteral("Adjust Printer"));
    setModal(true);
    // With a facility its kept offset is used; without one Printers.ini is read directly. A
    // printer with no entry starts at 0 mm, 0 mm.
    PrinterFacility* printers = screens.seams().printers;
    const PrinterOffset kept = (printers ? printers->keptOffset(printer)
                                         : PrinterOffsets(offsetsFile(screens)).of(printer))
                                   .value_or(PrinterOffset{});

    auto* name = new QLabel(printer, this);
    name->setObjectName(QStringLiteral("PrinterName"));
    // Plain text, so a printer name holding markup characters shows exactly as the queue is named.
    name->setTextFormat(Qt::PlainText);
    auto* hint =
        new QLabel(QStringLiteral("Move the print right and down (minus: left and up) by:"), this);
    hint->setObjectName(QStringLiteral("AdjustHint"));
    const QLocale locale = screens.seams().locale;
    m_horizontal = millimetres("Horizontal", kept.horizontal, locale, this);
    m_vertical = millimetres("Vertical", kept.vertical, locale, this);
    // Both boxes carry the direction hint, since their row labels alone do not say which sign
    // moves the print which way.
    for (QDoubleSpinBox* box : {m_horizontal, m_vertical})
        box->setAccessibleDescription(hint->text());
    auto* testPage = new QPushButton(QStringLiteral("Print test page"), this);
    testPage->setObjectName(QStringLiteral("TestPage"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("AdjustOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("AdjustCancel"));
    // With autoDefault on, QDialog makes whichever push button has focus the default. Turning it
    // off on all three leaves OK as the only default.
    for (QPushButton* b : {testPage, ok, cancel})
        b->setAutoDefault(false);
    // Enter in a box keeps the offsets; on a button it presses that button.
    ok->setDefault(true);
    enterPressesButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(hint);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Horizontal"), m_horizontal);
    form->addRow(QStringLiteral("Vertical"), m_vertical);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(testPage);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(testPage, &QPushButton::clicked, this, &PrinterAdjust::printTestPage);
    connect(ok, &QPushButton::clicked, this, &PrinterAdjust::keep);
    // Cancel closes without storing anything, so typed offsets that were never kept are dropped.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

PrinterOffset PrinterAdjust::offset() const
{
    return PrinterOffset{m_horizontal->value(), m_vertical->value()};
}

// Stops with "No Printer Selected!" when there is no facility, when setCurrent returns false, or
// when it throws. It stops without a further message when printingPossible has already told the
// user why nothing can print.
void PrinterAdjust::printTestPage()
{
    PrinterFacility* printers = m_screens.seams().printers;
    bool chosen = false;
    try {
        chosen = printers && printers->setCurrent(m_printer);
    } catch (const JobFailure&) {
    }
    if (!chosen) {
        sayNoPrinterSelected(m_screens);
        return;
    }
    if (!printingPossible(m_screens))
        return;
    // Each offset is written with one decimal in the user's locale, so 1.5 and -0.5 read "1.5" and
    // "-0.5", or use a comma where the locale does.
    const PrinterOffset o = offset();
    const QLocale locale = m_screens.seams().locale;
    const QStringList caption{
        QStringLiteral("Calibration page for %1").arg(m_printer),
        QStringLiteral("Horizontal offset %1 mm, vertical offset %2 mm")
            .arg(locale.toString(o.horizontal, 'f', 1), locale.toString(o.vertical, 'f', 1)),
        QStringLiteral("Each corner mark should stand 10 mm from the paper's edges;"),
        QStringLiteral("the rulers count millimetres from the top and left edges.")};
    try {
        // The offsets shown, not those kept: the page is how the user tries them out.
        ShiftedSurface shifted(printers->unshiftedSurface(), PrinterOffset::twips(o.horizontal),
                               PrinterOffset::twips(o.vertical));
        printCalibrationPage(shifted, m_stock, caption);
    } catch (const JobFailure&) {
        // A printer that cannot give a surface prints nothing, as a label job.
    }
}

// The offsets always go to Printers.ini, whichever facility is in use. accept() runs only after a
// successful store.
void PrinterAdjust::keep()
{
    QString error;
    if (!PrinterOffsets(offsetsFile(m_screens)).store(m_printer, offset(), &error)) {
        // The dialog stays with the offsets typed, so the user can try again.
        m_screens.messages().show(QStringLiteral("The printer adjustments could not be saved.\n") +
                                      error,
                                  applicationTitle(), MessageService::Icon::Exclamation);
        return;
    }
    accept();
}

// The path is shown with the platform's separators, so the user can find the file.
void sayPrinterAdjustmentsDamaged(Screens& screens)
{
    screens.messages().show(
        QStringLiteral("The file of the printer adjustments is damaged:\n%1\nA printer whose "
                       "adjustment could not be read prints without one until it is set again.")
            .arg(QDir::toNativeSeparators(offsetsFile(screens))),
        applicationTitle(), MessageService::Icon::Exclamation);
}

// Nothing opens when the list's text matches no entry. The stock is passed through to the
// calibration page, and the dialog's result is not used here.
void adjustSelectedPrinter(const QComboBox* printers, int stock, Screens& screens, QWidget* parent)
{
    const QString printer = selectedPrinter(printers);
    if (printer.isEmpty()) {
        sayNoPrinterSelected(screens);
        return;
    }
    PrinterAdjust dialog(screens, printer, stock, parent);
    dialog.exec();
}
