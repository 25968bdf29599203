/*
 * Builds the dispatch statistics screen and fills it from one reading of the history over a typed
 * period. readHistory checks the two dates, reads the history behind a ScanDialog, keeps the
 * outcome in m_result and hands it to showResult. showResult writes the totals and the three fixed
 * tables, then calls showGrouping for the per-period table. Charts are drawn lazily: each pane
 * carries a drawn flag that new figures clear, and only the visible tab's chart is drawn, with
 * another drawn when its tab is shown. Tab indices, PaneIndex values and m_panes slots are used
 * interchangeably, as are combo indices and Grouping values, so their orders must agree.
 */
#include "screens/history/statistics.h"

#include <algorithm>
#include <memory>

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/common/checked_save.h"
#include "core/common/clock.h"
#include "core/common/code_page.h"
#include "core/common/csv_text.h"
#include "core/common/message_service.h"
#include "screens/common/enter_key.h"
#include "screens/common/file_chooser.h"
#include "screens/common/screen_history.h"
#include "screens/common/screen_layout.h"
#include "screens/common/screens.h"
#include "screens/history/scan_progress.h"
#include "screens/history/statistics_charts.h"
#include "screens/history/statistics_table.h"

using namespace dispatchstatistics;

namespace
{

// The 100 years that readHistory's warning names, counted in days. It bounds how many day rows one
// period can produce.
constexpr qint64 MostDays = 36525;

// Always two decimals, with a point and no grouping, whatever the screens' locale: 1234.5 becomes
// 1234.50.
QString plainWeight(double kgs)
{
    return QString::number(kgs, 'f', 2);
}

void warn(Screens& screens, const QString& text)
{
    screens.messages().show(text, QStringLiteral("Warning!"), MessageService::Icon::Exclamation);
}

// A date typed as the history's dates are: the locale's short format, day/month/year or
// year-month-day.
QLineEdit* dateBox(QWidget* parent, const char* name, const QLocale& locale, QDate date)
{
    auto* box = new QLineEdit(locale.toString(date, QLocale::ShortFormat), parent);
    box->setObjectName(QString::fromLatin1(name));
    // Wide enough for the pattern 00/00/00000 in the box's own font, plus 16 pixels.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    return box;
}

QDate typedDate(const QLineEdit* box, const QLocale& locale)
{
    // The text is converted to Windows-1252 before DateReader parses it with the given locale.
    // readHistory rejects any date that comes back invalid.
    return DateReader(locale).read(codepage::toWindows1252(box->text()));
}

// The finest grouping that draws the period in at most about 60 bars; months however many.
Grouping fittingGrouping(QDate from, QDate to)
{
    constexpr qint64 MostBars = 60;
    // Both ends count, so a period whose first and last days are 59 days apart holds 60 days and
    // still gets Day.
    if (from.daysTo(to) + 1 <= MostBars)
        return Grouping::Day;
    // Counts the weeks touched as the distance between the starts of the first and last weeks,
    // divided by seven, plus one. A 365-day year has its ends 364 days apart, which touches 53
    // weeks and so gets Week.
    if (periodStart(from, Grouping::Week).daysTo(periodStart(to, Grouping::Week)) / 7 + 1 <=
        MostBars)
        return Grouping::Week;
    // Month has no bar limit here. drawChart shows only a title once even the months exceed its
    // own limit of 400.
    return Grouping::Month;
}

// The table as its view shows it: in the order the user sorted it, numbers written plainly.
QList<QList<csvtext::Cell>> tableRows(const StatisticsTable& model)
{
    QList<QList<csvtext::Cell>> rows;
    QList<csvtext::Cell> headings;
    for (int c = 0; c < model.columnCount(); ++c)
        headings.append({model.headerData(c, Qt::Horizontal).toString(), false});
    rows << headings;
    for (int r = 0; r < model.rowCount(); ++r) {
        QList<csvtext::Cell> row;
        for (int c = 0; c < model.columnCount(); ++c) {
            // ValueRole gives the raw value rather than the view's text, so weights go out through
            // plainWeight and other numbers unformatted. Strings and headings get false as the
            // cell's flag; every other value gets true.
            const QVariant value = model.index(r, c).data(StatisticsTable::ValueRole);
            if (value.typeId() == QMetaType::Double)
                row.append({plainWeight(value.toDouble()), true});
            else if (value.typeId() == QMetaType::QString)
                row.append({value.toString(), false});
            else
                row.append({value.toString(), true});
        }
        rows << row;
    }
    return rows;
}

} // namespace

// On failure it warns with the loader's error and returns nullptr, so a caller has to check the
// result before showing the screen.
Statistics* Statistics::make(Screens& screens)
{
    QString error;
    StatisticsCharts* charts = StatisticsCharts::load(screens.seams().moduleFolder, &error);
    if (!charts) {
        warn(screens, QStringLiteral("The statistics cannot be shown: their charts could not be "
                                     "loaded (%1). Installing the program again may mend this.")
                          .arg(error));
        return nullptr;
    }
    return new Statistics(screens, *charts);
}

Statistics::Statistics(Screens& screens, StatisticsCharts& charts)
    : m_screens(screens), m_charts(charts)
{
    setWindowTitle(QStringLiteral("Dispatch Statistics."));
    setAutoFillBackground(true);
    const QLocale locale = screens.seams().locale;
    // Today comes from the screens' clock when one is set, else from the system date. The default
    // period follows the same clock that ScanDialog times itself by.
    const QDate today =
        screens.seams().clock ? screens.seams().clock->now().date() : QDate::currentDate();

    auto* column = new QVBoxLayout(this);
    QLabel* title = makeScreenTitle(this, QStringLiteral("Dispatch Statistics"), screens);
    title->setMinimumHeight(title->height());
    column->addWidget(title);

    // The period: twelve months, this one the last of them.
    auto* period = new QHBoxLayout;
    column->addLayout(period);
    auto caption = [this, period](int index, const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(index));
        label->setBuddy(buddy);
        period->addWidget(label);
        period->addWidget(buddy);
    };
    // Starts on the first day of the month eleven months back. If today falls in June, the period
    // runs from the 1st of July of the previous year to today.
    m_from =
        dateBox(this, "FromDate", locale, QDate(today.year(), today.month(), 1).addMonths(-11));
    m_to = dateBox(this, "ToDate", locale, today);
    m_grouping = new QComboBox(this);
    m_grouping->setObjectName(QStringLiteral("Grouping"));
    m_grouping->addItems({QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month")});
    // The combo's rows are Day, Week, Month, and its index is cast to and from Grouping here, in
    // showGrouping and in drawChart. The two orders must therefore match.
    m_grouping->setCurrentIndex(int(Grouping::Month));
    caption(0, QStringLiteral("&From:"), m_from);
    caption(1, QStringLiteral("&To:"), m_to);
    caption(2, QStringLiteral("&Group by:"), m_grouping);
    auto* show = new QPushButton(QStringLiteral("&Show"), this);
    show->setObjectName(QStringLiteral("ShowButton"));
    period->addWidget(show);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("StateLabel"));
    period->addWidget(m_state, 1);

    // Totals of the period, and what could not be counted.
    auto* boxes = new QHBoxLayout;
    column->addLayout(boxes);
    auto* totals = new QGroupBox(QStringLiteral("Totals for the period"), this);
    totals->setObjectName(QStringLiteral("TotalsBox"));
    auto* notCounted = new QGroupBox(QStringLiteral("Not counted or not added"), this);
    notCounted->setObjectName(QStringLiteral("NotCountedBox"));
    boxes->addWidget(totals);
    boxes->addWidget(notCounted);
    boxes->addStretch(1);
    const char* const TotalNames[] = {"Consignments", "Packages", "Weight", "CodCount", "CodSum"};
    const char* const TotalCaptions[] = {
        "Consignments:", "Packages:", "Weight (kg):", "COD consignments:", "COD total:"};
    const char* const NotNames[] = {"DateNotReadable", "ItemsNotNumber", "KgsNotNumber",
                                    "CodNotNumber", "DeletedRows"};
    const char* const NotCaptions[] = {"Date not readable:", "Items not a number:",
                                       "Kgs not a number:", "COD not a number:", "Deleted rows:"};
    // Each box in two columns of caption and figure, three lines high.
    auto place = [](QGridLayout* grid, int i, QLabel* caption, QLabel* figure) {
        // Items 0 to 2 fill rows 0 to 2 of columns 0 and 1, and items 3 and 4 go to columns 2 and
        // 3. For example, item 4 sits on row 1, in columns 2 and 3.
        grid->addWidget(caption, i % 3, 2 * (i / 3));
        grid->addWidget(figure, i % 3, 2 * (i / 3) + 1);
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Sized for a figure as wide as 0,000,000.00, so the boxes keep their width as the figures
        // change.
        figure->setMinimumWidth(
            figure->fontMetrics().horizontalAdvance(QStringLiteral("0,000,000.00")));
        grid->setHorizontalSpacing(12);
    };
    auto* totalsGrid = new QGridLayout(totals);
    auto* notGrid = new QGridLayout(notCounted);
    // The captions, names and labels line up by index with the arrays that showResult writes:
    // consignments, packages, weight, COD count and COD sum, then the five not-counted figures in
    // the same order.
    for (int i = 0; i < 5; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(TotalCaptions[i]), totals);
        caption->setObjectName(QStringLiteral("Label2(%1)").arg(i));
        m_totals[i] = new QLabel(totals);
        m_totals[i]->setObjectName(QString::fromLatin1(TotalNames[i]));
        place(totalsGrid, i, caption, m_totals[i]);
        auto* notCaption = new QLabel(QString::fromLatin1(NotCaptions[i]), notCounted);
        notCaption->setObjectName(QStringLiteral("Label3(%1)").arg(i));
        m_notCounted[i] = new QLabel(notCounted);
        m_notCounted[i]->setObjectName(QString::fromLatin1(NotNames[i]));
        place(notGrid, i, notCaption, m_notCounted[i]);
    }

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Charts"));
    m_tabs->tabBar()->setObjectName(QStringLiteral("ChartTabs"));
    column->addWidget(m_tabs, 1);
    // Each page is inserted at its PaneIndex, and drawShownChart and both exports read the current
    // tab index as that PaneIndex. The panes must therefore be made in PaneIndex order.
    m_panes[Periods] =
        makePane(Periods, "Period", QStringLiteral("&Per period"),
                 QStringLiteral("Consignments per period"), QStringLiteral("Period"));
    m_panes[Services] =
        makePane(Services, "Service", QStringLiteral("By ser&vice"),
                 QStringLiteral("Consignments by service"), QStringLiteral("Service"));
    m_panes[Packs] =
        makePane(Packs, "Pack", QStringLiteral("By pac&kage type"),
                 QStringLiteral("Consignments by package type"), QStringLiteral("Package type"));
    m_panes[Customers] =
        makePane(Customers, "Customer", QStringLiteral("Top 2&0 customers"),
                 QStringLiteral("Top 20 customers by consignments"), QStringLiteral("Customer"));

    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    buttons->addStretch(1);
    const std::pair<const char*, const char*> Exports[] = {{"ExportCsv", "Export table (CS&V)..."},
                                                           {"ExportPng", "Save chart as P&NG..."},
                                                           {"ExportPdf", "Save chart as PD&F..."}};
    QPushButton* exportButtons[3];
    for (int i = 0; i < 3; ++i) {
        exportButtons[i] = new QPushButton(QString::fromLatin1(Exports[i].second), this);
        exportButtons[i]->setObjectName(QString::fromLatin1(Exports[i].first));
        buttons->addWidget(exportButtons[i]);
    }

    connect(show, &QPushButton::clicked, this, &Statistics::readHistory);
    // Leaving a date box reads the history again only when either parsed date differs from the
    // last kept result, so just tabbing through the boxes reads nothing.
    connect(m_from, &QLineEdit::editingFinished, this, &Statistics::readIfPeriodChanged);
    connect(m_to, &QLineEdit::editingFinished, this, &Statistics::readIfPeriodChanged);
    connect(m_grouping, &QComboBox::currentIndexChanged, this, &Statistics::showGrouping);
    // activated fires only for a choice the user makes. From then on, readHistory stops picking a
    // grouping by itself, while currentIndexChanged rebuilds the period table on any change.
    connect(m_grouping, &QComboBox::activated, this, [this] { m_groupingPicked = true; });
    connect(m_tabs, &QTabWidget::currentChanged, this, &Statistics::drawShownChart);
    connect(exportButtons[0], &QPushButton::clicked, this, &Statistics::exportTable);
    connect(exportButtons[1], &QPushButton::clicked, this, [this] { exportChart("PNG"); });
    connect(exportButtons[2], &QPushButton::clicked, this, [this] { exportChart("PDF"); });
    enterPressesButtons(this);

    // The first reading runs from the constructor, so the screen opens with the default period's
    // figures or with a warning.
    readHistory();
}

Statistics::Pane Statistics::makePane(PaneIndex index, const char* name, const QString& tab,
                                      const QString& what, const QString& firstHeading)
{
    auto* page = new QWidget(m_tabs);
    page->setObjectName(QString::fromLatin1(name) + QStringLiteral("Page"));
    auto* row = new QHBoxLayout(page);
    Pane pane;
    pane.chart = m_charts.makeView(page);
    pane.chart->setObjectName(QString::fromLatin1(name) + QStringLiteral("Chart"));
    pane.chart->setAccessibleName(what + QStringLiteral(" chart"));
    // Chart views take no focus, so Tab moves only between the inputs, tables and buttons.
    pane.chart->setFocusPolicy(Qt::NoFocus);
    pane.table = new QTableView(page);
    pane.table->setObjectName(QString::fromLatin1(name) + QStringLiteral("Table"));
    pane.table->setAccessibleName(what);
    // Tab leaves the table instead of walking its cells.
    pane.table->setTabKeyNavigation(false);
    pane.table->setSortingEnabled(true);
    pane.table->verticalHeader()->hide();
    pane.table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pane.table->horizontalHeader()->setStretchLastSection(true);
    pane.chart->setMinimumSize(240, 180);
    pane.model = new StatisticsTable(firstHeading, m_screens.seams().locale, pane.table);
    pane.table->setModel(pane.model);
    // Shown in the order it was counted in until the user sorts it.
    pane.table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    row->addWidget(pane.chart, 3);
    row->addWidget(pane.table, 2);
    // The base name offered when exporting, for example statistics-service for the Service pane.
    // exportTable and exportChart add the extension.
    pane.file = QStringLiteral("statistics-%1").arg(QString::fromLatin1(name).toLower());
    m_tabs->insertTab(index, page, tab);
    return pane;
}

void Statistics::readIfPeriodChanged()
{
    const QLocale& locale = m_screens.seams().locale;
    // Compared as parsed dates, so an edit that still names the same two days reads nothing again.
    if (typedDate(m_from, locale) != m_result.from || typedDate(m_to, locale) != m_result.to)
        readHistory();
}

void Statistics::readHistory()
{
    const QDate from = typedDate(m_from, m_screens.seams().locale);
    const QDate to = typedDate(m_to, m_screens.seams().locale);
    // The example date in the warning is written in the locale's short format, the format the
    // boxes start in.
    if (!from.isValid() || !to.isValid()) {
        warn(m_screens, QStringLiteral("Please type the first and the last date of the period, "
                                       "for example %1.")
                            .arg(m_screens.seams().locale.toString(QDate(2026, 12, 14),
                                                                   QLocale::ShortFormat)));
        return;
    }
    if (from > to) {
        warn(m_screens, QStringLiteral("The first date of the period is after its last date."));
        return;
    }
    // Each day of the period may become a row of the table.
    if (from.daysTo(to) > MostDays) {
        warn(m_screens, QStringLiteral("The period can be at most 100 years long."));
        return;
    }
    const auto history = screenHistory(m_screens);
    const qint64 size = history->progressTotal();
    // Checked after the reading: if the screen was deleted while the progress dialog ran the event
    // loop, nothing of this object is touched.
    QPointer<Statistics> self(this);

    Result result;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The scope guard restores the cursor however the block is left, an exception from the
        // reading included.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        // The progress bar only for a reading that takes more than a second. It runs the event
        // loop: this screen may be closed inside it, which ends the reading.
        ScanDialog progress(m_screens, this, QStringLiteral("Reading the dispatch history..."),
                            QStringLiteral("StatisticsProgress"), size);
        result = history->statistics(from, to, m_screens.seams().locale, std::ref(progress));
    }
    if (!self)
        return;
    // A cancelled reading leaves m_result, the tables and the charts untouched; only the state
    // line changes.
    if (result.cancelled) {
        m_state->setText(QStringLiteral("Reading was cancelled: the figures shown are as before."));
        return;
    }
    m_result = std::move(result);
    // Until the user has picked a grouping, each new period gets the one that fittingGrouping
    // chooses. The blocker keeps currentIndexChanged from calling showGrouping early.
    if (!m_groupingPicked) {
        // Drawn once, by showResult().
        const QSignalBlocker quiet(m_grouping);
        m_grouping->setCurrentIndex(int(fittingGrouping(m_result.from, m_result.to)));
    }
    // Damaged records hide nothing after them, but the figures leave them out: said beside
    // the period, as the history screen says them.
    m_state->setText(
        m_result.damaged == 0
            ? QString()
            : QStringLiteral("%1 damaged records were skipped.").arg(m_result.damaged));
    showResult();
    // A reading error still leaves the partial figures on screen, and the warning comes after they
    // are shown.
    if (!m_result.error.isEmpty())
        warn(m_screens, QStringLiteral("The dispatch history could not be read to its end: %1. "
                                       "The figures shown are incomplete.")
                            .arg(m_result.error));
}

void Statistics::showResult()
{
    // Figures here use the locale's formatting, unlike the plain numbers in the CSV export.
    const QLocale locale = m_screens.seams().locale;
    const Result& r = m_result;
    m_totals[0]->setText(locale.toString(r.total.consignments));
    m_totals[1]->setText(locale.toString(r.total.packages));
    m_totals[2]->setText(locale.toString(r.total.weight, 'f', 2));
    m_totals[3]->setText(locale.toString(r.codCount));
    m_totals[4]->setText(locale.toString(r.codSum, 'f', 2));
    const qint64 notCounted[] = {r.dateNotReadable, r.itemsNotNumber, r.kgsNotNumber,
                                 r.codNotNumber, r.deletedRows};
    for (int i = 0; i < 5; ++i)
        m_notCounted[i]->setText(locale.toString(notCounted[i]));

    // These three tables depend only on the reading. The per-period rows also depend on the
    // grouping, so showGrouping builds them.
    m_panes[Services].model->setRows(r.services);
    m_panes[Packs].model->setRows(r.packs);
    m_panes[Customers].model->setRows(r.topCustomers);
    // Every chart has to be drawn again from the new figures, but only the visible one is drawn
    // now.
    for (Pane& pane : m_panes)
        pane.drawn = false;
    showGrouping();
}

void Statistics::showGrouping()
{
    std::vector<Named> periods;
    // periods() builds the list afresh for the chosen grouping, and the names are moved out of it
    // because the list is not kept.
    for (Period& p : m_result.periods(Grouping(m_grouping->currentIndex())))
        periods.push_back({std::move(p.name), p.sums});
    m_panes[Periods].model->setRows(std::move(periods));
    m_panes[Periods].drawn = false;
    // Every table's sort indicator is cleared, the state makePane starts each table in.
    for (const Pane& pane : m_panes)
        pane.table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    drawShownChart();
}

void Statistics::drawShownChart()
{
    // Also runs on each tab change, so a pane left undrawn by new figures is drawn the first time
    // its tab is shown.
    drawChart(PaneIndex(m_tabs->currentIndex()));
}

// A chart drawn from its table's rows in the order counted, however the user sorted them.
void Statistics::drawChart(PaneIndex index)
{
    Pane& pane = m_panes[index];
    // Drawn once per set of figures; showResult and showGrouping clear the flag.
    if (pane.drawn)
        return;
    pane.drawn = true;
    const std::vector<Named>& rows = pane.model->rows();
    // Services and package types are pies. Customers and periods are bar charts of names and sums.
    if (index == Services || index == Packs) {
        m_charts.pie(pane.chart,
                     index == Services ? QStringLiteral("Consignments by service")
                                       : QStringLiteral("Consignments by package type"),
                     rows);
        return;
    }
    QStringList names;
    std::vector<Sums> sums;
    names.reserve(qsizetype(rows.size()));
    sums.reserve(rows.size());
    for (const Named& row : rows) {
        names << row.name;
        sums.push_back(row.sums);
    }
    if (index == Customers) {
        m_charts.bars(pane.chart, QStringLiteral("Top 20 customers by consignments"), names, sums);
        return;
    }
    const auto grouping = Grouping(m_grouping->currentIndex());
    // Indexed by int(grouping), so these titles follow the combo's Day, Week, Month order.
    static const QString Titles[] = {QStringLiteral("Consignments per day"),
                                     QStringLiteral("Consignments per week"),
                                     QStringLiteral("Consignments per month")};
    // More bars than that are no picture; the table still holds every period.
    constexpr qsizetype MostBars = 400;
    // For example, Day grouping over two years gives about 730 periods, more than 400, so only a
    // title is drawn.
    if (names.size() <= MostBars)
        m_charts.bars(pane.chart, Titles[int(grouping)], names, sums);
    else
        m_charts.titleOnly(
            pane.chart, Titles[int(grouping)] +
                            QStringLiteral(": too many periods to draw; choose a longer grouping "
                                           "or a shorter period"));
}

void Statistics::exportTable()
{
    // The current tab's table is the one exported, offered under its pane's file name with .csv in
    // the home folder.
    const Pane& pane = m_panes[m_tabs->currentIndex()];
    const QString path =
        FileChooser::of(m_screens.seams().files)
            .saveFileName(this, QStringLiteral("Export Statistics"),
                          QDir(QDir::homePath()).filePath(pane.file + QStringLiteral(".csv")),
                          QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    // csvtext::save reports a failure through error, which the warning then quotes.
    if (!csvtext::save(path, csvtext::document(tableRows(*pane.model)), &error))
        warn(m_screens, QStringLiteral("The table could not be exported: %1").arg(error));
}

void Statistics::exportChart(const char* format)
{
    // Any format other than PDF is written as PNG.
    const bool pdf = qstrcmp(format, "PDF") == 0;
    const Pane& pane = m_panes[m_tabs->currentIndex()];
    const QString extension = pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
    const QString path =
        FileChooser::of(m_screens.seams().files)
            .saveFileName(this, QStringLiteral("Save Chart"),
                          QDir(QDir::homePath()).filePath(pane.file + extension),
                          pdf ? QStringLiteral("PDF files (*.pdf);;All files (*)")
                              : QStringLiteral("PNG images (*.png);;All files (*)"));
    if (path.isEmpty())
        return;
    // The dialog ran the event loop: take the chart again, drawn if it was not yet.
    drawShownChart();
    // The view is looked up by the current tab after drawing, not kept from before the file
    // dialog.
    QWidget* view = m_panes[m_tabs->currentIndex()].chart;
    CheckedSave file(path);
    // drawn carries each step's outcome: opening the file, then beginning and ending the painter
    // or saving the grab, and a failure skips what follows. When the file gives no error text, the
    // warning says the chart could not be drawn.
    bool drawn = file.open(QIODevice::WriteOnly);
    if (drawn && pdf) {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setTitle(m_charts.title(view));
        writer.setCreator(QStringLiteral("Tavrolet"));
        QPainter painter;
        drawn = painter.begin(&writer);
        if (drawn) {
            // Drawn as vectors, scaled to the page with the chart's proportions.
            m_charts.render(view, painter, QRectF(painter.viewport()));
            drawn = painter.end();
        }
    } else if (drawn) {
        // The PNG holds the widget's pixels at its on-screen size, unlike the PDF's vector
        // drawing.
        drawn = view->grab().save(&file, "PNG");
    }
    // Only commit() says whether the bytes reached the disk.
    if (!drawn || !file.commit())
        warn(m_screens,
             QStringLiteral("The chart could not be saved: %1")
                 .arg(file.errorString().isEmpty() ? QStringLiteral("it could not be drawn")
                                                   : file.errorString()));
}
