#include "screens/courier/select_printer.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/courier/dispatch_sheet.h"
#include "screens/dispatch/flex.h"
#include "screens/printing/job_progress.h"
#include "screens/printing/printer_choice.h"
#include "core/printing/printer_facility.h"
#include "screens/settings/form2.h"
#include "screens/settings/timer_form.h"
#include "core/common/clock.h"
#include "core/common/job_failure.h"
#include "screens/common/msflexgrid.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/common/typed_combo.h"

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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(print, &QPushButton::clicked, this, &selectprinter::printClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(savePdf, &QPushButton::clicked, this, &selectprinter::savePdfClicked);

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
    choosePrinter(m_combo1, m_screens);
    // The dialog stays: the sheet can still be saved as a PDF.
    if (!printingPossible(m_screens))
        return;
    Screens& screens = m_screens;
    QWidget* owner = parentWidget();
    accept();
    PrintDispatchSheet(screens, owner);
}

void selectprinter::savePdfClicked()
{
    const QString path =
        choosePdfFile(this, m_screens, m_choosePdfFile, QStringLiteral("Dispatch list"));
    if (path.isEmpty())
        return;
    Screens& screens = m_screens;
    QWidget* owner = parentWidget();
    accept();
    SaveDispatchSheet(screens, path, owner);
}

namespace
{

constexpr int LastRow = 1000;

// Pages the sheet takes for the grid: ten rows on the first page, fifteen on each after,
// the rows running up to and including the first without a number.
int sheetPages(const FlexGridModel& grid)
{
    int rows = 0;
    for (int row = 1; row <= LastRow && row < grid.rows(); ++row) {
        ++rows;
        if (grid.text(row, 0).isEmpty())
            break;
    }
    return rows < 10 ? 1 : 2 + (rows - 10) / 15;
}

using SheetJob = std::function<void(PrintSurface&)>;

// Gathers the sheet from the screens that hold it and hands run the job and its pages.
void withSheet(Screens& screens, const std::function<void(int pages, const SheetJob&)>& run)
{
    DispatchSheetHeader header;
    if (auto* timer = screens.obtain<TimerForm>())
        header.courier = timer->shownSettings();
    header.sender = currentCompanyDetails(screens);
    header.date =
        screens.seams().locale.toString(screens.seams().clock->now().date(), QLocale::ShortFormat);
    auto* flex = screens.obtain<Flex>();
    if (!flex)
        return;
    const FlexGridModel& grid = *flex->grid()->gridModel();
    const QString workPath = screens.seams().dataFile(QStringLiteral("printFaxList.txt"));
    run(sheetPages(grid),
        [&](PrintSurface& surface) { PrintDispatchSheet(surface, header, grid, workPath); });
}

} // namespace

void PrintDispatchSheet(Screens& screens, QWidget* owner)
{
    withSheet(screens, [&](int pages, const SheetJob& job) {
        try {
            printWithProgress(screens, owner, QStringLiteral("Printing the dispatch list..."),
                              pages, job);
        } catch (const JobFailure&) {
            // No current printer to give a surface: nothing to print on.
        }
    });
}

void SaveDispatchSheet(Screens& screens, const QString& path, QWidget* owner)
{
    // The sheet asks for Letter, which a file always takes.
    withSheet(screens, [&](int pages, const SheetJob& job) {
        savePdf(owner, screens, path, SurfaceDevice{},
                QStringLiteral("Saving the dispatch list..."), pages, job);
    });
}
