#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "core/common/flex_grid_model.h"
#include "core/courier/dispatch_sheet.h"
#include "core/dispatch/record_line.h"
#include "core/printing/pdf_surface.h"
#include "core/printing/print_a4_single.h"
#include "dialog_hook.h"
#include "file_tools.h"
#include "keyboard_access.h"
#include "recording_tools.h"
#include "screen_tools.h"
#include "screens/common/msflexgrid.h"
#include "screens/courier/print_fax_list.h"
#include "screens/courier/select_printer.h"
#include "screens/dispatch/flex.h"
#include "screens/printing/qt_printer_facility.h"
#include "screens/settings/timer_form.h"
#include "screens/shell/mdi_form1.h"
#include "support/pdf_tools.h"
#include "test_desk.h"

using namespace screentools;

namespace
{

const QDate Monday(2026, 12, 14);

QByteArray timerLine(const char* hour, const char* minute, bool on)
{
    return QByteArray("\"") + hour + "\",\"" + minute + "\",\"Speedy\",\"0113 1\",\"AC-9\"," +
           (on ? "#TRUE#" : "#FALSE#") + ",\"9am\",\"5pm\",\"3pm\",\"Sam\",\"0113 2\"\r\n";
}

QDateTime at(int h, int m, int s = 0, QDate day = Monday)
{
    return QDateTime(day, QTime(h, m, s));
}

// A started program whose Timer.txt says what the test gives, and whose alarm dialog is
// answered by "Cancel." every time it shows (unless the test sets another answer).
struct AlarmDesk {
    TestDesk desk;
    std::function<void(QDialog*)> answer = [](QDialog* d) { click(d, "CancelButton"); };
    DialogWatcher alarm{QStringLiteral("PrintFaxList"), [this](QDialog* d) { answer(d); }};

    AlarmDesk(const QByteArray& timer, const QDateTime& startAt, const QLocale* locale = nullptr)
    {
        desk.write("Timer.txt", timer);
        desk.clock.set(startAt);
        if (locale) {
            Seams seams = desk.seams();
            seams.locale = *locale;
            desk.app = Application::start(seams);
        } else {
            desk.start();
        }
    }
    MDIForm1* main() { return desk.app->mainWindow(); }
    void tick(const QDateTime& when)
    {
        desk.clock.set(when);
        main()->ClockTick();
    }
    bool alarmOn() { return desk.screens().obtain<TimerForm>()->settings().AlarmOn; }
};

// Sixteen-column rows as the dispatch list holds them: entries, then the empty row.
struct Entry {
    QString items = "1";
    QString kgs = "2.5";
    QString consigNo = "C1";
};

std::unique_ptr<FlexGridModel> grid(const QList<Entry>& entries, bool emptyRowBelow = true)
{
    auto model = std::make_unique<FlexGridModel>();
    FlexGridModel& g = *model;
    g.setColumns(DispatchRecord::FieldCount);
    g.setRows(int(entries.size()) + (emptyRowBelow ? 2 : 1));
    for (int r = 1; r <= entries.size(); ++r) {
        const Entry& e = entries[r - 1];
        const QStringList f{QString::number(r),
                            "Name " + QString::number(r),
                            "1 Road",
                            "",
                            "Leeds",
                            "W Yorks",
                            "LS1",
                            "Att",
                            e.items,
                            e.kgs,
                            "Box",
                            e.consigNo,
                            "Next Day",
                            "14/12/2026",
                            "255",
                            "COD",
                            "INV"};
        QStringList cells = f;
        // A deleted entry: every cell "---", as the list screen leaves it.
        if (e.consigNo == "---")
            cells.fill("---");
        for (int c = 0; c < cells.size(); ++c)
            g.setText(r, c, cells[c]);
    }
    return model;
}

QList<Entry> entries(int n)
{
    return QList<Entry>(n, Entry{});
}

const DispatchSheetHeader Header{TimerSettings{"16", "30", "Speedy", "0113 1", "AC-9", true, "9am",
                                               "5pm", "3pm", "Sam", "0113 2"},
                                 CompanyDetails{"Acme", "1 Road", "Town", "County", "AB1 2CD"},
                                 "14/12/2026"};

const QString Credit = QStringLiteral("Label software by www.tavrolet.example");

QString lineCall(int x1, int y1, int x2, int y2)
{
    return QStringLiteral("Line %1 %2 %3 %4 colour 0 width 1").arg(x1).arg(y1).arg(x2).arg(y2);
}

QString redCall(int x, int y, const QString& text)
{
    return printCall(x, y, 10, text).replace("colour 0", "colour 255");
}

// Whether this process still holds the file open.
bool heldOpen(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QFileInfoList fds =
        QDir(QStringLiteral("/proc/self/fd"))
            .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(fds.begin(), fds.end(),
                       [&](const QFileInfo& fd) { return fd.symLinkTarget() == target; });
}

QStringList lastPage(const RecordedDocument& d)
{
    return describe(d.pages.last());
}

// The width and height a text call takes, measured as the surface measured it.
QSizeF extent(const RecordedCall& call)
{
    RecordingSurface measure;
    measure.setFontName(call.fontName);
    measure.setFontSize(call.fontSize);
    measure.setFontBold(call.fontBold);
    return {measure.TextWidth(call.text), measure.TextHeight(call.text)};
}

// Texts of a page that reach into the next text to their right on the same line (or past the
// rules' right end, 11000, where none follows), described with where they end.
QStringList crossingTexts(const RecordedPage& page)
{
    QStringList crossing;
    for (const RecordedCall& text : page) {
        if (text.op != "Print" || text.text.trimmed().isEmpty())
            continue;
        const double x = text.coords[0];
        const double y = text.coords[1];
        const QSizeF size = extent(text);
        double limit = 11000;
        for (const RecordedCall& other : page) {
            if (other.op != "Print" || other.coords[0] <= x)
                continue;
            const double otherY = other.coords[1];
            if (otherY < y + size.height() && y < otherY + extent(other).height())
                limit = std::min(limit, other.coords[0]);
        }
        if (x + size.width() > limit)
            crossing << QStringLiteral("%1 ends at %2, past %3")
                            .arg(text.toString())
                            .arg(x + size.width())
                            .arg(limit);
    }
    return crossing;
}

} // namespace

Q_DECLARE_METATYPE(QList<Entry>)

class TestCourier : public QObject
{
    Q_OBJECT
private slots:
    void ringsOnceInItsMinute();
    void neverWhenOffOrEmpty_data();
    void neverWhenOffOrEmpty();
    void cancelOnSettingsArmsAgain();
    void editedListsCountWhileOpen();
    void ringsAgainNextDay();
    void ringsInTwelveHourLocale();
    void printFromAlarmWithoutListClosesIt();
    void printFromAlarmWithListKeepsIt();
    void alarmWaitsForARunningPrintJob();
    void clockRunsWhileTheAlarmIsUp();

    void emptyListSheet();
    void pages_data();
    void pages();
    void deletedEntryAndTotals_data();
    void deletedEntryAndTotals();
    void endsEarly_data();
    void endsEarly();
    void longTextsStayInTheirColumns();
    void paperAsTheSingleLabels_data();
    void paperAsTheSingleLabels();
    void selectPrinterDifferences();
    void sheetSavedAsPdf();
    void sheetThroughCups();
    void dialogsByKeyboard_data();
    void dialogsByKeyboard();
    void alarmAnsweredByKeys();
};

// The alarm rings at the first tick of its minute, once, however long the dialog stays up;
// ticks meanwhile keep the caption's clock moving and open no second dialog.
void TestCourier::ringsOnceInItsMinute()
{
    // Start-up inside the alarm minute does not ring from within start-up.
    AlarmDesk a(timerLine("16", "30", true), at(16, 30, 0));
    QCOMPARE(a.alarm.shown(), 0);
    QString captionMeanwhile;
    bool stillOnMeanwhile = false;
    a.answer = [&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Print Dispatch List....."));
        QCOMPARE(child<QLabel>(d, "Label1")->text(), QStringLiteral("TIMER ALERT."));
        QCOMPARE(child<QLabel>(d, "Label1")->palette().color(QPalette::WindowText),
                 QColor(Qt::red));
        a.tick(at(16, 30, 10));
        stillOnMeanwhile = a.alarmOn();
        a.tick(at(16, 31, 5));
        captionMeanwhile = a.main()->windowTitle();
        a.desk.clock.set(at(16, 30, 20));
        click(d, "CancelButton");
    };
    a.tick(at(16, 30, 0));
    QCOMPARE(a.alarm.shown(), 1);
    QVERIFY(stillOnMeanwhile);
    QVERIFY2(captionMeanwhile.endsWith("Time : 16:31"), qPrintable(captionMeanwhile));
    QVERIFY(a.main()->windowTitle().endsWith("Time : 16:30"));
    QVERIFY(!a.alarmOn());
    a.tick(at(16, 30, 21));
    a.tick(at(16, 30, 59));
    QCOMPARE(a.alarm.shown(), 1);
    // The file keeps the switch.
    QCOMPARE(a.desk.read("Timer.txt"), timerLine("16", "30", true));
}

void TestCourier::neverWhenOffOrEmpty_data()
{
    QTest::addColumn<QByteArray>("timer");
    QTest::newRow("off") << timerLine("16", "30", false);
    QTest::newRow("no minute chosen") << timerLine("16", "", true);
    QTest::newRow("no file") << QByteArray();
}

void TestCourier::neverWhenOffOrEmpty()
{
    QFETCH(QByteArray, timer);
    AlarmDesk a(timer, at(16, 29));
    if (timer.isEmpty())
        QFile::remove(a.desk.file("Timer.txt"));
    for (int s : {0, 1, 30, 59})
        a.tick(at(16, 30, s));
    a.tick(at(16, 0, 0, Monday.addDays(1)));
    a.tick(at(16, 30, 0, Monday.addDays(1)));
    QCOMPARE(a.alarm.shown(), 0);
    QVERIFY(a.main()->windowTitle().endsWith("Time : 16:30"));
}

// After it has gone off, "Cancel." on the settings reads the file's #TRUE# again: within
// the minute it rings again at the next tick.
void TestCourier::cancelOnSettingsArmsAgain()
{
    AlarmDesk a(timerLine("16", "30", true), at(16, 29));
    a.tick(at(16, 30, 0));
    a.tick(at(16, 30, 5));
    QCOMPARE(a.alarm.shown(), 1);
    whenDialogShows("TimerForm", [](QDialog* d) { click(d, "CancelButton"); });
    QTest::mouseClick(child<QWidget>(a.main(), "Image1(3)"), Qt::LeftButton);
    a.tick(at(16, 30, 10));
    QCOMPARE(a.alarm.shown(), 2);
}

// While the settings are open the alarm follows the lists as they show, saved or not.
void TestCourier::editedListsCountWhileOpen()
{
    AlarmDesk a(timerLine("16", "30", true), at(9, 0));
    int shownWhileEditing = -1;
    whenDialogShows("TimerForm", [&](QDialog* d) {
        QTest::keyClicks(child<QComboBox>(d, "Combo1"), "09");
        QTest::keyClicks(child<QComboBox>(d, "Combo2"), "15");
        a.tick(at(16, 30));
        a.tick(at(9, 15, 2));
        shownWhileEditing = a.alarm.shown();
        click(d, "CancelButton");
    });
    a.main()->findChild<QAction*>("TimerClick")->trigger();
    QCOMPARE(shownWhileEditing, 1);
    QCOMPARE(a.desk.read("Timer.txt"), timerLine("16", "30", true));
}

// A saved alarm is a daily one: the next day the switch is read from the file again.
void TestCourier::ringsAgainNextDay()
{
    AlarmDesk a(timerLine("16", "30", true), at(16, 0));
    a.tick(at(16, 30));
    a.tick(at(23, 59, 59));
    a.tick(at(0, 0, 0, Monday.addDays(1)));
    a.tick(at(16, 30, 0, Monday.addDays(1)));
    QCOMPARE(a.alarm.shown(), 2);
    // Turned off in the file meanwhile: the next day stays quiet.
    a.desk.write("Timer.txt", timerLine("16", "30", false));
    a.tick(at(16, 30, 0, Monday.addDays(2)));
    QCOMPARE(a.alarm.shown(), 2);
}

void TestCourier::ringsInTwelveHourLocale()
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QVERIFY(us.timeFormat(QLocale::LongFormat).contains(QLatin1Char('h')));
    AlarmDesk a(timerLine("16", "30", true), at(16, 0), &us);
    a.tick(at(16, 30, 7));
    QCOMPARE(a.alarm.shown(), 1);
    QCOMPARE(alarmClockText(QTime(9, 5, 59)), QStringLiteral("09:05"));
}

// "Print." from the alarm with no dispatch list open: the list opens empty, its set-up closes
// the alarm, which then counts as done.
void TestCourier::printFromAlarmWithoutListClosesIt()
{
    AlarmDesk a(timerLine("16", "30", true), at(16, 0));
    a.answer = [](QDialog* d) {
        whenDialogShows("selectprinter", [](QDialog* s) { click(s, "Print"); });
        click(d, "PrintButton");
    };
    a.tick(at(16, 30));
    QCOMPARE(a.alarm.shown(), 1);
    QVERIFY(a.desk.screens().isOpen("Flex"));
    QVERIFY(!a.desk.screens().isOpen("PrintFaxList"));
    QVERIFY(!a.alarmOn());
    const QList<RecordedDocument> printed = a.desk.printers.printed();
    QCOMPARE(printed.size(), 1);
    QVERIFY(lastPage(printed.first()).contains(printCall(1000, 1000, 24, "To: Speedy")));
    QVERIFY(lastPage(printed.first()).contains(printCall(7000, 6450, 10, "Total No Packages = 0")));
}

void TestCourier::printFromAlarmWithListKeepsIt()
{
    AlarmDesk a(timerLine("16", "30", true), at(16, 0));
    a.desk.screens().openMaximized("Flex");
    bool openAfterPrint = false;
    a.answer = [&](QDialog* d) {
        whenDialogShows("selectprinter", [](QDialog* s) { click(s, "Print"); });
        click(d, "PrintButton");
        openAfterPrint = d->isVisible();
        click(d, "CancelButton");
    };
    a.tick(at(16, 30));
    QVERIFY(openAfterPrint);
    QCOMPARE(a.desk.printers.printed().size(), 1);
}

// The alarm minute comes while a long label job prints with its progress up: the alarm waits,
// so its "Print." cannot choose a printer under the job, and rings once the job has ended,
// although its minute has passed by then.
void TestCourier::alarmWaitsForARunningPrintJob()
{
    AlarmDesk a(timerLine("16", "30", true), at(16, 29));
    QByteArray job;
    for (int i = 0; i < 60; ++i) {
        job += recordline::encode({"1", "Acme Ltd", "1 Road", "", "Leeds", "", "LS1", "", "60", "",
                                   "Box", "C1", "Next Day", "14/12/2026", "255", "", ""});
    }
    a.desk.write("printlabels.txt", job);
    a.desk.screens().openMaximized("Flex");
    a.desk.screens().ifOpen<Flex>()->findChild<QRadioButton*>("Option1(1)")->click();
    a.main()->findChild<QTimer*>("Timer1")->setInterval(5);

    int pages = 0;
    a.desk.printers.onNewPage = [&](int) {
        ++pages;
        if (pages == 2)
            a.desk.clock.set(at(16, 30));
        if (pages == 40)
            a.desk.clock.set(at(16, 31));
        QThread::msleep(20);
    };
    int pagesWhenRung = -1;
    a.answer = [&](QDialog* d) {
        pagesWhenRung = pages;
        whenDialogShows("selectprinter", [](QDialog* s) { click(s, "Print"); });
        click(d, "PrintButton");
        click(d, "CancelButton");
    };
    DialogWatcher progress("JobProgress", [](QDialog*) {});
    whenDialogShows("PrintOpt", [](QDialog* d) { click(d, "Command1"); });
    a.desk.screens().execDialog("PrintOpt");
    QCOMPARE(progress.shown(), 1);
    QTRY_COMPARE(a.alarm.shown(), 1);
    QCOMPARE(pagesWhenRung, 60);
    QVERIFY(!a.alarmOn());

    // The labels printed whole on the printer they started on; the sheet came after.
    const QList<RecordedDocument> printed = a.desk.printers.printed();
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed.first().pages.size(), 60);
    QCOMPARE(a.desk.printers.made.first().surface->printed().size(), 1);
    QVERIFY(lastPage(printed.last()).contains(printCall(1000, 1000, 24, "To: Speedy")));
    QTest::qWait(50);
    QCOMPARE(a.alarm.shown(), 1);
}

// Rung by the running clock, not by a tick called by hand: the clock keeps ticking while the
// alarm dialog is up, so the caption moves on, and no second dialog opens.
void TestCourier::clockRunsWhileTheAlarmIsUp()
{
    AlarmDesk a(timerLine("16", "30", true), at(16, 29, 50));
    a.main()->findChild<QTimer*>("Timer1")->setInterval(10);
    QString captionMeanwhile;
    a.answer = [&](QDialog* d) {
        a.desk.clock.set(at(16, 31, 5));
        // Without the ticks it stays at the minute the alarm rang.
        if (QTest::qWaitFor([&] { return a.main()->windowTitle().endsWith("Time : 16:31"); }, 3000))
            captionMeanwhile = a.main()->windowTitle();
        else
            captionMeanwhile = "still " + a.main()->windowTitle();
        // Later ticks inside the alarm minute again find the dialog up.
        a.desk.clock.set(at(16, 30, 30));
        QTest::qWait(100);
        click(d, "CancelButton");
    };
    a.desk.clock.set(at(16, 30, 0));
    QTRY_COMPARE(a.alarm.shown(), 1);
    QTRY_VERIFY(!a.desk.screens().isOpen("PrintFaxList"));
    QVERIFY2(captionMeanwhile.endsWith("Time : 16:31"), qPrintable(captionMeanwhile));
    QVERIFY(!a.alarmOn());
    QTest::qWait(100);
    QCOMPARE(a.alarm.shown(), 1);
    QVERIFY(a.main()->windowTitle().endsWith("Time : 16:30"));
}

void TestCourier::emptyListSheet()
{
    QTemporaryDir dir;
    RecordingSurface s;
    const QString work = dir.filePath("printFaxList.txt");
    PrintDispatchSheet(s, Header, *grid({}), work);
    QCOMPARE(s.printed().size(), 1);
    const RecordedDocument d = s.printed().first();
    QCOMPARE(d.paperSize, PrintSurface::PaperLetter);
    QCOMPARE(d.orientation, PrintSurface::Portrait);
    QCOMPARE(d.pages.size(), 1);
    const QStringList expected{
        printCall(1000, 1000, 24, "To: Speedy"),
        printCall(1000, 2000, 15, "From: Acme, 1 Road, Town, County, AB1 2CD"),
        printCall(1000, 2500, 10, " "),
        lineCall(500, 2775, 11000, 2775),
        printCall(1000, 3000, 10, "Account No: AC-9"),
        printCall(1000, 3500, 10, "Date: 14/12/2026"),
        printCall(3500, 3500, 10, "Contact Name: Sam"),
        printCall(7000, 3500, 10, "Contact Number: 0113 2"),
        lineCall(500, 3775, 11000, 3775),
        printCall(1000, 4000, 10, "Collection Time: 3pm"),
        printCall(3500, 4000, 10, "Opening Time: 9am"),
        printCall(7000, 4000, 10, "Closing Time: 5pm"),
        lineCall(500, 4250, 11000, 4250),
        lineCall(500, 4275, 11000, 4275),
        printCall(1000, 4500, 10, "Delivery Address."),
        printCall(7500, 4500, 10, "No Items."),
        printCall(8500, 4500, 10, "kg's."),
        printCall(9500, 4500, 10, "Service."),
        lineCall(500, 4750, 11000, 4750),
        printCall(700, 5000, 10, ""),
        printCall(1000, 5000, 10, ""),
        printCall(1000, 5200, 10, "    "),
        printCall(7900, 5000, 10, ""),
        printCall(8500, 5000, 10, ""),
        printCall(9500, 5000, 10, ""),
        lineCall(500, 5674, 11000, 5675),
        printCall(7000, 5950, 10, "Total No kg's = 0"),
        printCall(7000, 6450, 10, "Total No Packages = 0"),
        printCall(1000, 5950, 10, Credit),
    };
    QCOMPARE(describe(d.pages.first()), expected);
    QVERIFY(QFile::exists(work));
    QCOMPARE(readFile(work), recordline::encode(QStringList(16, QString())));
}

void TestCourier::pages_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("lastPage");
    // Nine entries and the empty row fill page 1: the totals stand alone on page 2.
    QTest::newRow("nine") << 9 << 2
                          << QStringList{printCall(7000, 2250, 10, "Total No kg's = 18"),
                                         printCall(7000, 2750, 10, "Total No Packages = 9"),
                                         printCall(1000, 2250, 10, Credit)};
    // 24 entries and the empty row: 10 + 15 rows.
    QTest::newRow("twenty-four") << 24 << 3
                                 << QStringList{printCall(7000, 2250, 10, "Total No kg's = 48"),
                                                printCall(7000, 2750, 10, "Total No Packages = 24"),
                                                printCall(1000, 2250, 10, Credit)};
}

void TestCourier::pages()
{
    QFETCH(int, entries);
    QFETCH(int, pages);
    QFETCH(QStringList, lastPage);
    QTemporaryDir dir;
    RecordingSurface s;
    const auto list = grid(::entries(entries));
    PrintDispatchSheet(s, Header, *list, dir.filePath("printFaxList.txt"));
    QCOMPARE(s.printed().size(), 1);
    const RecordedDocument d = s.printed().first();
    QCOMPARE(d.pages.size(), pages);
    // The progress counts the pages the sheet draws.
    QCOMPARE(dispatchSheetPages(*list), pages);
    QCOMPARE(::lastPage(d), lastPage);
    // Each full page ends with the credit below its last row's rule.
    QCOMPARE(describe(d.pages[0]).last(), printCall(1000, 12250, 10, Credit));
    if (pages > 2)
        QCOMPARE(describe(d.pages[1]).last(), printCall(1000, 12750, 10, Credit));
    QVERIFY(describe(d.pages[0]).contains(printCall(700, 11300, 10, entries < 10 ? "" : "10")));
}

void TestCourier::deletedEntryAndTotals_data()
{
    QTest::addColumn<QList<Entry>>("list");
    QTest::addColumn<QString>("kgs");
    QTest::addColumn<QString>("packages");
    QTest::newRow("halves to even after each addition")
        << QList<Entry>{{"2", "2.5", "A"}, {"3", "3.5", ""}} << "6"
        << "5";
    QTest::newRow("blanks inside, no leading number")
        << QList<Entry>{{"1 0", "1 2kg", "A"}, {"abc", "x1", "B"}, {"---", "---", "---"}} << "12"
        << "10";
}

// A deleted entry prints "---" everywhere with a red consignment line and adds nothing; text
// after a consignment line is black again, and a row with none prints none.
void TestCourier::deletedEntryAndTotals()
{
    QFETCH(QList<Entry>, list);
    QFETCH(QString, kgs);
    QFETCH(QString, packages);
    QTemporaryDir dir;
    RecordingSurface s;
    PrintDispatchSheet(s, Header, *grid(list), dir.filePath("printFaxList.txt"));
    const QStringList page = describe(s.printed().first().pages.first());
    QVERIFY(page.contains(
        printCall(7000, 5000 + 700 * (list.size() + 1) + 250, 10, "Total No kg's = " + kgs)));
    QVERIFY(page.contains(printCall(7000, 5000 + 700 * (list.size() + 1) + 750, 10,
                                    "Total No Packages = " + packages)));
    const int consignmentLines = int(std::count_if(
        page.begin(), page.end(), [](const QString& c) { return c.contains("Consignment No."); }));
    const int withConsignment = int(std::count_if(
        list.begin(), list.end(), [](const Entry& e) { return !e.consigNo.isEmpty(); }));
    QCOMPARE(consignmentLines, withConsignment);
    QCOMPARE(page.indexOf(redCall(1000, 5400, "Consignment No. A")),
             page.indexOf(printCall(9500, 5000, 10, "Next Day")) + 1);
    QCOMPARE(page.at(page.indexOf(redCall(1000, 5400, "Consignment No. A")) + 1),
             lineCall(500, 5674, 11000, 5675));
    if (list.last().consigNo == "---") {
        const int top = 5000 + 700 * int(list.size() - 1);
        for (int x : {700, 1000, 7900, 8500, 9500})
            QVERIFY(page.contains(printCall(x, top, 10, "---")));
        QVERIFY(page.contains(printCall(1000, top + 200, 10, "--- --- --- --- ---")));
        QVERIFY(page.contains(redCall(1000, top + 400, "Consignment No. ---")));
    }
}

void TestCourier::endsEarly_data()
{
    QTest::addColumn<QList<Entry>>("list");
    QTest::addColumn<bool>("emptyRowBelow");
    QTest::addColumn<int>("failAtText");
    QTest::addColumn<QString>("lastDrawn");
    QTest::newRow("package total beyond 16 bits")
        << QList<Entry>{{"32767", "1", ""}, {"1", "1", ""}} << true << 0
        << printCall(7900, 5700, 10, "1");
    QTest::newRow("weight total below 16 bits") << QList<Entry>{{"1", "-32769", ""}, {"1", "1", ""}}
                                                << true << 0 << printCall(8500, 5000, 10, "-32769");
    QTest::newRow("no empty row below the list")
        << QList<Entry>{{"1", "1", ""}} << false << 0 << lineCall(500, 4750, 11000, 4750);
    QTest::newRow("printer fails mid-row") << QList<Entry>{{"1", "1", "C"}, {"1", "1", "D"}} << true
                                           << 23 << printCall(700, 5700, 10, "2");
}

// Whatever ends the sheet early, what was drawn prints and the work file is closed.
void TestCourier::endsEarly()
{
    QFETCH(QList<Entry>, list);
    QFETCH(bool, emptyRowBelow);
    QFETCH(int, failAtText);
    QFETCH(QString, lastDrawn);
    QTemporaryDir dir;
    const QString work = dir.filePath("printFaxList.txt");
    FailingSurface s;
    s.failAtText = failAtText;
    PrintDispatchSheet(s, Header, *grid(list, emptyRowBelow), work);
    QCOMPARE(s.documents().size(), 1);
    QCOMPARE(s.printed().size(), 1);
    QCOMPARE(::lastPage(s.printed().first()).last(), lastDrawn);
    QVERIFY(QFile::exists(work));
    QVERIFY(!heldOpen(work));
    QVERIFY(!s.DocumentOpen());
}

// Long names, addresses, numbers and services, and a long sender and courier: each text is
// fitted to its column (smaller, then cut), so none runs into the next column.
void TestCourier::longTextsStayInTheirColumns()
{
    auto list = grid({{"12345", "1234.56789012345", "C" + QString(60, u'7')}, {}});
    const QString name = "The Long-Named Harbour View Bakery, Patisserie, Tea Room and "
                         "Confectionery Company of Great Snoring on the Marsh Limited";
    list->setText(1, 1, name);
    list->setText(1, 2, "Unit 14 The Very Long Industrial Estate Road");
    list->setText(1, 4, "Great Snoring on the Marsh");
    list->setText(1, 12, "Next Day Before Noon Saturday Delivery");
    list->setText(2, 0, "1000"); // a number wider than its column
    DispatchSheetHeader header = Header;
    header.courier.DistributorName = "Speedy Overnight Parcels and Pallet Distribution Ltd";
    header.courier.ContactName = "Alexandra Montgomery-Featherstonehaugh";
    header.courier.ContactNumber = "+44 (0)113 496 0000 extension 1234";
    header.courier.OpeningTime = "08:00 Monday to Saturday";
    header.sender.CompanyName = name;

    QTemporaryDir dir;
    RecordingSurface s;
    PrintDispatchSheet(s, header, *list, dir.filePath("printFaxList.txt"));
    QCOMPARE(s.printed().size(), 1);
    const RecordedPage page = s.printed().first().pages.first();
    QCOMPARE(crossingTexts(page), QStringList());

    // Fitted as the label texts are: smaller, down to 6 points, then cut by whole characters.
    const auto drawn = [&](double x, double y) {
        for (const RecordedCall& c : page) {
            if (c.op == "Print" && c.coords == QList<double>{x, y})
                return c;
        }
        return RecordedCall{};
    };
    const RecordedCall deliverTo = drawn(1000, 5000);
    QCOMPARE(deliverTo.fontSize, 6.0);
    QVERIFY(deliverTo.text.size() < name.size() && name.startsWith(deliverTo.text));
    const RecordedCall items = drawn(7900, 5000);
    QVERIFY(items.fontSize < 10 && items.fontSize >= 6);
    QCOMPARE(items.text, QStringLiteral("12345"));
    // Short texts keep their size.
    QCOMPARE(drawn(1000, 4500).fontSize, 10.0);
    QCOMPARE(drawn(9500, 4500).text, QStringLiteral("Service."));
}

void TestCourier::paperAsTheSingleLabels_data()
{
    QTest::addColumn<QList<QPageSize>>("offered");
    QTest::addColumn<int>("paper");
    const QPageSize a4(QPageSize::A4);
    const QPageSize letter(QPageSize::Letter);
    QTest::newRow("printer does not say") << QList<QPageSize>{} << PrintSurface::PaperLetter;
    QTest::newRow("Letter and A4") << QList<QPageSize>{a4, letter} << PrintSurface::PaperLetter;
    QTest::newRow("A4, no Letter") << QList<QPageSize>{a4} << PrintSurface::PaperA4;
    QTest::newRow("Letter, no A4") << QList<QPageSize>{letter} << PrintSurface::PaperLetter;
}

// The sheet goes on the paper the single labels take on the same printer.
void TestCourier::paperAsTheSingleLabels()
{
    QFETCH(QList<QPageSize>, offered);
    QFETCH(int, paper);
    SurfaceDevice device;
    device.papers = offered;
    QTemporaryDir dir;
    RecordingSurface sheet(device);
    PrintDispatchSheet(sheet, Header, *grid(entries(1)), dir.filePath("printFaxList.txt"));
    QCOMPARE(sheet.printed().size(), 1);
    QCOMPARE(sheet.printed().first().paperSize, paper);
    QCOMPARE(sheet.printed().first().orientation, PrintSurface::Portrait);
    QCOMPARE(singleLabelPaper(RecordingSurface(device)), paper);
}

// Opening makes the first listed printer current, even when cancelled; "Print" prints even
// after "No Printer Selected!", on the printer current before.
void TestCourier::selectPrinterDifferences()
{
    TestDesk desk;
    desk.printers.deviceNames = {"First", "Second"};
    desk.printers.defaultIndex = 1;
    desk.start();
    QCOMPARE(desk.printers.DeviceName(), QStringLiteral("Second"));
    desk.screens().openMaximized("Flex");
    auto* flex = desk.screens().obtain<Flex>();
    whenDialogShows("selectprinter", [](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Select Printer"));
        click(d, "Cancel");
    });
    click(flex, "PrintFaxButton");
    QCOMPARE(desk.printers.DeviceName(), QStringLiteral("First"));
    QVERIFY(desk.printers.printed().isEmpty());

    desk.messages.clear();
    whenDialogShows("selectprinter", [](QDialog* d) {
        auto* combo = child<QComboBox>(d, "Combo1");
        combo->clearEditText();
        QTest::keyClicks(combo, "Nowhere");
        click(d, "Print");
    });
    click(flex, "PrintFaxButton");
    QCOMPARE(desk.messages.texts(), QStringList{"No Printer Selected!"});
    QCOMPARE(desk.messages.shown().first().title, QStringLiteral("Set Printer"));
    QCOMPARE(desk.printers.printed().size(), 1);
    QCOMPARE(desk.printers.made.last().printerIndex, 0);
}

// "Save as PDF..." suggests a name with the day's date, writes the sheet on Letter into the
// file named, and prints nothing.
void TestCourier::sheetSavedAsPdf()
{
    TestDesk desk;
    desk.start();
    desk.screens().openMaximized("Flex");
    auto* flex = desk.screens().obtain<Flex>();
    QTemporaryDir out;
    const QString pdf = out.filePath("sheet.pdf");
    desk.files.chooseNext(pdf);
    whenDialogShows("selectprinter", [&](QDialog* d) { click(d, "SaveAsPdf"); });
    click(flex, "PrintFaxButton");
    QVERIFY(!desk.screens().isOpen("selectprinter"));
    QCOMPARE(desk.files.suggested, QStringList{"Dispatch list 2026-12-14.pdf"});
    QCOMPARE(pdftools::pages(pdf), 1);
    QCOMPARE(pdftools::pageSize(pdf), QStringLiteral("612 x 792"));
    QVERIFY(pdftools::text(pdf).contains("Total No Packages = 0"));
    QVERIFY(desk.printers.printed().isEmpty());
}

// One sheet through the real queue: two pages, the red consignment line, the totals.
void TestCourier::sheetThroughCups()
{
    REQUIRE_CUPS_QUEUE();
    QtPrinterFacility printers;
    QVERIFY(printers.setCurrent(cupspdf::Queue));
    const QStringList before = cupspdf::files();
    const auto removeNewFiles = qScopeGuard([&before] { cupspdf::removeNew(before); });
    QTemporaryDir dir;
    PrintSurface& s = printers.surface();
    QList<Entry> list = entries(11);
    list[0].consigNo = "RED-1";
    PrintDispatchSheet(s, Header, *grid(list), dir.filePath("printFaxList.txt"));
    const QStringList pdf = cupspdf::waitForNew(before, 1);
    QCOMPARE(pdf.size(), 1);
    QCOMPARE(pdftools::pages(pdf.first()), 2);
    QCOMPARE(pdftools::pageSize(pdf.first()), QStringLiteral("612 x 792"));
    // The queue's own PDF keeps no readable text; the same sheet through the PDF back end does.
    const QString own = dir.filePath("sheet.pdf");
    {
        PdfSurface surface(own);
        PrintDispatchSheet(surface, Header, *grid(list), dir.filePath("printFaxList.txt"));
    }
    QCOMPARE(pdftools::pages(own), 2);
    const QString text = pdftools::text(own);
    QVERIFY(text.contains("Total No Packages = 11"));
    QVERIFY(text.contains("Total No kg's = 22"));
    QVERIFY(text.contains("Consignment No. RED-1"));
    // Somewhere in the first row's consignment line the ink is red.
    const QImage page = pdftools::renderPage(pdf.first(), 1, 144);
    bool red = false;
    const double ox = s.ScaleX(s.PhysicalOffsetX());
    const double oy = s.ScaleY(s.PhysicalOffsetY());
    for (int y = int((oy + 5400) / 10); y < int((oy + 5600) / 10) && !red; ++y) {
        for (int x = int((ox + 1000) / 10); x < int((ox + 3000) / 10) && !red; ++x)
            red = pdftools::near(page.pixel(x, y), 255, 90);
    }
    QVERIFY(red);
}

void TestCourier::dialogsByKeyboard_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("alarm") << "PrintFaxList" << QStringList{"PrintButton", "CancelButton"}
                           << QStringList{};
    QTest::newRow("printer choice")
        << "selectprinter" << QStringList{"Combo1", "Print", "SaveAsPdf", "Cancel"}
        << QStringList{"Combo1: Select Printer."};
}

void TestCourier::dialogsByKeyboard()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, chain);
    QFETCH(QStringList, names);
    TestDesk desk;
    desk.start();
    QStringList forward;
    QStringList announced;
    whenDialogShows(dialog, [&](QDialog* d) {
        forward = keyboardaccess::tabChain(d);
        announced = keyboardaccess::announced(d, names);
        d->reject();
    });
    desk.screens().execDialog(dialog);
    QCOMPARE(forward, chain);
    QCOMPARE(announced, names);
}

// Enter answers the alarm with "Print." and prints from the printer's name; Escape cancels it.
void TestCourier::alarmAnsweredByKeys()
{
    AlarmDesk a(timerLine("16", "30", true), at(16, 0));
    a.desk.screens().openMaximized("Flex");
    a.answer = [](QDialog* d) {
        whenDialogShows("selectprinter", [](QDialog* s) {
            QTest::keyClick(child<QComboBox>(s, "Combo1"), Qt::Key_Return);
        });
        QTest::keyClick(d, Qt::Key_Return);
        QTest::keyClick(d, Qt::Key_Escape);
    };
    a.tick(at(16, 30));
    QCOMPARE(a.desk.printers.printed().size(), 1);
    QVERIFY(!a.desk.screens().isOpen("PrintFaxList"));
    QVERIFY(!a.alarmOn());
}

QTEST_MAIN(TestCourier)
#include "test_courier.moc"
