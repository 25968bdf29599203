#include "screens/history/form3.h"

#include <algorithm>

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include "core/common/job_failure.h"
#include "core/common/message_service.h"
#include "core/common/twips.h"
#include "core/dispatch/label_job.h"
#include "core/history/history_columns.h"
#include "core/history/history_reprint.h"
#include "core/history/history_search.h"
#include "screens/common/details_panel.h"
#include "screens/common/enter_key.h"
#include "screens/common/msflexgrid.h"
#include "screens/common/screen_history.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/history/history_export_action.h"
#include "screens/history/pick_combo.h"
#include "screens/history/scan_progress.h"
#include "screens/printing/print_opt.h"
#include "screens/settings/form2.h"

namespace
{

constexpr int GridTop = 840;
constexpr int GridHeight = 2505;
constexpr int SearchBoxWidth = 12795;
constexpr int SearchBoxHeight = 1000;
constexpr int Gap = 150;
constexpr int DetailsHeight = 2600;

// The search inputs, left to right: caption above, input below.
constexpr int CaptionTop = 120;
constexpr int InputTop = 390;
constexpr int InputHeight = 330;
// The result line and the damaged records, one line each, under the inputs.
constexpr int LineHeight = 210;
constexpr int ResultWidth = 4000;
struct Input {
    const char* name;
    const char* caption;
    int left, width;
};
constexpr Input Inputs[] = {{"Combo1", "Deliverd to:", 120, 3000},
                            {"Combo2", "Postcode:", 3240, 1500},
                            {"Text1", "Items:", 4860, 800},
                            {"Combo4", "Consignment No:", 5780, 2000},
                            {"Text2", "Date: ", 7900, 1300}};
constexpr int ButtonWidth = 1200;
constexpr int ButtonHeight = 375;
constexpr int ReprintWidth = 1500;

constexpr DetailBox DetailBoxes[] = {
    {0, 1, nullptr, 240, 360},          {1, 2, nullptr, 240, 690},
    {2, 3, nullptr, 240, 1020},         {3, 4, nullptr, 240, 1350},
    {4, 5, nullptr, 240, 1680},         {5, 6, nullptr, 240, 2010},
    {6, 16, "Attn:", 5400, 360},        {7, 7, "Items:", 5400, 690},
    {8, 8, "Weight:", 5400, 1020},      {9, 9, "Pack:", 5400, 1350},
    {10, 10, "Cons.No.:", 5400, 1680},  {11, 11, "Service:", 5400, 2010},
    {12, 12, "Date:", 9600, 360},       {14, 14, "COD:", 9600, 690},
    {15, 15, "Invoice No:", 9600, 1020}};

// The hourglass for as long as it lives.
struct BusyPointer {
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace

Form3::Form3(Screens& screens) : m_screens(screens)
{
    setWindowTitle(QStringLiteral("History."));
    setAutoFillBackground(true);
    m_title = makeScreenTitle(this, QStringLiteral("History"), screens);
    const int windowWidth = mainWindowWidthTwips(screens);

    m_grid = new MSFlexGrid(this);
    // Rows are picked for a reprint with click, Ctrl+click and Shift+click, or Shift+arrows.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setTopTwips(GridTop);
    m_grid->setHeightTwips(GridHeight);
    // Arrows move between cells; Tab goes on to the search.
    m_grid->setTabKeyNavigation(false);
    m_grid->setAccessibleName(QStringLiteral("History results"));
    connect(m_grid, &MSFlexGrid::EnterCell, this, &Form3::showDetails);

    auto* searchBox = new QGroupBox(this);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    const int searchTop = GridTop + GridHeight + Gap;
    // Centred; in a window narrower than the box it starts at the left edge, where the screen
    // can scroll to it.
    searchBox->setGeometry(twips::rect(std::max(0, (windowWidth - SearchBoxWidth) / 2), searchTop,
                                       SearchBoxWidth, SearchBoxHeight));
    QWidget* inputs[std::size(Inputs)];
    for (std::size_t i = 0; i < std::size(Inputs); ++i) {
        const Input& in = Inputs[i];
        auto* caption = new QLabel(QString::fromLatin1(in.caption), searchBox);
        caption->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        caption->setGeometry(twips::rect(in.left, CaptionTop, in.width, InputTop - CaptionTop));
        QWidget* input = in.name[0] == 'C' ? static_cast<QWidget*>(new PickCombo(searchBox))
                                           : new QLineEdit(searchBox);
        input->setObjectName(QString::fromLatin1(in.name));
        input->setGeometry(twips::rect(in.left, InputTop, in.width, InputHeight));
        caption->setBuddy(input);
        inputs[i] = input;
    }
    m_combo1 = static_cast<PickCombo*>(inputs[0]);
    m_combo2 = static_cast<PickCombo*>(inputs[1]);
    m_text1 = static_cast<QLineEdit*>(inputs[2]);
    m_combo4 = static_cast<PickCombo*>(inputs[3]);
    m_text2 = static_cast<QLineEdit*>(inputs[4]);

    const Input& date = Inputs[std::size(Inputs) - 1];
    const int buttonLeft = date.left + date.width + Gap;
    auto* searchButton = new QPushButton(QStringLiteral("Search"), searchBox);
    searchButton->setObjectName(QStringLiteral("Command1"));
    searchButton->setGeometry(twips::rect(buttonLeft, CaptionTop, ButtonWidth, ButtonHeight));
    auto* clearButton = new QPushButton(QStringLiteral("Clear."), searchBox);
    clearButton->setObjectName(QStringLiteral("ClearButton"));
    clearButton->setGeometry(
        twips::rect(buttonLeft, CaptionTop + ButtonHeight + 50, ButtonWidth, ButtonHeight));
    // Beside "Clear.".
    const int reprintLeft = buttonLeft + ButtonWidth + Gap;
    auto* reprintButton = new QPushButton(QStringLiteral("Reprint labels"), searchBox);
    reprintButton->setObjectName(QStringLiteral("Reprint"));
    reprintButton->setGeometry(
        twips::rect(reprintLeft, CaptionTop + ButtonHeight + 50, ReprintWidth, ButtonHeight));
    connect(searchButton, &QPushButton::clicked, this, &Form3::search);
    connect(clearButton, &QPushButton::clicked, this, &Form3::clearSearch);
    connect(reprintButton, &QPushButton::clicked, this, &Form3::reprint);

    // The result line under the inputs, where it has room for any count on one line; the
    // damaged records beside it.
    const Input& first = Inputs[0];
    const int lineTop = InputTop + InputHeight + 15;
    m_searchBx = new QLabel(searchBox);
    m_searchBx->setObjectName(QStringLiteral("SearchBx"));
    m_searchBx->setGeometry(twips::rect(first.left, lineTop, ResultWidth, LineHeight));
    m_damagedBx = new QLabel(searchBox);
    m_damagedBx->setObjectName(QStringLiteral("DamagedBx"));
    m_damagedBx->setGeometry(twips::rect(first.left + ResultWidth + Gap, lineTop,
                                         buttonLeft - Gap - (first.left + ResultWidth + Gap),
                                         LineHeight));

    m_details = new DetailsPanel(this, DetailBoxes);
    auto* details = m_details;

    // Opening: laid out once, here; the pick lists from one pass over the file.
    SetTheGrid();
    m_searchBx->setText(QStringLiteral(" "));
    details->setGeometry(twips::rect(m_grid->leftTwips(), searchTop + SearchBoxHeight + Gap,
                                     m_grid->widthTwips(), DetailsHeight));
    // The statistics of the whole history, left of the export.
    auto* statisticsButton = new QPushButton(QStringLiteral("Statistics..."), this);
    statisticsButton->setObjectName(QStringLiteral("StatisticsButton"));
    statisticsButton->setGeometry(twips::rect(
        m_grid->leftTwips() + m_grid->widthTwips() - 2 * ButtonWidth - Gap,
        searchTop + SearchBoxHeight + Gap + DetailsHeight + Gap, ButtonWidth, ButtonHeight));
    connect(statisticsButton, &QPushButton::clicked, this,
            [this] { m_screens.openMaximized(QStringLiteral("Statistics")); });
    // The results to a spreadsheet, under the details, at the grid's right edge.
    auto* exportButton = new QPushButton(QStringLiteral("Export..."), this);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    exportButton->setGeometry(twips::rect(m_grid->leftTwips() + m_grid->widthTwips() - ButtonWidth,
                                          searchTop + SearchBoxHeight + Gap + DetailsHeight + Gap,
                                          ButtonWidth, ButtonHeight));
    connect(exportButton, &QPushButton::clicked, this,
            [this] { historyexport::exportResults(this, m_screens, *m_grid->gridModel()); });
    enterPressesButtons(this);
    const auto history = screenHistory(m_screens);
    historysearch::PickLists lists;
    {
        // A history whose index has to be made again is read here, once: a long reading shows
        // its progress, and Cancel opens the screen with empty lists. The screen has no parent
        // yet, so nothing the dialog's event loop does can take it away.
        ScanDialog progress(m_screens, this, QStringLiteral("Reading the dispatch history..."),
                            QStringLiteral("PickListProgress"), history->progressTotal());
        lists = history->pickLists(std::ref(progress));
    }
    m_combo1->setValues(std::move(lists.deliverTo));
    m_combo2->setValues(std::move(lists.postCode));
    m_combo4->setValues(std::move(lists.consigNo));
    showDamaged(lists.damaged);
    showUnreachable(history->error());
    m_text1->clear();
    m_text2->clear();
}

void Form3::SetTheGrid()
{
    m_searchBx->setText(QStringLiteral(" "));
    showDamaged(0);
    const int titleWidth = twips::fromPixels(m_title->width());
    m_grid->setLeftTwips(twips::fromPixels(m_title->x()));
    m_grid->setTopTwips(GridTop);
    m_grid->setWidthTwips(titleWidth);
    m_grid->setFormatString(historycolumns::formatString());
    const auto widths = historycolumns::widths(titleWidth);
    for (int c = 0; c < historycolumns::Count; ++c)
        m_grid->setColWidth(c, widths[c]);
    m_grid->setRows(10);
}

void Form3::search()
{
    emptyDetails();
    const QPointer<Form3> self(this);
    const auto history = screenHistory(m_screens);
    const historysearch::Query query{m_combo1->currentText(), m_combo2->currentText(),
                                     m_text1->text(), m_combo4->currentText(), m_text2->text()};
    std::shared_ptr<historysearch::Matches> found;
    QString error;
    {
        const BusyPointer busy;
        m_grid->clear();
        m_grid->setRows(10);
        SetTheGrid();
        m_found.reset();
        // Hidden while it fills, so that it is drawn once, at the end.
        m_grid->hide();
        // A long search shows its progress and can be cancelled. The dialog runs the event
        // loop: this screen may be closed inside it, which ends the search.
        ScanDialog progress(m_screens, this, QStringLiteral("Searching the dispatch history..."),
                            QStringLiteral("SearchProgress"), history->progressTotal());
        found =
            std::make_shared<historysearch::Matches>(history->search(query, std::ref(progress)));
        error = history->error();
    }
    if (!self)
        return;
    m_found = found;
    historycolumns::fill(*m_grid->gridModel(), m_found);
    m_grid->show();
    const QString count = QString::number(found->size());
    m_searchBx->setText(found->cancelled()
                            ? QStringLiteral("Cancelled: %1 results found so far.").arg(count)
                            : count + QStringLiteral(" results have been found."));
    showDamaged(found->damaged());
    showUnreachable(error);
    emptyDetails();
}

void Form3::clearSearch()
{
    m_grid->clear();
    m_found.reset();
    SetTheGrid();
    for (QComboBox* c : {static_cast<QComboBox*>(m_combo1), static_cast<QComboBox*>(m_combo2),
                         static_cast<QComboBox*>(m_combo4)}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    m_text1->clear();
    m_text2->clear();
    emptyDetails();
}

void Form3::reprint()
{
    const historysearch::Matches none;
    const historysearch::Matches& found = m_found ? *m_found : none;
    const std::vector<qsizetype> chosen =
        historyreprint::matchesInRows(found, m_grid->selectedRows());
    if (chosen.empty()) {
        m_screens.messages().show(QStringLiteral("Please HIGHLIGHT the consignments to reprint."),
                                  QStringLiteral("Re-Select..."), MessageService::Icon::None);
        return;
    }
    // The labels come from the file as it is now: it must still hold the records found.
    found.forgetRead();
    for (const qsizetype m : chosen) {
        if (!found.readable(m)) {
            m_screens.messages().show(
                QStringLiteral("The consignments could not be read again from the history "
                               "file. Please search again."),
                QStringLiteral("Warning!"), MessageService::Icon::Exclamation);
            return;
        }
    }
    try {
        historyreprint::writeJob(found, chosen,
                                 m_screens.seams().dataFile(QStringLiteral("printlabels.txt")));
    } catch (const LabelJobFailure& failure) {
        tellLabelJobStopped(m_screens.messages(), failure.stop());
        return;
    } catch (const JobFailure&) {
        return;
    }
    // The question runs the event loop: nothing of this screen is used after it.
    Screens& screens = m_screens;
    if (!senderReadyForLabels(screens))
        return;
    // No dispatch list to take the stock from: it is chosen on the printer choice itself.
    if (auto* printOpt = screens.obtain<PrintOpt>())
        printOpt->chooseStockHere();
    screens.execDialog(QStringLiteral("PrintOpt"));
}

void Form3::showDetails()
{
    m_details->showSelectedRow(*m_grid);
}

void Form3::showDamaged(qsizetype damaged)
{
    m_damagedBx->setText(damaged == 0 ? QString()
                                      : QString::number(damaged) +
                                            QStringLiteral(" damaged records were skipped."));
}

// Beside the result line, so that an empty list is not taken for an empty history.
void Form3::showUnreachable(const QString& error)
{
    m_damagedBx->setToolTip(error);
    if (error.isEmpty())
        return;
    m_damagedBx->setText(QStringLiteral("The shared history cannot be reached."));
}

void Form3::emptyDetails()
{
    m_details->clear();
}
