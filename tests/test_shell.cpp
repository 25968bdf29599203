#include <QAccessible>
#include <QApplication>
#include <QLabel>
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
#include "core/shell/status_strip.h"
#include "file_tools.h"
#include "keyboard_access.h"
#include "screens/common/artwork.h"
#include "screens/common/deferred_icon_style.h"
#include "screens/shell/form1.h"
#include "screens/shell/mdi_form1.h"
#include "screens/shell/picture_button.h"
#include "test_desk.h"

namespace
{

const QByteArray SavedLine = "\"Acme\",\"1 Road\",\"Town\",\"County\",\"AB1 2CD\"\r\n";

QString alreadyRunning()
{
    return QStringLiteral(
        "Tavrolet is already running!  You can only run one copy of tavrolet at a time.");
}

// The main window being started, other than the one given: start-up boxes show before
// Application::start returns it.
MDIForm1* startingMainWindow(const QWidget* other = nullptr)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MDIForm1*>(w); main && main != other)
            return main;
    }
    return nullptr;
}

// What a start-up box sees after waiting longer than the tick's interval: the caption
// ("Tavrolet" until the first tick writes the date into it) and whether Timer1 runs.
struct InsideTheBox {
    QString caption;
    bool clockRunning = true;

    void look(const QWidget* other = nullptr)
    {
        MDIForm1* main = startingMainWindow(other);
        QVERIFY(main);
        QTest::qWait(1500);
        caption = main->windowTitle();
        clockRunning = main->findChild<QTimer*>("Timer1")->isActive();
    }
};

// The lorry and the three time pictures stand where the tick would put them now.
void verifyStripPlaced(MDIForm1* main, const QTime& now)
{
    const QWidget* strip = main->findChild<QWidget*>("Picture2");
    const StripLayout layout =
        strip::layout(twips::fromPixels(strip->width()), now.msecsSinceStartOfDay() / 1000.0);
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

} // namespace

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
    void artworkDrawnAheadMatchesTheSvg();
    void overflowIconIsTheStylesOwn();
    void knownToTheDesktopByItsEntry();
    void buttonBarByKeyboard();
    void barAndScreenByKeyboard();
    void menusByKeyboard();
};

void TestShell::startsWithoutAddressFile()
{
    TestDesk desk;
    desk.start();
    QCOMPARE(desk.messages.texts(), QStringList{"Re-Enter Company Details"});
    QCOMPARE(desk.messages.shown().first().title, QStringLiteral("Re-Enter"));
    QCOMPARE(desk.messages.shown().first().icon, MessageService::Icon::Exclamation);
    QVERIFY(desk.app->mainWindow()->isVisible());
    QVERIFY(desk.app->mainWindow()->isMaximized());
    QVERIFY(!QFile::exists(desk.file("Address.txt")));
    // The first tick ran during start-up.
    QVERIFY(desk.app->mainWindow()->windowTitle().startsWith("Tavrolet.   Date : "));
}

void TestShell::rewritesAddressFileAsOneLine()
{
    TestDesk desk;
    desk.write("Address.txt",
               "\"Acme\",\"1 Road\"\r\n\"Town\",\"County\"\r\n\"AB1 2CD\",\"extra\"\r\nmore\r\n");
    desk.start();
    QVERIFY(desk.messages.shown().isEmpty());
    QCOMPARE(desk.read("Address.txt"), SavedLine);
}

void TestShell::addressFileWithFourFieldsIsNotRewritten()
{
    TestDesk desk;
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
    const QList<QPair<const char*, const char*>> captions = {
        {"labCol", "&Add to Dispatch List"},
        {"custDetails", "&Customer Details"},
        {"dispList", "View &Dispatch List"},
        {"mnulabCol", "Select &Label Colour"},
        {"dispHist", "View Dispatch &History"},
        {"dispStats", "View Dispatch &Statistics"},
        {"exitmnu", "&Exit"},
        {"TimerClick", "&Timer"},
        {"mnuAbout", "&Company Details"},
        {"mnuHelp", "&Help"}};
    for (const auto& [name, caption] : captions) {
        auto* action = main->findChild<QAction*>(name);
        QVERIFY2(action, name);
        QCOMPARE(action->text(), QString::fromLatin1(caption));
    }
    auto* open = main->findChild<QMenu*>("OpenWindow");
    QCOMPARE(open->title(), QStringLiteral("&Open"));
    QCOMPARE(open->actions().size(), 8);
    QVERIFY(open->actions().at(6)->isSeparator());

    // On screen, left to right: 1, 0, 2, 4, 5, 3, 6.
    QList<PictureButton*> buttons = main->findChildren<PictureButton*>();
    QCOMPARE(buttons.size(), 7);
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    QList<int> order;
    for (auto* b : buttons)
        order.append(b->index());
    QCOMPARE(order, (QList<int>{1, 0, 2, 4, 5, 3, 6}));

    main->findChild<QAction*>("mnuHelp")->trigger();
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
    QVERIFY(QTest::qWaitForWindowExposed(main));
    auto* description = main->findChild<QLabel*>("ButtonDescription");
    QVERIFY(description->text().isEmpty());

    auto* three = main->findChild<PictureButton*>("Image1(3)");
    auto* zero = main->findChild<PictureButton*>("Image1(0)");
    QTest::mouseMove(three);
    QTRY_VERIFY(three->frameShape() != QFrame::NoFrame);
    QCOMPARE(description->text(), QStringLiteral("Use this button to SET THE TIMER."));
    QTest::mouseMove(zero);
    QTRY_VERIFY(zero->frameShape() != QFrame::NoFrame);
    QCOMPARE(description->text(),
             QStringLiteral("Use this button to ADD A LABEL to the DISPATCH LIST."));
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
    auto centred = [main] {
        const Form1* banner = main->findChild<Form1*>("Form1");
        const QWidget* client = main->findChild<QMdiArea*>("MDIClient")->viewport();
        return banner && banner->isVisible() &&
               banner->x() == (client->width() - banner->width()) / 2 &&
               banner->y() == (client->height() - banner->height()) / 2;
    };
    QTRY_VERIFY(centred());
    QCOMPARE(main->findChild<Form1*>("Form1")->size(),
             twips::size(Form1::WidthTwips, Form1::HeightTwips));
    const QLabel* picture = main->findChild<QLabel*>("Image1");
    QCOMPARE(picture->x(), (main->findChild<Form1*>("Form1")->width() - picture->width()) / 2);
    QCOMPARE(picture->y(), (main->findChild<Form1*>("Form1")->height() - picture->height()) / 2 -
                               twips::toPixels(600));

    main->showNormal();
    main->resize(1100, 800);
    QTRY_VERIFY(centred());
    main->resize(1400, 1000);
    QTRY_VERIFY(centred());
}

void TestShell::stripLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("lorryLeft");
    QTest::newRow("12:00 on 15360") << 15360 << QTime(12, 0) << 2 << 6420;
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
    const StripLayout layout = strip::layout(width, time.msecsSinceStartOfDay() / 1000.0);
    QCOMPARE(layout.k, k);
    QCOMPARE(layout.lorryLeft, lorryLeft);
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
    QCOMPARE(strip::caption(QDateTime(QDate(2026, 12, 14), time), QLocale(locale)), caption);
}

void TestShell::sharedWaitingCounts()
{
    QCOMPARE(strip::sharedWaiting(0), QString());
    QCOMPARE(strip::sharedWaiting(1), QStringLiteral("Shared history: 1 consignment waiting"));
    QCOMPARE(strip::sharedWaiting(2), QStringLiteral("Shared history: 2 consignments waiting"));
}

void TestShell::tickPlacesTheLorry()
{
    TestDesk desk;
    desk.clock.set(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    desk.start();
    MDIForm1* main = desk.app->mainWindow();
    main->showNormal();
    main->resize(1024, 700);
    QTRY_COMPARE(main->findChild<QWidget*>("Picture2")->width(), 1024);
    main->ClockTick();
    QCOMPARE(main->findChild<QWidget*>("Picture2")->findChild<QLabel*>("Lorry")->x(),
             twips::toPixels(6420));
    QCOMPARE(main->findChild<QWidget*>("Picture2")->findChild<QLabel*>("Image4")->x(),
             twips::toPixels(15360 - 920));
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
    if (QTest::currentTestFailed())
        return;

    // A resize lays it out at once, before any tick.
    main->showNormal();
    main->resize(1024, 700);
    QCOMPARE(main->findChild<QWidget*>("Picture2")->width(), 1024);
    verifyStripPlaced(main, QTime(12, 0));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(main->findChild<QWidget*>("Picture2")->findChild<QLabel*>("Image4")->x(),
             twips::toPixels(15360 - 920));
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
    desk.messages.onNext([&] { box.look(); });
    desk.start();
    QCOMPARE(desk.messages.texts(), QStringList{"Re-Enter Company Details"});
    QCOMPARE(box.caption, QStringLiteral("Tavrolet"));
    QVERIFY(!box.clockRunning);

    // Once the window is shown, the clock runs.
    MDIForm1* main = desk.app->mainWindow();
    QCOMPARE(main->windowTitle(), QStringLiteral("Tavrolet.   Date : 14/12/2026    Time : 09:00"));
    desk.clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 1)));
    QTRY_COMPARE(main->windowTitle(),
                 QStringLiteral("Tavrolet.   Date : 14/12/2026    Time : 09:01"));
}

void TestShell::refusedInstanceRunsNoTick()
{
    TestDesk first;
    first.start();
    TestDesk second;
    Seams seams = second.seams();
    seams.instanceLockPath = first.file("tavrolet.lock");
    InsideTheBox box;
    second.messages.onNext([&] { box.look(first.app->mainWindow()); });
    QVERIFY(!Application::start(seams));
    QCOMPARE(second.messages.texts(), QStringList{alreadyRunning()});
    QCOMPARE(box.caption, QStringLiteral("Tavrolet"));
    QVERIFY(!box.clockRunning);
    QCOMPARE(startingMainWindow(first.app->mainWindow()), nullptr);
}

void TestShell::secondProcessIsRefused()
{
    // Real processes of the program, each run from a copy in a folder of its own, which logs
    // its messages to messages.log beside it.
    QTemporaryDir home;
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto launch = [&](const QString& name, QProcess& p) {
        const QString dir = home.filePath(name);
        QDir().mkpath(dir);
        const QString program = QDir(dir).filePath("Tavrolet");
        QVERIFY(QFile::copy(TAVROLET_PROGRAM, program));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        p.setProcessEnvironment(env);
        // Whatever the program reports on stderr (a sanitizer's report too) shows in the log.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, {});
        QVERIFY(p.waitForStarted());
    };
    auto log = [&](const QString& name) {
        return QString::fromUtf8(readFile(home.filePath(name + "/messages.log")));
    };
    const QString lock = QDir(runtime.path()).filePath("tavrolet.lock");

    QProcess first;
    launch("first", first);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 20000);

    QProcess second;
    launch("second", second);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(log("second"), "Error|" + alreadyRunning() + "\n");
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(!log("first").contains(alreadyRunning()));

    // A lock left behind by a run that crashed does not block the next start.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QVERIFY(QFile::exists(lock));
    QProcess third;
    launch("third", third);
    QTRY_VERIFY_WITH_TIMEOUT(log("third").contains("Re-Enter Company Details"), 20000);
    QTest::qWait(500);
    QCOMPARE(third.state(), QProcess::Running);
    QVERIFY(!log("third").contains(alreadyRunning()));
    third.kill();
    third.waitForFinished(10000);
}

// The build draws each picture ahead; what start-up shows is what the SVG draws.
void TestShell::artworkDrawnAheadMatchesTheSvg()
{
    Q_INIT_RESOURCE(tavrolet);
    const QStringList svgs = QDir(":/").entryList({"*.svg"});
    QVERIFY(svgs.size() >= 13);
    for (const QString& name : svgs) {
        const QString path = ":/" + name;
        QSvgRenderer renderer(path);
        const QImage drawn = drawnartwork::fromResource(path);
        QVERIFY2(!drawn.isNull(), qPrintable(name));
        QCOMPARE(drawn.size(), renderer.defaultSize());
        QImage expected(renderer.defaultSize(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter painter(&expected);
        renderer.render(&painter);
        painter.end();
        const QImage shown = artwork(path, renderer.defaultSize(), Qt::white)
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), expected.size());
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
    auto* style = qobject_cast<DeferredIconStyle*>(QApplication::style());
    QVERIFY(style);
    for (auto which : {QStyle::SP_ToolBarHorizontalExtensionButton,
                       QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_DialogOkButton}) {
        const QIcon icon = style->standardIcon(which);
        QVERIFY(!icon.isNull());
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
    const QSettings entry(TAVROLET_DESKTOP_FILE, QSettings::IniFormat);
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
    QVERIFY(QTest::qWaitForWindowActive(main));
    const QList<std::array<const char*, 3>> bar = {
        {"Image1(1)", "Customer", "Use this button to ADD A CUSTOMER to the database."},
        {"Image1(0)", "Add to List", "Use this button to ADD A LABEL to the DISPATCH LIST."},
        {"Image1(2)", "View List", "Use this button to VIEW the DISPATCH LIST."},
        {"Image1(4)", "Label Color",
         "Use this button to VIEW the COLOR options or SELECT a CUSTOMISED COLOR."},
        {"Image1(5)", "History", "Use this button to find previously dispatched parcels."},
        {"Image1(3)", "Set Timer", "Use this button to SET THE TIMER."},
        {"Image1(6)", "Warning Labels", "Use this button to print WARNING LABELS."}};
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
    QCOMPARE(keyboardaccess::backTabChain(main, first), QStringList{order.first()} + back);
    QCOMPARE(keyboardaccess::accessibleName(main->findChild<QLabel*>("Image1")),
             QStringLiteral("Tavrolet"));

    // Reached by Tab, a button is described as under the mouse.
    auto* timer = main->findChild<PictureButton*>("Image1(3)");
    timer->setFocus(Qt::TabFocusReason);
    QCOMPARE(main->findChild<QLabel*>("ButtonDescription")->text(),
             QStringLiteral("Use this button to SET THE TIMER."));
    QVERIFY(timer->frameShape() != QFrame::NoFrame);

    QTest::keyClick(main->findChild<PictureButton*>("Image1(2)"), Qt::Key_Space);
    QVERIFY(desk.screens().isOpen("Flex"));
    QTest::keyClick(main->findChild<PictureButton*>("Image1(0)"), Qt::Key_Return);
    QVERIFY(desk.screens().isOpen("Quick"));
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
    desk.screens().openMaximized("Quick");
    auto* last = main->findChild<PictureButton*>("Image1(6)");
    auto* first = main->findChild<PictureButton*>("Image1(1)");

    last->setFocus(Qt::TabFocusReason);
    QTest::keyClick(last, Qt::Key_Tab);
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("del1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("Image1(1)"));
    QTest::keyClick(first, Qt::Key_F6);
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("del1"));
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("ClearField"));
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

    QTest::keyClick(main, Qt::Key_F10);
    QTRY_COMPARE(QApplication::activePopupWidget(), open);
    QTest::keyClick(open, Qt::Key_Escape);
    QTest::keyClick(main, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    QTest::keyClick(main, Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), open);
    QTest::keyClick(open, Qt::Key_D);
    QTRY_VERIFY(desk.screens().isOpen("Flex"));

    desk.messages.clear();
    QTest::keyClick(main, Qt::Key_H, Qt::AltModifier);
    QCOMPARE(desk.messages.shown().size(), 1);
    QCOMPARE(desk.messages.shown().first().title, QStringLiteral("Help Files"));
}

QTEST_MAIN(TestShell)
#include "test_shell.moc"
