#include "screens/printing/print_opt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/common/font_substitutes.h"
#include "core/common/job_failure.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/printing/label_stock.h"
#include "core/printing/printer_facility.h"
#include "screens/common/enter_key.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/common/typed_combo.h"
#include "screens/dispatch/flex.h"
#include "screens/printing/job_progress.h"
#include "screens/printing/preview_surface.h"
#include "screens/printing/printer_adjust.h"
#include "screens/printing/printer_choice.h"
#include "screens/printing/start_label_choice.h"
#include "screens/settings/form2.h"

PrintOpt::PrintOpt(Screens& screens) : m_screens(screens)
{
    setWindowTitle(QStringLiteral("Printer"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Print Labels."), this);
    heading->setObjectName(QStringLiteral("Label3"));
    heading->setFont(screenFont(QStringLiteral("MS Sans Serif"), 18));
    heading->setAlignment(Qt::AlignCenter);
    auto* prompt = new QLabel(QStringLiteral("Select PRINTER from List"), this);
    prompt->setObjectName(QStringLiteral("Label2"));
    prompt->setAlignment(Qt::AlignCenter);
    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    keepTypedText(m_combo1);
    m_combo1->setMinimumWidth(320);
    m_combo1->setEditText(QStringLiteral("Combo1"));
    prompt->setBuddy(m_combo1);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("Command1"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    // Beyond the choice itself: a look at the pages before any label stock is used.
    auto* preview = new QPushButton(QStringLiteral("Preview"), this);
    preview->setObjectName(QStringLiteral("Preview"));
    // The same job into a file, at the stock's own paper size.
    auto* savePdf = new QPushButton(QStringLiteral("Save as PDF..."), this);
    savePdf->setObjectName(QStringLiteral("SaveAsPdf"));
    for (QPushButton* b : {print, cancel, preview, savePdf})
        b->setAutoDefault(false);
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->hide();
    m_stockPrompt = new QLabel(QStringLiteral("Label stock"), this);
    m_stockPrompt->setObjectName(QStringLiteral("StockPrompt"));
    m_stockChoice = new QComboBox(this);
    m_stockChoice->setObjectName(QStringLiteral("StockChoice"));
    for (const int stock : {0, 1, 3, 2}) // as the dispatch list shows them
        m_stockChoice->addItem(labelStockCaption(stock), stock);
    m_stockPrompt->setBuddy(m_stockChoice);
    m_stockPrompt->hide();
    m_stockChoice->hide();
    auto* startPrompt = new QLabel(QStringLiteral("Start at label"), this);
    startPrompt->setObjectName(QStringLiteral("StartLabelPrompt"));
    m_startLabel = makeStartLabelChoice(this);
    startPrompt->setBuddy(m_startLabel);
    // Beyond the choice itself: where this printer's output lands on the paper.
    auto* adjust = new QPushButton(QStringLiteral("Adjust..."), this);
    adjust->setObjectName(QStringLiteral("Adjust"));
    adjust->setAutoDefault(false);
    // Beyond the choice itself: the consignment number as a barcode a depot can scan.
    m_barcode = new QCheckBox(QStringLiteral("Print barcode"), this);
    m_barcode->setObjectName(QStringLiteral("BarcodeCheck"));
    m_barcode->setChecked(labelBarcodes(screens));
    connect(m_barcode, &QCheckBox::toggled, this,
            [this](bool on) { rememberLabelBarcodes(m_screens, on); });

    layout->addWidget(heading);
    layout->addWidget(prompt);
    layout->addWidget(m_combo1);
    auto* stockRow = new QHBoxLayout;
    stockRow->addWidget(m_stockPrompt);
    stockRow->addWidget(m_stockChoice);
    stockRow->addStretch();
    layout->addLayout(stockRow);
    auto* extras = new QHBoxLayout;
    extras->addWidget(startPrompt);
    extras->addWidget(m_startLabel);
    extras->addStretch();
    extras->addWidget(adjust);
    layout->addLayout(extras);
    layout->addWidget(m_barcode);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(preview);
    buttons->addWidget(savePdf);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Tab follows the rows as they stand: the list, the stock, the start label and Adjust, the
    // barcode choice, the buttons.
    const QList<QWidget*> order = {m_combo1, m_stockChoice, m_startLabel, adjust, m_barcode,
                                   print,    preview,       savePdf,      cancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    enterPressesButtons(this);

    connect(print, &QPushButton::clicked, this, &PrintOpt::printClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(preview, &QPushButton::clicked, this, &PrintOpt::previewClicked);
    connect(savePdf, &QPushButton::clicked, this, &PrintOpt::savePdfClicked);
    connect(m_stockChoice, &QComboBox::currentIndexChanged, this,
            [this] { offerStartLabel(m_startLabel, stock()); });
    connect(adjust, &QPushButton::clicked, this,
            [this] { adjustSelectedPrinter(m_combo1, stock(), m_screens, this); });

    ShowAvailablePrinters();
}

void PrintOpt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    offerStartLabel(m_startLabel, stock());
    // Only now is the size final (the printer names widen the list) and the owner known.
    if (!event->spontaneous())
        centreOnScreen(this);
}

void PrintOpt::ShowAvailablePrinters()
{
    listPrinters(m_combo1, m_screens);
}

void PrintOpt::SetPrinter()
{
    m_label1->setText(choosePrinter(m_combo1, m_screens) ? QStringLiteral("true")
                                                         : QStringLiteral("false"));
}

void PrintOpt::chooseStockHere()
{
    // Shown first: from then on the stock is this list's, and the list's own is not asked for.
    m_stockPrompt->show();
    m_stockChoice->show();
    m_stockChoice->setCurrentIndex(m_stockChoice->findData(lastLabelStock(m_screens)));
}

int PrintOpt::stock() const
{
    if (!m_stockChoice->isHidden())
        return m_stockChoice->currentData().toInt();
    auto* flex = m_screens.obtain<Flex>();
    return flex ? flex->labelStock() : 0;
}

struct PrintOpt::LabelRun {
    Screens& screens;
    QWidget* owner;
    int stock;
    int start;
    QString jobPath;
    CompanyDetails sender;
    bool barcode;
    PrintOpt::LabelsOut labelsOut;

    int pages() const { return labelJobPages(stock, jobPath, start); }
    std::optional<LabelJobStop> operator()(PrintSurface& surface) const
    {
        return printLabelStock(stock, surface, jobPath, sender, start, barcode);
    }
    // Once labels are out: where the job stopped, which labels lack their barcode, and then
    // what the job's owner does with them.
    void out(const std::optional<LabelJobStop>& stop) const
    {
        if (stop)
            tellLabelJobStopped(screens.messages(), *stop);
        if (barcode) {
            const QString without = labelsWithoutBarcode(
                stock, jobPath, stop ? stop->labelsOut : countLabels(jobPath));
            if (!without.isEmpty())
                screens.messages().show(without, applicationTitle(),
                                        MessageService::Icon::Information);
        }
        if (labelsOut)
            labelsOut(stop);
    }
};

PrintOpt::LabelRun PrintOpt::labelRun() const
{
    const int stock = this->stock();
    return {m_screens,
            parentWidget(),
            stock,
            startLabel(m_startLabel, stock),
            m_screens.seams().dataFile(QStringLiteral("printlabels.txt")),
            currentCompanyDetails(m_screens),
            m_barcode->isChecked(),
            m_labelsOut};
}

PrintOpt::LabelRun PrintOpt::startRun()
{
    LabelRun run = labelRun();
    rememberLabelStock(m_screens, run.stock);
    // The dialog has done its part once the job starts: the layout closes it as it starts, so
    // nothing of the dialog is touched after.
    accept();
    return run;
}

void PrintOpt::printClicked()
{
    SetPrinter();
    if (m_label1->text() == QStringLiteral("false")) {
        reject();
        return;
    }
    // The dialog stays: the labels can still be saved as a PDF.
    if (!printingPossible(m_screens))
        return;
    const LabelRun run = startRun();
    std::optional<LabelJobStop> stop;
    bool sent = false;
    try {
        sent = printWithProgress(run.screens, run.owner, QStringLiteral("Printing labels..."),
                                 run.pages(), [&](PrintSurface& surface) { stop = run(surface); });
    } catch (const JobFailure& failure) {
        // The printer could not even give a surface to print on.
        stop = LabelJobStop{1, countLabels(run.jobPath), failure.message()};
    }
    if (stop || sent)
        run.out(stop);
}

void PrintOpt::previewClicked()
{
    const LabelRun run = labelRun();
    SurfaceDevice device = labelStockDevice(run.stock);

    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("LabelPreview"));
    preview.setWindowTitle(QStringLiteral("Label Preview"));
    // Printing goes through "Print" alone, which chooses the printer first.
    const QList<QAction*> actions = preview.findChildren<QAction*>();
    for (QAction* action : actions) {
        const QString text = action->text().remove(u'&');
        if (text.startsWith(QStringLiteral("Print")) ||
            text.startsWith(QStringLiteral("Page setup")))
            action->setVisible(false);
    }
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* target) {
        device.resolution = target->resolution();
        PreviewSurface surface(*target, device);
        try {
            run(surface);
        } catch (const JobFailure&) {
        }
    });
    preview.exec();
}

void PrintOpt::savePdfClicked()
{
    const QString path = choosePdfFile(this, m_screens, QStringLiteral("Labels"));
    if (path.isEmpty())
        return;
    const LabelRun run = startRun();
    std::optional<LabelJobStop> stop;
    const bool written = savePdf(run.owner, run.screens, path, labelStockDevice(run.stock),
                                 QStringLiteral("Saving labels..."), run.pages(),
                                 [&](PrintSurface& surface) { stop = run(surface); });
    // A file that could not be written has been told of already.
    if (written)
        run.out(stop);
}
