/*
 * Qt Test cases for the program's shell: each case starts the application through a TestDesk,
 * which supplies scripted message boxes, a settable clock, printers, file choices and a temporary
 * data folder. The cases check what start-up does with the address file, the main window's menus,
 * picture-button bar, centred banner and clock strip, single-instance locking, the choice and
 * preparation of the data folder, the artwork, the desktop identity, keyboard access and the
 * question asked on close while consignments are unprinted. The pure functions in strip:: and
 * datafolder:: are fed table rows directly. A few cases copy the built program into a temporary
 * folder and run it as real processes on the offscreen platform. The helpers in the anonymous
 * namespace type into screens, print from the dispatch list and look inside boxes that start-up
 * shows before it returns.
 */
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>

#include "core/common/drawn_artwork.h"
#include "core/common/twips.h"
#include "core/shell/data_folder.h"
#include "core/shell/status_strip.h"
#include "dialog_hook.h"
#include "file_tools.h"
#include "keyboard_access.h"
#include "screen_tools.h"
#include "screens/common/artwork.h"
#include "screens/common/deferred_icon_style.h"
#include "screens/common/msflexgrid.h"
#include "screens/dispatch/flex.h"
#include "screens/dispatch/quick.h"
#include "screens/shell/form1.h"
#include "screens/shell/mdi_form1.h"
#include "screens/shell/picture_button.h"
#include "test_desk.h"

namespace
{

// The one-line, five-field form start-up leaves in Address.txt, ending in CRLF; tests that write
// it before start get no "Re-Enter" box at start-up.
const QByteArray SavedLine = "\"Acme\",\"1 Road\",\"Town\",\"County\",\"AB1 2CD\"\r\n";

// The whole refusal text a second instance shows; compared as the only scripted message, and as
// the tail of a real process's log.
QString alreadyRunning()
{
    return QStringLiteral(
        "Tavrolet is already running!  You can only run one copy of tavrolet at a time.");
}

// The main window being started, other than the one given: start-up boxes show before
// Application::start returns it.
MDIForm1* startingMainWindow(const QWidget* other = nullptr)
{
    // Scans all top-level widgets because, while a start-up box is open, Application::start has
    // not yet returned the window; passing other lets a second desk skip the first desk's window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MDIForm1*>(w); main && main != other)
            return main;
    }
    // Null when no other main window exists; refusedInstanceRunsNoTick relies on this to prove a
    // refused start leaves no window behind.
    return nullptr;
}

// What a start-up box sees after waiting longer than the tick's interval: the caption
// ("Tavrolet" until the first tick writes the date into it) and whether Timer1 runs.
struct InsideTheBox {
    QString caption;
    // Starts true so that, if look() never runs because no box was shown, the caller's check that
    // the clock is stopped fails rather than passing.
    bool clockRunning = true;

    // Runs inside a scripted box's callback, so qWait spins the event loop while start-up is
    // blocked on the box; a failing QVERIFY returns from look() only, leaving the caption empty
    // and clockRunning true for the caller's checks to fail.
    void look(const QWidget* other = nullptr)
    {
        MDIForm1* main = startingMainWindow(other);
        QVERIFY(main);
        // Longer than the tick's interval, so a running Timer1 would have had time to overwrite
        // the caption.
        QTest::qWait(1500);
        caption = main->windowTitle();
        clockRunning = main->findChild<QTimer*>("Timer1")->isActive();
    }
};

// The lorry and the three time pictures stand where the tick would put them now.
void verifyStripPlaced(MDIForm1* main, const QTime& now)
{
    const QWidget* strip = main->findChild<QWidget*>("Picture2");
    // The layout is worked in twips from the strip's pixel width and the seconds since midnight
    // (12:00 gives 43200.0); each expected position is that twips result turned back into pixels.
    const StripLayout layout =
        strip::layout(twips::fromPixels(strip->width()), now.msecsSinceStartOfDay() / 1000.0);
    // One top is shared by the three time pictures, while the lorry always sits at y 0.
    const int top = twips::toPixels(layout.picturesTop);
    QCOMPARE(strip->findChild<QLabel*>("Lorry")->pos(),
             QPoint(twips::toPixels(layout.lorryLeft), 0));
    QCOMPARE(strip->findChild<QLabel*>("Image2")->pos(),
             QPoint(twips::toPixels(layout.image2Left), top));
    QCOMPARE(strip->findChild<QLabel*>("Image3")->pos(),
             QPoint(twips::toPixels(layout.image3Left), top));
    QCOMPARE(strip->findChild<QLabel*>("Image4")->pos(),
             QPoint(twips::toPixels(layout.image4Left), top));
}

// A consignment typed in on the entry screen and added to the dispatch list.
void addConsignment(TestDesk& desk, const QString& name)
{
    using namespace screentools;
    // The entry screen is brought up maximized and then fetched by type; the field names below are
    // the object names of its children.
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    type(quick, "del1", name);
    type(quick, "NoItems", "1");
    type(quick, "grossWeight", "2.5");
    type(quick, "PackageType", "Box");
    type(quick, "ConNumber", "C1");
    type(quick, "COD", "5.00");
    // The invoice number is built from the name so that each added consignment differs.
    type(quick, "Invoice", "INV-" + name);
    type(quick, "Combo2", "Red");
    // Adding leaves the dispatch list screen open; later calls to ifOpen<Flex>() after this helper
    // depend on it.
    click(quick, "FlexButton");
}

// A label job from the dispatch list (the list's "Print Labels." or "Print this label."), its
// printer choice answered with the button given.
void printFromList(TestDesk& desk, const QString& job, const QString& answer)
{
    // Registered before the click because the printer choice is a modal dialog that would block
    // the click; the hook presses the named button when it appears (Command1 prints, Command2
    // cancels, SaveAsPdf saves).
    whenDialogShows("PrintOpt", [answer](QDialog* d) { screentools::click(d, answer); });
    // job is a button's object name on the dispatch screen: "PrintLabels" for the whole list, or
    // "Command1" for the selected row.
    screentools::click(desk.screens().ifOpen<Flex>(), job);
}

// The singular wording is used only for n == 1; any other count takes the plural through %1, so 2
// gives "holds 2 consignments ... lose them?".
QString unprintedQuestion(int n)
{
    return n == 1 ? QStringLiteral("The dispatch list holds 1 consignment whose labels have not "
                                   "been printed. Close Tavrolet and lose it?")
                  : QStringLiteral("The dispatch list holds %1 consignments whose labels have "
                                   "not been printed. Close Tavrolet and lose them?")
                        .arg(n);
}

} // namespace

// Each private slot is one QtTest case; a slot ending in _data fills the rows its same-named case
// is run once for.
class TestShell : public QObject
{
    Q_OBJECT
private slots:
    void startsWithoutAddressFile();
    void rewritesAddressFileAsOneLine();
    void addressFileWithFourFieldsIsNotRewritten();
    void menusAndButtons();
    void hoverMovesTheBorder();
    void bannerStaysCentred();
    void stripLayout_data();
    void stripLayout();
    void captionFromTheClock_data();
    void captionFromTheClock();
    void sharedWaitingCounts();
    void tickPlacesTheLorry();
    void stripPlacedOnShowAndResize();
    void clockStartsWhenStartUpEnds();
    void refusedInstanceRunsNoTick();
    void secondProcessIsRefused();
    void dataFolderFromTheCommandLine_data();
    void dataFolderFromTheCommandLine();
    void dataFolderMadeOrRefused();
    void unusableDataFolderEndsTheProgram();
    void helpNamesANamedDataFolder();
    void artworkDrawnAheadMatchesTheSvg();
    void overflowIconIsTheStylesOwn();
    void knownToTheDesktopByItsEntry();
    void buttonBarByKeyboard();
    void barAndScreenByKeyboard();
    void menusByKeyboard();
    void closingAsksForAnUnprintedList();
    void closesAtOnceWithNothingUnprinted_data();
    void closesAtOnceWithNothingUnprinted();
};

void TestShell::startsWithoutAddressFile()
{
    // A fresh desk per case: its own data folder, scripted messages and clock.
    TestDesk desk;
    desk.start();
    // With no address file, start-up asks exactly once for the company details, with this title
    // and icon.
    QCOMPARE(desk.messages.texts(), QStringList{"Re-Enter Company Details"});
    QCOMPARE(desk.messages.shown().first().title, QStringLiteral("Re-Enter"));
    QCOMPARE(desk.messages.shown().first().icon, MessageService::Icon::Exclamation);
    QVERIFY(desk.app->mainWindow()->isVisible());
    QVERIFY(desk.app->mainWindow()->isMaximized());
    // Asking does not create the file; it stays absent until details are entered.
    QVERIFY(!QFile::exists(desk.file("Address.txt")));
    // The first tick ran during start-up.
    QVERIFY(desk.app->mainWindow()->windowTitle().startsWith("Tavrolet.   Date : "));
}

void TestShell::rewritesAddressFileAsOneLine()
{
    TestDesk desk;
    // Five fields spread over several CRLF lines, plus an extra field and a stray line; start-up
    // keeps the first five and writes them back as SavedLine, dropping "extra" and "more".
    desk.write("Address.txt",
               "\"Acme\",\"1 Road\"\r\n\"Town\",\"County\"\r\n\"AB1 2CD\",\"extra\"\r\nmore\r\n");
    desk.start();
    QVERIFY(desk.messages.shown().isEmpty());
    QCOMPARE(desk.read("Address.txt"), SavedLine);
}

void TestShell::addressFileWithFourFieldsIsNotRewritten()
{
    TestDesk desk;
    // Four fields fall short of the five needed, so start-up asks again and leaves the file byte
    // for byte.
    const QByteArray four = "\"a\",\"b\",\"c\",\"d\"\r\n";
    desk.write("Address.txt", four);
    desk.start();
    QCOMPARE(desk.messages.texts(), QStringList{"Re-Enter Company Details"});
    QCOMPARE(desk.read("Address.txt"), four);
}

void TestShell::menusAndButtons()
{
    TestDesk desk;
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    // Action object names paired with their captions, & marking the access letter.
    const QList<QPair<const char*, const char*>> captions = {
        {"labCol", "&Add to Dispatch List"},
        {"custDetails", "&Customer Details"},
        {"dispList", "View &Dispatch List"},
        {"mnulabCol", "Select &Label Colour"},
        {"dispHist", "View Dispatch &History"},
        {"dispStats", "View Dispatch &Statistics"},
        {"importOrders", "Import &Orders..."},
        {"collCheck", "&Collection Check"},
        {"exitmnu", "&Exit"},
        {"TimerClick", "&Timer"},
        {"mnuAbout", "&Company Details"},
        {"mnuHelp", "&Help"}};
    for (const auto& [name, caption] : captions) {
        auto* action = main->findChild<QAction*>(name);
        // Names the missing action before the dereference on the next line.
        QVERIFY2(action, name);
        QCOMPARE(action->text(), QString::fromLatin1(caption));
    }
    auto* open = main->findChild<QMenu*>("OpenWindow");
    QCOMPARE(open->title(), QStringLiteral("&Open"));
    // The Open menu holds ten actions, the ninth of them a separator.
    QCOMPARE(open->actions().size(), 10);
    QVERIFY(open->actions().at(8)->isSeparator());

    // On screen, left to right: 1, 0, 2, 4, 5, 3, 6, then the collection check.
    QList<PictureButton*> buttons = main->findChildren<PictureButton*>();
    QCOMPARE(buttons.size(), 8);
    // Sorted by x so that the order checked is the one on screen, not the order findChildren
    // returns.
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    QList<int> order;
    for (auto* b : buttons)
        order.append(b->index());
    // Each entry is the button's index, the n of its "Image1(n)" name.
    QCOMPARE(order, (QList<int>{1, 0, 2, 4, 5, 3, 6, 7}));
    // The description stands clear of the buttons.
    QVERIFY(buttons.last()->geometry().right() <
            main->findChild<QLabel*>("ButtonDescription")->geometry().left());

    // Both the menu item and the last button open CollectionCheck; closing it between them makes
    // the second check prove that the button opened it.
    main->findChild<QAction*>("collCheck")->trigger();
    QVERIFY(desk.screens().isOpen("CollectionCheck"));
    desk.screens().closeIfOpen("CollectionCheck");
    QTest::mouseClick(buttons.last(), Qt::LeftButton);
    QVERIFY(desk.screens().isOpen("CollectionCheck"));

    main->findChild<QAction*>("mnuHelp")->trigger();
    // Help is shown as a message box with fixed text, title and icon.
    QCOMPARE(desk.messages.shown().last().text,
             QStringLiteral("Help files and telephone support can be found at "
                            "www.tavrolet.example"));
    QCOMPARE(desk.messages.shown().last().title, QStringLiteral("Help Files"));
    QCOMPARE(desk.messages.shown().last().icon, MessageService::Icon::Information);
}

void TestShell::hoverMovesTheBorder()
{
    TestDesk desk;
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    // Mouse moves only reach a window that has been exposed.
    QVERIFY(QTest::qWaitForWindowExposed(main));
    auto* description = main->findChild<QLabel*>("ButtonDescription");
    QVERIFY(description->text().isEmpty());

    auto* three = main->findChild<PictureButton*>("Image1(3)");
    auto* zero = main->findChild<PictureButton*>("Image1(0)");
    QTest::mouseMove(three);
    // QTRY because the hover reaction arrives through the event loop.
    QTRY_VERIFY(three->frameShape() != QFrame::NoFrame);
    QCOMPARE(description->text(), QStringLiteral("Use this button to SET THE TIMER."));
    QTest::mouseMove(zero);
    QTRY_VERIFY(zero->frameShape() != QFrame::NoFrame);
    QCOMPARE(description->text(),
             QStringLiteral("Use this button to ADD A LABEL to the DISPATCH LIST."));
    // Only the button hovered last keeps a frame: moving onto zero took the frame off three.
    for (auto* b : main->findChildren<PictureButton*>())
        QCOMPARE(b->frameShape() != QFrame::NoFrame, b == zero);

    // Leaving the bar changes nothing.
    QTest::mouseMove(main->findChild<QMdiArea*>("MDIClient"));
    QVERIFY(zero->frameShape() != QFrame::NoFrame);
    QCOMPARE(description->text(),
             QStringLiteral("Use this button to ADD A LABEL to the DISPATCH LIST."));
}

void TestShell::bannerStaysCentred()
{
    TestDesk desk;
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // Centre is measured against the MDI viewport with integer halves; a 1000-pixel viewport and a
    // 600-pixel banner give x 200.
    auto centred = [main] {
        const Form1* banner = main->findChild<Form1*>("Form1");
        const QWidget* client = main->findChild<QMdiArea*>("MDIClient")->viewport();
        return banner && banner->isVisible() &&
               banner->x() == (client->width() - banner->width()) / 2 &&
               banner->y() == (client->height() - banner->height()) / 2;
    };
    QTRY_VERIFY(centred());
    // The banner's size comes from its twips constants.
    QCOMPARE(main->findChild<Form1*>("Form1")->size(),
             twips::size(Form1::WidthTwips, Form1::HeightTwips));
    const QLabel* picture = main->findChild<QLabel*>("Image1");
    QCOMPARE(picture->x(), (main->findChild<Form1*>("Form1")->width() - picture->width()) / 2);
    // The picture is centred across the banner and raised 600 twips above its vertical centre.
    QCOMPARE(picture->y(), (main->findChild<Form1*>("Form1")->height() - picture->height()) / 2 -
                               twips::toPixels(600));

    // Taken out of the maximized state first so that the resizes below take effect.
    main->showNormal();
    main->resize(1100, 800);
    // QTRY because re-centring follows the resize events.
    QTRY_VERIFY(centred());
    main->resize(1400, 1000);
    QTRY_VERIFY(centred());
}

void TestShell::stripLayout_data()
{
    // Width is in twips; time gives the seconds fed to strip::layout.
    QTest::addColumn<int>("width");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("lorryLeft");
    QTest::newRow("12:00 on 15360") << 15360 << QTime(12, 0) << 2 << 6420;
    // Row names give what each position means for the lorry; k and lorryLeft are checked as
    // strip::layout gives them.
    QTest::newRow("08:00 right edge at the strip's left") << 15360 << QTime(8, 0) << 2 << -780;
    QTest::newRow("before dawn, out of view") << 15360 << QTime(0, 0) << 2 << -15180;
    QTest::newRow("k halves to even") << 14400 << QTime(8, 0, 5) << 2 << -778;
    QTest::newRow("k of 1 past 16 bits still placed") << 30000 << QTime(18, 0) << 1 << 35220;
    QTest::newRow("k would be 0") << 80000 << QTime(9, 0) << 1 << 2820;
}

void TestShell::stripLayout()
{
    QFETCH(int, width);
    QFETCH(QTime, time);
    QFETCH(int, k);
    QFETCH(int, lorryLeft);
    // Seconds since midnight as a double: 08:00:05 gives 28805.0.
    const StripLayout layout = strip::layout(width, time.msecsSinceStartOfDay() / 1000.0);
    QCOMPARE(layout.k, k);
    QCOMPARE(layout.lorryLeft, lorryLeft);
    // Every row also checks the three time pictures: with 15360, image2Left is qRound(6144.0) =
    // 6144, image3Left is 0, and image4Left is 15360 − 920 = 14440.
    QCOMPARE(layout.image2Left, qRound(width * 0.4));
    QCOMPARE(layout.image3Left, 0);
    QCOMPARE(layout.image4Left, width - 720 - 200);
}

void TestShell::captionFromTheClock_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("caption");
    QTest::newRow("en_GB") << "en_GB" << QTime(9, 5, 3)
                           << "Tavrolet.   Date : 14/12/2026    Time : 09:05";
    QTest::newRow("one-digit hour keeps the separator")
        << "en_US" << QTime(9, 5, 3) << "Tavrolet.   Date : 12/14/26    Time : 9:05:";
}

void TestShell::captionFromTheClock()
{
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, caption);
    // A fixed date with the row's time; the locale alone decides the date and time formats.
    QCOMPARE(strip::caption(QDateTime(QDate(2026, 12, 14), time), QLocale(locale)), caption);
}

void TestShell::sharedWaitingCounts()
{
    // Zero waiting gives an empty string; one takes the singular, two and more the plural.
    QCOMPARE(strip::sharedWaiting(0), QString());
    QCOMPARE(strip::sharedWaiting(1), QStringLiteral("Shared history: 1 consignment waiting"));
    QCOMPARE(strip::sharedWaiting(2), QStringLiteral("Shared history: 2 consignments waiting"));
}

void TestShell::tickPlacesTheLorry()
{
    TestDesk desk;
    // A fixed clock makes both the tick's caption and the positions it computes predictable.
    desk.clock.set(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    main->showNormal();
    main->resize(1024, 700);
    // QTRY because the strip follows the window's new width through layout events.
    QTRY_COMPARE(main->findChild<QWidget*>("Picture2")->width(), 1024);
    // Called directly so the check does not wait for Timer1.
    main->ClockTick();
    // The expected value is the 12:00 row of stripLayout_data on a 15360-twip strip, so this holds
    // only where 1024 pixels convert to 15360 twips.
    QCOMPARE(main->findChild<QWidget*>("Picture2")->findChild<QLabel*>("Lorry")->x(),
             twips::toPixels(6420));
    QCOMPARE(main->findChild<QWidget*>("Picture2")->findChild<QLabel*>("Image4")->x(),
             twips::toPixels(15360 - 920));
    // The caption carries the same fixed clock, in the desk's locale.
    QCOMPARE(main->windowTitle(), QStringLiteral("Tavrolet.   Date : 14/12/2026    Time : 12:00"));
}

void TestShell::stripPlacedOnShowAndResize()
{
    TestDesk desk;
    desk.clock.set(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    // The start-up tick ran before the window had its size; showing it lays the strip out.
    verifyStripPlaced(main, QTime(12, 0));
    // A failed QCOMPARE inside verifyStripPlaced returns only from the helper, so the case stops
    // here itself.
    if (QTest::currentTestFailed())
        return;

    // A resize lays it out at once, before any tick.
    main->showNormal();
    main->resize(1024, 700);
    // No QTRY here: the strip must already have the new width once resize returns.
    QCOMPARE(main->findChild<QWidget*>("Picture2")->width(), 1024);
    verifyStripPlaced(main, QTime(12, 0));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(main->findChild<QWidget*>("Picture2")->findChild<QLabel*>("Image4")->x(),
             twips::toPixels(15360 - 920));
    // Shrinking is relaid out as well as growing.
    main->resize(700, 600);
    verifyStripPlaced(main, QTime(12, 0));
    if (QTest::currentTestFailed())
        return;
}

void TestShell::clockStartsWhenStartUpEnds()
{
    TestDesk desk;
    desk.clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    InsideTheBox box;
    // onNext runs the callback while the next box, the Re-Enter question, is on screen.
    desk.messages.onNext([&] { box.look(); });
    desk.start();
    QCOMPARE(desk.messages.texts(), QStringList{"Re-Enter Company Details"});
    // While that box was up, the caption was still the bare title and Timer1 was stopped.
    QCOMPARE(box.caption, QStringLiteral("Tavrolet"));
    QVERIFY(!box.clockRunning);

    // Once the window is shown, the clock runs.
    MDIForm1* main = desk.app->mainWindow();
    // Once start-up ended, the first tick ran with the 09:00 clock.
    QCOMPARE(main->windowTitle(), QStringLiteral("Tavrolet.   Date : 14/12/2026    Time : 09:00"));
    // Moving the fake clock on by a minute; QTRY waits for Timer1's next tick to show it.
    desk.clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 1)));
    QTRY_COMPARE(main->windowTitle(),
                 QStringLiteral("Tavrolet.   Date : 14/12/2026    Time : 09:01"));
}

void TestShell::refusedInstanceRunsNoTick()
{
    TestDesk first;
    first.start();
    TestDesk second;
    // The second desk's seams point at the first desk's lock file, so its start meets a held lock.
    Seams seams = second.seams();
    seams.instanceLockPath = first.file("tavrolet.lock");
    InsideTheBox box;
    // The first desk's window is passed so that look() finds only a window the refused start made.
    second.messages.onNext([&] { box.look(first.app->mainWindow()); });
    // A refused start returns no application.
    QVERIFY(!Application::start(seams));
    QCOMPARE(second.messages.texts(), QStringList{alreadyRunning()});
    QCOMPARE(box.caption, QStringLiteral("Tavrolet"));
    QVERIFY(!box.clockRunning);
    // After refusal, no main window is left other than the first desk's.
    QCOMPARE(startingMainWindow(first.app->mainWindow()), nullptr);
}

void TestShell::secondProcessIsRefused()
{
    // Real processes of the program, run from a copy in a folder of its own, which logs its
    // messages to messages.log beside it; its files lie beside it unless --data-folder names
    // another folder.
    QTemporaryDir home;
    QTemporaryDir runtime;
    // The runtime folder is made owner-only, as Qt expects of XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString dir = home.filePath("desk");
    QDir().mkpath(dir);
    const QString program = QDir(dir).filePath("Tavrolet");
    // Copied so the program's own folder is a fresh temporary one, holding its data files and
    // messages.log.
    QVERIFY(QFile::copy(TAVROLET_PROGRAM, program));
    auto launch = [&](QProcess& p, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the processes run without a display; the lock files land in
        // the runtime folder, where locks() counts them.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        p.setProcessEnvironment(env);
        // Whatever the program reports on stderr (a sanitizer's report too) shows in the log.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, arguments);
        QVERIFY(p.waitForStarted());
    };
    const QString logFile = QDir(dir).filePath("messages.log");
    auto log = [&] { return QString::fromUtf8(readFile(logFile)); };
    auto locks = [&] { return QDir(runtime.path()).entryList({"tavrolet-*.lock"}).size(); };

    QProcess first;
    launch(first, {});
    // Long timeouts allow for slow starts; the Re-Enter text in the log shows the first process
    // reached its start-up box.
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Re-Enter Company Details"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(locks(), 1, 20000);

    QProcess second;
    launch(second, {});
    // The refused process ends by itself, normally, with exit code 0.
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // Log lines take the form kind|text, so the refusal must be the last line written.
    QVERIFY(log().endsWith("Error|" + alreadyRunning() + "\n"));
    QCOMPARE(first.state(), QProcess::Running);

    // The rule holds per data folder: a desk on another folder runs beside the first.
    QFile::remove(logFile);
    QProcess other;
    // The named folder does not exist yet; the program makes it, as the next check shows.
    launch(other, {"--data-folder", home.filePath("other desk")});
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Re-Enter Company Details"), 20000);
    QVERIFY(QDir(home.filePath("other desk")).exists());
    // One lock per data folder, so two now.
    QTRY_COMPARE_WITH_TIMEOUT(locks(), 2, 20000);
    // A pause to give the process time to refuse, had it been going to.
    QTest::qWait(300);
    QCOMPARE(other.state(), QProcess::Running);
    QVERIFY(!log().contains(alreadyRunning()));
    other.kill();
    other.waitForFinished(10000);

    // A lock left behind by a run that crashed does not block the next start.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QFile::remove(logFile);
    QProcess third;
    launch(third, {});
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Re-Enter Company Details"), 20000);
    // A pause so that a late refusal would show before the checks.
    QTest::qWait(500);
    QCOMPARE(third.state(), QProcess::Running);
    QVERIFY(!log().contains(alreadyRunning()));
    third.kill();
    third.waitForFinished(10000);
}

void TestShell::dataFolderFromTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("perUser");
    // An empty folder means the choice is refused and the folder is null.
    QTest::addColumn<QString>("folder"); // below the test's root; empty: refused
    // named tells whether the folder counts as named; the package build's default folder counts
    // too, the run build's does not.
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("error");

    const QString Needs = "The option --data-folder needs the folder that holds Tavrolet's "
                          "files, e.g. --data-folder /srv/dispatch.";
    // With no option, a run build keeps its files beside the program, root/program.
    QTest::newRow("run build") << QStringList{} << false << "program" << false << "";
    QTest::newRow("package build") << QStringList{} << true << "data/Tavrolet" << true << "";
    QTest::newRow("named, run build")
        << QStringList{"--data-folder", "@/desk two"} << false << "desk two" << true << "";
    // The = form and a trailing slash give the same folder as the separate-argument form.
    QTest::newRow("named, package build")
        << QStringList{"--data-folder=@/desk two/"} << true << "desk two" << true << "";
    // The same folder named twice, once with a trailing slash, is taken as a single choice.
    QTest::newRow("named twice alike")
        << QStringList{"--data-folder", "@/a", "--data-folder=@/a/"} << false << "a" << true
        << "";
    // Two different folders are refused, and the error quotes both as given.
    QTest::newRow("named twice apart")
        << QStringList{"--data-folder", "@/a", "--data-folder", "@/b"} << false << "" << false
        << "The option --data-folder is given twice, with two folders: \"@/a\" and \"@/b\".";
    QTest::newRow("no folder") << QStringList{"--data-folder"} << true << "" << false << Needs;
    QTest::newRow("empty folder") << QStringList{"--data-folder="} << false << "" << false << Needs;
    // An unknown option is refused and named in the error.
    QTest::newRow("unknown option")
        << QStringList{"--data-fodler", "x"} << false << "" << false
        << "Tavrolet does not know the option \"--data-fodler\". Its one option is "
           "--data-folder FOLDER.";
}

void TestShell::dataFolderFromTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, perUser);
    QFETCH(QString, folder);
    QFETCH(bool, named);
    QFETCH(QString, error);
    const QString root = "/srv/tests";
    // '@' stands for root in the rows, so "@/desk two" becomes "/srv/tests/desk two"; the expected
    // error gets the same replacement.
    for (QString& a : arguments)
        a.replace('@', root);
    error.replace('@', root);
    const DataFolderChoice choice = datafolder::choose(
        QStringList{"/opt/x/Tavrolet"} + arguments, perUser, root + "/program", root + "/data");
    QCOMPARE(choice.error, error);
    // The expected folder is root joined to the row's relative folder, or a null string when
    // refused.
    QCOMPARE(choice.folder, folder.isEmpty() ? QString() : root + "/" + folder);
    QCOMPARE(choice.named, named);
}

void TestShell::dataFolderMadeOrRefused()
{
    QTemporaryDir root;
    QString error;
    // Made with its parents when missing, and left with nothing of the check in it.
    const QString made = root.filePath("a/b/Tavrolet");
    QVERIFY2(datafolder::prepare(made, &error), qPrintable(error));
    QVERIFY(QDir(made).exists());
    // Nothing left in the folder, hidden entries included, so the writability check tidies up
    // after itself.
    QCOMPARE(QDir(made).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{});

    // A plain file, so that a folder at that path, or inside it, is impossible.
    writeFile(root.filePath("plain"), "x");
    struct Case {
        QString folder;
        QString why;
    };
    // /proc/self is a folder no one, root included, may write a file into.
    const Case refused[] = {
        {root.filePath("plain"), "it is a file, not a folder"},
        {root.filePath("plain/Tavrolet"), "the folder cannot be made"},
        {"/proc/self", "a file cannot be written there"},
    };
    for (const Case& c : refused) {
        // Each refusal returns false and an error that quotes the folder and gives the reason.
        QVERIFY2(!datafolder::prepare(c.folder, &error), qPrintable(c.folder));
        QVERIFY2(error.startsWith(QStringLiteral("Tavrolet cannot keep its files in \"%1\": %2")
                                      .arg(c.folder, c.why)),
                 qPrintable(error));
        // Every refusal message ends by saying the program ends.
        QVERIFY(error.endsWith(". Tavrolet ends."));
    }
}

void TestShell::unusableDataFolderEndsTheProgram()
{
    // Said, and the program ends without writing anywhere: not beside itself, not elsewhere.
    QTemporaryDir home;
    QTemporaryDir runtime;
    const QString program = home.filePath("Tavrolet");
    QVERIFY(QFile::copy(TAVROLET_PROGRAM, program));
    // The named data folder below is meant to sit inside this plain file, so it cannot be made.
    writeFile(home.filePath("plain"), "x");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    p.setProcessEnvironment(env);
    // stderr is kept separate so the case can read what the program printed there.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, {"--data-folder", home.filePath("plain/desk")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // An unusable data folder ends the process normally with exit code 2.
    QCOMPARE(p.exitCode(), 2);
    const QString said = "Tavrolet cannot keep its files in \"" + home.filePath("plain/desk") +
                         "\": the folder cannot be made. Tavrolet ends.";
    // The log beside the program holds the one error line, in the kind|text form.
    QCOMPARE(QString::fromUtf8(readFile(home.filePath("messages.log"))), "Error|" + said + "\n");
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(said));
    QStringList left =
        QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    // Only the copied program, its log and the plain file remain in its folder.
    QCOMPARE(left, (QStringList{"Tavrolet", "messages.log", "plain"}));
    // The runtime folder stays empty: no lock was taken.
    QCOMPARE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{});
}

void TestShell::helpNamesANamedDataFolder()
{
    TestDesk desk;
    Seams seams = desk.seams();
    // Marking the data folder as named makes Help add the folder's path after a blank line.
    seams.dataFolderNamed = true;
    // Started directly instead of through desk.start() so that the changed seam takes effect.
    desk.app = Application::start(seams);
    QVERIFY(desk.app);
    desk.app->mainWindow()->findChild<QAction*>("mnuHelp")->trigger();
    QCOMPARE(desk.messages.shown().last().text,
             "Help files and telephone support can be found at www.tavrolet.example\n\n"
             "Tavrolet keeps its files in " +
                 desk.folder.path());
}

// The build draws each picture ahead; what start-up shows is what the SVG draws.
void TestShell::artworkDrawnAheadMatchesTheSvg()
{
    // Registers the compiled-in resources so that ":/" lists the SVGs.
    Q_INIT_RESOURCE(tavrolet);
    const QStringList svgs = QDir(":/").entryList({"*.svg"});
    QVERIFY(svgs.size() >= 13);
    for (const QString& name : svgs) {
        const QString path = ":/" + name;
        QSvgRenderer renderer(path);
        // The picture drawn ahead must load and have the SVG's default size.
        const QImage drawn = drawnartwork::fromResource(path);
        QVERIFY2(!drawn.isNull(), qPrintable(name));
        QCOMPARE(drawn.size(), renderer.defaultSize());
        // The reference is rendered straight onto white in RGB32.
        QImage expected(renderer.defaultSize(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter painter(&expected);
        renderer.render(&painter);
        painter.end();
        // What start-up shows, asked for on a white background and brought to the same format.
        const QImage shown = artwork(path, renderer.defaultSize(), Qt::white)
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), expected.size());
        // worst holds the largest difference in any one channel over all pixels; up to 2 is
        // accepted.
        int worst = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        }
        // Drawn on transparent and laid on white rounds a little differently.
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1 differs by %2").arg(name).arg(worst)));
    }
}

// The menu bar's overflow icon, looked up late, is still the one the style draws.
void TestShell::overflowIconIsTheStylesOwn()
{
    TestDesk desk;
    desk.start();
    // The application's style must be a DeferredIconStyle, whose base style holds the real icons.
    auto* style = qobject_cast<DeferredIconStyle*>(QApplication::style());
    QVERIFY(style);
    // Both toolbar extension icons, plus one ordinary icon as a control.
    for (auto which : {QStyle::SP_ToolBarHorizontalExtensionButton,
                       QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_DialogOkButton}) {
        const QIcon icon = style->standardIcon(which);
        QVERIFY(!icon.isNull());
        // Compared as 16-pixel images against the base style's own icon.
        QCOMPARE(icon.pixmap(16).toImage(),
                 style->baseStyle()->standardIcon(which).pixmap(16).toImage());
    }
}

// The desktop matches windows to the installed entry by the desktop file name (Wayland) and
// the window class, which Qt takes from the application name (X11).
void TestShell::knownToTheDesktopByItsEntry()
{
    TestDesk desk;
    desk.start();
    // The desktop entry is read as an INI file; keys are named "group/key".
    const QSettings entry(TAVROLET_DESKTOP_FILE, QSettings::IniFormat);
    // completeBaseName drops the ".desktop" suffix.
    QCOMPARE(QFileInfo(TAVROLET_DESKTOP_FILE).completeBaseName(),
             QGuiApplication::desktopFileName());
    QCOMPARE(entry.value("Desktop Entry/StartupWMClass").toString(),
             QGuiApplication::applicationName());
    QCOMPARE(entry.value("Desktop Entry/Name").toString(), QStringLiteral("Tavrolet"));
    QCOMPARE(entry.value("Desktop Entry/Icon").toString(), QStringLiteral("tavrolet"));
    QVERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(!desk.app->mainWindow()->windowIcon().isNull());
}

// The picture buttons in the order Tab takes them, left to right, each told to a screen reader
// by its caption with its hover text as the description; Space or Enter presses one.
void TestShell::buttonBarByKeyboard()
{
    TestDesk desk;
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    // An active window is needed for focus and key events to land.
    QVERIFY(QTest::qWaitForWindowActive(main));
    // Listed in screen order, which is also the order Tab must take.
    const QList<std::array<const char*, 3>> bar = {
        {"Image1(1)", "Customer", "Use this button to ADD A CUSTOMER to the database."},
        {"Image1(0)", "Add to List", "Use this button to ADD A LABEL to the DISPATCH LIST."},
        {"Image1(2)", "View List", "Use this button to VIEW the DISPATCH LIST."},
        {"Image1(4)", "Label Color",
         "Use this button to VIEW the COLOR options or SELECT a CUSTOMISED COLOR."},
        {"Image1(5)", "History", "Use this button to find previously dispatched parcels."},
        {"Image1(3)", "Set Timer", "Use this button to SET THE TIMER."},
        {"Image1(6)", "Warning Labels", "Use this button to print WARNING LABELS."},
        {"Image1(7)", "Collection",
         "Use this button to CHECK each PARCEL against today's list when the courier COLLECTS."}};
    QStringList order;
    for (const auto& [name, caption, hover] : bar) {
        auto* button = main->findChild<PictureButton*>(name);
        order << name;
        QCOMPARE(keyboardaccess::accessibleName(button), QString::fromLatin1(caption));
        QCOMPARE(keyboardaccess::accessibleDescription(button), QString::fromLatin1(hover));
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->role(), QAccessible::Button);
    }
    auto* first = main->findChild<PictureButton*>("Image1(1)");
    // The banner behind takes no focus: the chain is the bar alone.
    QCOMPARE(keyboardaccess::tabChain(main, first), order);
    QStringList back = order.mid(1);
    std::reverse(back.begin(), back.end());
    // The back chain starts at the first button and then runs the rest in reverse: Image1(1),
    // Image1(7), Image1(6) and so on.
    QCOMPARE(keyboardaccess::backTabChain(main, first), QStringList{order.first()} + back);
    QCOMPARE(keyboardaccess::accessibleName(main->findChild<QLabel*>("Image1")),
             QStringLiteral("Tavrolet"));

    // Reached by Tab, a button is described as under the mouse.
    auto* timer = main->findChild<PictureButton*>("Image1(3)");
    // A focus gained by Tab must light the button and describe it as hovering does.
    timer->setFocus(Qt::TabFocusReason);
    QCOMPARE(main->findChild<QLabel*>("ButtonDescription")->text(),
             QStringLiteral("Use this button to SET THE TIMER."));
    QVERIFY(timer->frameShape() != QFrame::NoFrame);

    // Space presses View List, opening the dispatch list screen.
    QTest::keyClick(main->findChild<PictureButton*>("Image1(2)"), Qt::Key_Space);
    QVERIFY(desk.screens().isOpen("Flex"));
    QTest::keyClick(main->findChild<PictureButton*>("Image1(0)"), Qt::Key_Return);
    QVERIFY(desk.screens().isOpen("Quick"));
    // A screen reader's press action works as a click; History opens Form3.
    QAccessible::queryAccessibleInterface(main->findChild<PictureButton*>("Image1(5)"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(desk.screens().isOpen("Form3"));
}

// With screens open, Tab past the bar and F6 lead into the screen in front (the last opened,
// not the first made), and F6 leads back to the bar.
void TestShell::barAndScreenByKeyboard()
{
    TestDesk desk;
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    desk.screens().openMaximized("Flex");
    // Quick is opened last, so it is the screen in front.
    desk.screens().openMaximized("Quick");
    auto* last = main->findChild<PictureButton*>("Image1(7)");
    auto* first = main->findChild<PictureButton*>("Image1(1)");

    last->setFocus(Qt::TabFocusReason);
    // Tab from the last button goes into the front screen, onto its first field.
    QTest::keyClick(last, Qt::Key_Tab);
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("del1"));
    // F6 from inside the screen goes back to the bar's first button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("Image1(1)"));
    QTest::keyClick(first, Qt::Key_F6);
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("del1"));
    first->setFocus(Qt::TabFocusReason);
    // Shift+Tab from the first button goes to the front screen's last field in the chain.
    QTest::keyClick(first, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("ClearField"));
    // Moving focus this way leaves Quick as the active subwindow.
    QCOMPARE(main->findChild<QMdiArea*>("MDIClient")->activeSubWindow(),
             Screens::frameOf(desk.screens().ifOpen("Quick")));
}

// Every menu item by keyboard: Alt with the access letter, or F10 for the first menu.
void TestShell::menusByKeyboard()
{
    TestDesk desk;
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    auto* open = main->findChild<QMenu*>("OpenWindow");

    // F10 opens the first menu, Open.
    QTest::keyClick(main, Qt::Key_F10);
    QTRY_COMPARE(QApplication::activePopupWidget(), open);
    // The first Escape closes the popup; the second leaves the menu bar.
    QTest::keyClick(open, Qt::Key_Escape);
    QTest::keyClick(main, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    QTest::keyClick(main, Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), open);
    // D is View &Dispatch List's access letter.
    QTest::keyClick(open, Qt::Key_D);
    QTRY_VERIFY(desk.screens().isOpen("Flex"));

    // Cleared so that the Help box is the only message counted.
    desk.messages.clear();
    // Alt+H reaches &Help at once, with no popup to pass through.
    QTest::keyClick(main, Qt::Key_H, Qt::AltModifier);
    QCOMPARE(desk.messages.shown().size(), 1);
    QCOMPARE(desk.messages.shown().first().title, QStringLiteral("Help Files"));
}

// The list lives only in memory: closing in any way asks while it holds consignments whose
// labels no label job has printed since they were added; No keeps everything.
void TestShell::closingAsksForAnUnprintedList()
{
    TestDesk desk;
    // Company details already saved, so start-up shows no box.
    desk.write("Address.txt", SavedLine);
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    addConsignment(desk, "Acme");
    addConsignment(desk, "Beta");
    auto* flex = desk.screens().ifOpen<Flex>();

    // Cleared so that only the close question is counted.
    desk.messages.clear();
    main->findChild<QAction*>("exitmnu")->trigger();
    // Two unprinted consignments give the plural question.
    QCOMPARE(desk.messages.texts(), QStringList{unprintedQuestion(2)});
    const ScriptedMessages::Shown asked = desk.messages.shown().first();
    QCOMPARE(asked.title, QStringLiteral("Tavrolet"));
    QCOMPARE(asked.icon, MessageService::Icon::Exclamation);
    QCOMPARE(asked.buttons, MessageService::Buttons::YesNo);
    // Unanswered (Enter) is No: the window and the list stay.
    QVERIFY(main->isVisible());
    QCOMPARE(screentools::column(flex->grid(), 1), (QStringList{"Acme", "Beta"}));

    // A printer choice cancelled printed nothing; the close box asks the same.
    printFromList(desk, "PrintLabels", "Command2");
    desk.messages.clear();
    // The close box goes through the same question as the menu.
    desk.messages.answerNext(MessageService::Answer::No);
    main->close();
    QCOMPARE(desk.messages.texts(), QStringList{unprintedQuestion(2)});
    QVERIFY(main->isVisible());

    // One label printed on its own leaves the other.
    screentools::clickCell(flex->grid(), 2, 1);
    printFromList(desk, "Command1", "Command1");
    QCOMPARE(desk.printers.printed().size(), 1);
    desk.messages.clear();
    desk.messages.answerNext(MessageService::Answer::Yes);
    main->close();
    // One consignment is left unprinted, so the singular question; Yes closes the window.
    QCOMPARE(desk.messages.texts(), QStringList{unprintedQuestion(1)});
    QVERIFY(!main->isVisible());
}

void TestShell::closesAtOnceWithNothingUnprinted_data()
{
    // Each row names a state of the list in which closing must not ask.
    QTest::addColumn<QString>("list");
    QTest::newRow("never opened") << "none";
    QTest::newRow("empty") << "empty";
    QTest::newRow("printed") << "printed";
    QTest::newRow("saved as a PDF") << "pdf";
    QTest::newRow("deleted") << "deleted";
    QTest::newRow("printed, then cleared and added") << "cleared";
}

void TestShell::closesAtOnceWithNothingUnprinted()
{
    QFETCH(QString, list);
    TestDesk desk;
    desk.write("Address.txt", SavedLine);
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    // The dispatch list is opened but nothing is added to it.
    if (list == "empty")
        desk.screens().openMaximized("Flex");
    if (list != "none" && list != "empty") {
        addConsignment(desk, "Acme");
        addConsignment(desk, "Beta");
    }
    // The whole list is printed through the printer choice.
    if (list == "printed" || list == "cleared")
        printFromList(desk, "PrintLabels", "Command1");
    if (list == "pdf") {
        // The file dialog's answer is scripted before the save is asked for.
        desk.files.chooseNext(desk.file("labels.pdf"));
        printFromList(desk, "PrintLabels", "SaveAsPdf");
        QVERIFY(QFile::exists(desk.file("labels.pdf")));
    }
    auto* flex = desk.screens().ifOpen<Flex>();
    if (list == "deleted") {
        // Each pass opens the delete picker, selects row i and confirms; the case expects no
        // consignment to remain.
        for (int i = 0; i < 2; ++i) {
            screentools::click(flex, "DeleteButton");
            screentools::child<QListWidget>(flex, "List1")->item(i)->setSelected(true);
            screentools::click(flex, "OKButton");
        }
    }
    if (list == "cleared") {
        // Rows numbered afresh are new consignments, not the printed ones of those rows.
        screentools::click(flex, "clearButton");
        addConsignment(desk, "Cole");
        desk.messages.clear();
        main->close();
        QCOMPARE(desk.messages.texts(), QStringList{unprintedQuestion(1)});
        printFromList(desk, "PrintLabels", "Command1");
    }
    desk.messages.clear();
    main->close();
    // No box at all, and the window closes.
    QCOMPARE(desk.messages.texts(), QStringList());
    QVERIFY(!main->isVisible());
}

QTEST_MAIN(TestShell)
#include "test_shell.moc"
