/*
 * Lets the user choose where the courier dispatch sheet goes and renders it there, on a printer or
 * into a PDF. The constructor fills Combo1 with printers and applies a choice at once. Print
 * applies the combo's choice again and goes on only when printing is possible; Save as PDF first
 * asks for a file. Both handlers copy the screens, the owner and the grid into locals, accept, and
 * then call the matching free function. That function builds the sheet through withSheet:
 * settings, sender and date form the header, and the rows come from the grid given, or else from
 * Flex's grid.
 */
#include "screens/courier/select_printer.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/common/clock.h"
#include "core/common/font_substitutes.h"
#include "core/common/job_failure.h"
#include "core/courier/dispatch_sheet.h"
#include "core/printing/printer_facility.h"
#include "screens/common/msflexgrid.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/common/typed_combo.h"
#include "screens/dispatch/flex.h"
#include "screens/printing/job_progress.h"
#include "screens/printing/printer_choice.h"
#include "screens/settings/form2.h"
#include "screens/settings/timer_form.h"

selectprinter::selectprinter(Screens& screens) : m_screens(screens)
{
    setWindowTitle(QStringLiteral("Select Printer"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Print Dispatch List"), this);
    heading->setObjectName(QStringLiteral("Label2"));
    heading->setFont(screenFont(QStringLiteral("MS Sans Serif"), 18));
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
    auto* savePdf = new QPushButton(QStringLiteral("Save as PDF..."), this);
    savePdf->setObjectName(QStringLiteral("SaveAsPdf"));
    prompt->setBuddy(m_combo1);
    print->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {print, savePdf, cancel})
        buttons->addWidget(b);
    setTabOrder(m_combo1, print);
    setTabOrder(print, savePdf);
    setTabOrder(savePdf, cancel);
    layout->addWidget(heading);
    layout->addWidget(prompt);
    layout->addWidget(m_combo1);
    layout->addLayout(buttons);
    // Fixed size: the dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(print, &QPushButton::clicked, this, &selectprinter::printClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(savePdf, &QPushButton::clicked, this, &selectprinter::savePdfClicked);

    // Listing comes first, because choosePrinter picks from the entries already in the combo.
    listPrinters(m_combo1, m_screens);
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
    // Applied again, so a printer picked or typed since the dialog opened is the one used.
    choosePrinter(m_combo1, m_screens);
    // The dialog stays: the sheet can still be saved as a PDF.
    if (!printingPossible(m_screens))
        return;
    // The call after accept reads only these locals, never the dialog's own members.
    Screens& screens = m_screens;
    QWidget* owner = parentWidget();
    const std::shared_ptr<const FlexGridModel> grid = m_grid;
    accept();
    printDispatchSheetOnPrinter(screens, owner, grid);
}

void selectprinter::savePdfClicked()
{
    const QString path = choosePdfFile(this, m_screens, QStringLiteral("Dispatch list"));
    // An empty path saves nothing and leaves the dialog open for another try.
    if (path.isEmpty())
        return;
    Screens& screens = m_screens;
    QWidget* owner = parentWidget();
    const std::shared_ptr<const FlexGridModel> grid = m_grid;
    accept();
    saveDispatchSheetAsPdf(screens, path, owner, grid);
}

namespace
{

// Gathers the sheet from the screens that hold it and hands it to run.
void withSheet(Screens& screens, const std::shared_ptr<const FlexGridModel>& grid,
               const std::function<void(const DispatchSheetJob&)>& run)
{
    DispatchSheetHeader header;
    if (auto* timer = screens.obtain<TimerForm>())
        header.courier = timer->shownSettings();
    header.sender = currentCompanyDetails(screens);
    // The date comes from the seams' clock and is formatted in the seams' locale, short form.
    header.date =
        screens.seams().locale.toString(screens.seams().clock->now().date(), QLocale::ShortFormat);
    // Every sheet job gets the same work file in the data folder.
    const QString workPath = screens.seams().dataFile(QStringLiteral("printFaxList.txt"));
    // A given grid wins, and Flex is then never obtained or loaded.
    if (grid) {
        run({header, *grid, workPath});
        return;
    }
    auto* flex = screens.obtain<Flex>();
    // With neither a grid nor a Flex screen, run is never called: nothing is printed or saved, and
    // nothing is said.
    if (!flex)
        return;
    run({header, *flex->grid()->gridModel(), workPath});
}

} // namespace

void printDispatchSheetOnPrinter(Screens& screens, QWidget* owner,
                                 std::shared_ptr<const FlexGridModel> grid)
{
    // Capturing by reference holds, because withSheet calls run before it returns.
    withSheet(screens, grid, [&](const DispatchSheetJob& sheet) {
        try {
            printWithProgress(screens, owner, QStringLiteral("Printing the dispatch list..."),
                              sheet.pages(), sheet);
        } catch (const JobFailure&) {
            // No current printer to give a surface: nothing to print on.
        }
    });
}

void saveDispatchSheetAsPdf(Screens& screens, const QString& path, QWidget* owner,
                            std::shared_ptr<const FlexGridModel> grid)
{
    // The sheet asks for Letter, which a file always takes.
    withSheet(screens, grid, [&](const DispatchSheetJob& sheet) {
        // A default SurfaceDevice: the file is rendered without going through the current printer.
        savePdf(owner, screens, path, SurfaceDevice{},
                QStringLiteral("Saving the dispatch list..."), sheet.pages(), sheet);
    });
}
