/*
 * Drives the dispatch entry screen ("Quick") and the dispatch list screen ("Flex") of the desk
 * program through Qt Test. Each test builds its own TestDesk, starts it and opens screens through
 * the desk's screen registry. Most tests fill the entry screen with fillAll and press its add
 * button, then read the list's grid, its detail labels, the scripted message log or the job files
 * written in the desk's folder. PrintOptStandIn replaces the printer choice dialog with one that
 * counts itself and rejects, so print jobs run without a printer. Answers for message boxes must
 * be queued on desk.messages before the click that raises them.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/common/twips.h"
#include "core/dispatch/flex_columns.h"
#include "core/dispatch/record_line.h"
#include "dialog_hook.h"
#include "file_size_limit.h"
#include "file_tools.h"
#include "keyboard_access.h"
#include "screen_tools.h"
#include "screens/common/msflexgrid.h"
#include "screens/dispatch/flex.h"
#include "screens/dispatch/quick.h"
#include "screens/shell/mdi_form1.h"
#include "test_desk.h"

using namespace screentools;

namespace
{

// The missing-data text expected when only the package count is set. The fields are listed in the
// order the check names them and are separated by bare carriage returns. The deliver-to field is
// not on this list.
const QString MissingAll = QStringLiteral(
    "Data is missing from the following fields:\r\rCONSIGNMENT NUMBER.\rGROSS WEIGHT.\r"
    "PACKAGE TYPE.\rCOD\rINVOICE\rLABEL COLOR.\r\r\rPress 'OK' to continue or 'Cancel' to "
    "re-enter.");

// Counts the printer choice dialogs opened, standing in for the real one. The desk gets a
// company name, so that the label jobs go straight to it.
struct PrintOptStandIn {
    int shown = 0;
    void install(TestDesk& desk)
    {
        desk.nameTheCompany();
        Screens& screens = desk.screens();
        // Every request the program makes for "PrintOpt" gets a new parentless QDialog from this
        // factory.
        screens.define("PrintOpt", Screens::Kind::Dialog, [this](Screens&) {
            auto* d = new QDialog;
            QObject::connect(d, &QDialog::finished, [] {});
            // The zero-delay timer fires only when the event loop next runs, which is after the
            // program has started showing the dialog, so the reject ends that run. Because d is
            // the timer's context object, the call is dropped if the dialog is deleted first.
            QTimer::singleShot(0, d, [this, d] {
                ++shown;
                d->reject();
            });
            return d;
        });
    }
    // Starts the desk with this stand-in in place and opens the dispatch list.
    Flex* startWithList(TestDesk& desk)
    {
        desk.start();
        install(desk);
        desk.screens().openMaximized("Flex");
        return desk.screens().ifOpen<Flex>();
    }
};

// Fills every field the missing-data check looks at.
void fillAll(Quick* quick, const QString& name, const QString& items = "1",
             const QString& colour = "Red")
{
    // Every value goes through the screentools type helper, so the screen counts it as typed text.
    // The invoice is built from the name: name "A" gives "INV-A". Later checks on deleted rows and
    // print jobs rely on that invoice.
    type(quick, "del1", name);
    type(quick, "NoItems", items);
    type(quick, "grossWeight", "2.5");
    type(quick, "PackageType", "Box");
    type(quick, "ConNumber", "C1");
    type(quick, "COD", "5.00");
    type(quick, "Invoice", "INV-" + name);
    type(quick, "Combo2", colour);
}

} // namespace

// Each private slot is a test function that QTest::qExec runs. A slot ending in _data supplies the
// rows for the slot of the same name without the suffix.
class TestDispatchScreens : public QObject
{
    Q_OBJECT
private slots:
    void columnWidths_data();
    void columnWidths();
    void newListScreen();
    void widthRuleFromTheMainWindow();
    void quickStartsAsDescribed();
    void checksComeInOrder();
    void addsNumberedStripedColouredRows();
    void ninthAddGrowsTheGrid();
    void deleteMarksTheRow();
    void deletePanelNeedsAChoice();
    void clearAsksAndRenumbers();
    void customColourOpensTheSelector();
    void clearFieldsKeepsDateAndColour();
    void clearFieldsAsksBeforeLosingTypedText();
    void printButtonsRunTheJobs();
    void fullDiskStopsTheJobAndSaysSo();
    void emptyCompanyNameAsksBeforeThePrinterChoice();
    void typedTextIsStoredAsTyped_data();
    void typedTextIsStoredAsTyped();
    void refusedEntryLeavesQuickInFront_data();
    void refusedEntryLeavesQuickInFront();
    void clickOnTheCellLeftCurrentFillsDetails();
    void typedMarkupShowsAsText();
    void childScreensOpenMaximised_data();
    void childScreensOpenMaximised();
    void wordsAreNotNumbers_data();
    void wordsAreNotNumbers();
    void tabFollowsTheScreen_data();
    void tabFollowsTheScreen();
    void inputsAreNamed_data();
    void inputsAreNamed();
    void listByKeyboard();
    void stockByArrowKeys();
};

namespace
{

// Opens the screen as the program does; "Flex+" is the list with its delete panel open.
QWidget* openScreen(TestDesk& desk, const QString& screen)
{
    // A trailing '+' asks for the delete panel as well. For example, "Flex+" opens "Flex" and then
    // clicks its DeleteButton.
    const bool panel = screen.endsWith(u'+');
    const QString name = panel ? screen.chopped(1) : screen;
    // qFatal is used here rather than QVERIFY, because QVERIFY returns from the enclosing function
    // on failure and can only be used in functions returning void, while this helper returns a
    // widget.
    if (!QTest::qWaitForWindowActive(desk.app->mainWindow()))
        qFatal("the main window does not come up");
    desk.screens().openMaximized(name);
    QWidget* w = desk.screens().ifOpen(name);
    // The panel is opened only after the screen is shown and maximised, so the chains and names
    // are read with Frame1 showing.
    if (panel)
        click(w, "DeleteButton");
    return w;
}

} // namespace

// Tab takes the controls as they stand, top to bottom, and on the entry screen down the left
// column and then the right one; a grid or the stock choice is one stop, not a trap.
void TestDispatchScreens::tabFollowsTheScreen_data()
{
    // Each row holds the object names in the order Tab visits them, starting from the first stop.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("chain");
    QTest::newRow("Quick") << "Quick"
                           << QStringList{"del1",        "Del2",        "Del3",        "Del4",
                                          "Del5",        "PostCode",    "Del6",        "Invoice",
                                          "NoItems",     "grossWeight", "PackageType", "ConNumber",
                                          "ServiceType", "dateBox",     "COD",         "Combo2",
                                          "FlexButton",  "ClearField"};
    // These stops are common to the list screen with and without the panel. The screen then goes
    // on either to the stock choice, which is one stop named by its first option, or to the
    // panel's list and buttons. Command1 comes last in both cases.
    const QStringList buttons{"MSFlexGrid1",  "DeleteButton", "clearButton",
                              "ImportOrders", "PrintLabels",  "PrintFaxButton"};
    QTest::newRow("Flex") << "Flex" << buttons + QStringList{"Option1(0)", "Command1"};
    QTest::newRow("Flex, delete panel open")
        << "Flex+" << buttons + QStringList{"List1", "OKButton", "Cancel", "Command1"};
}

void TestDispatchScreens::tabFollowsTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, chain);
    TestDesk desk;
    desk.start();
    QWidget* w = openScreen(desk, screen);
    QCOMPARE(keyboardaccess::tabChain(w), chain);
    // Shift+Tab is expected to start on the same first stop and then visit the rest in reverse.
    // For example, the chain a, b, c gives a, c, b.
    QStringList back = chain.mid(1);
    std::reverse(back.begin(), back.end());
    QCOMPARE(keyboardaccess::backTabChain(w), QStringList{chain.first()} + back);
}

// Each input is told to a screen reader by the caption beside it.
void TestDispatchScreens::inputsAreNamed_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    // Each pair is a control's object name and the caption a screen reader should announce for it.
    const QList<std::array<const char*, 2>> quick = {{"del1", "Deliver To:"},
                                                     {"Del2", "Address 1"},
                                                     {"Del3", "Address 2"},
                                                     {"Del4", "Town"},
                                                     {"Del5", "County"},
                                                     {"PostCode", "Postcode"},
                                                     {"Del6", "Att:"},
                                                     {"Invoice", "Invoice No:"},
                                                     {"NoItems", "No. Packages"},
                                                     {"grossWeight", "Gross Weight (kgs)"},
                                                     {"PackageType", "Type of Package"},
                                                     {"ConNumber", "Consignment Note Number."},
                                                     {"ServiceType", "Service"},
                                                     {"dateBox", "Date of Despatch"},
                                                     {"COD", "COD:"},
                                                     {"Combo2", "Select Label Color."}};
    for (const auto& [control, name] : quick)
        QTest::addRow("Quick %s", control) << "Quick" << control << name;
    QTest::newRow("Flex grid") << "Flex"
                               << "MSFlexGrid1"
                               << "Dispatch List";
    // A value label in the list's details is named by its caption, as "Label2(8)" is named by
    // "Weight:".
    QTest::newRow("Flex details value") << "Flex"
                                        << "Label2(8)"
                                        << "Weight:";
    QTest::newRow("Flex delete list") << "Flex+"
                                      << "List1"
                                      << "Select Record Number to Delete, then  Press OK.";
}

void TestDispatchScreens::inputsAreNamed()
{
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(QString, name);
    TestDesk desk;
    desk.start();
    QWidget* w = openScreen(desk, screen);
    QCOMPARE(keyboardaccess::announcedName(child<QWidget>(w, control)), name);
}

// The list built and pruned from the keyboard alone. Enter or Space press the focused button;
// "Delete Item." puts the focus in its list, the arrows choose, "OK" deletes and the focus goes
// back to "Delete Item."; the arrows in the grid show a row's details.
void TestDispatchScreens::listByKeyboard()
{
    TestDesk desk;
    desk.start();
    QVERIFY(QTest::qWaitForWindowActive(desk.app->mainWindow()));
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    auto* add = child<QPushButton>(quick, "FlexButton");
    for (const char* name : {"A", "B"}) {
        fillAll(quick, name);
        // The focus is set with TabFocusReason, as if reached by Tab, before the key is sent, so
        // the key reaches the button the way a keyboard user's press would.
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Return);
    }
    auto* clear = child<QPushButton>(quick, "ClearField");
    clear->setFocus(Qt::TabFocusReason);
    // No question comes up here. Nothing was typed after the last add, so Space clears at once and
    // no answer needs to be queued.
    QTest::keyClick(clear, Qt::Key_Space);
    QVERIFY(child<QLineEdit>(quick, "del1")->text().isEmpty());

    // The list was opened by the first add, so it can be fetched without opening it here.
    auto* flex = desk.screens().ifOpen<Flex>();
    QCOMPARE(flex->grid()->textMatrix(2, 1), QStringLiteral("B"));
    auto* deleteButton = child<QPushButton>(flex, "DeleteButton");
    deleteButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(deleteButton, Qt::Key_Return);
    // Frame1 is the delete panel. Pressing Return on "Delete Item." shows it and moves the focus
    // into List1.
    QVERIFY(child<QWidget>(flex, "Frame1")->isVisibleTo(flex));
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("List1"));
    // One Down moves to the second number in List1, so row 2 is the row deleted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("OKButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!child<QWidget>(flex, "Frame1")->isVisibleTo(flex));
    // The deleted row keeps its place and shows "---" in its number column, while row 1 keeps its
    // number.
    QCOMPARE(flex->grid()->textMatrix(2, 0), QStringLiteral("---"));
    QCOMPARE(flex->grid()->textMatrix(1, 0), QStringLiteral("1"));
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("DeleteButton"));

    // Cancel by Space closes the panel as well.
    QTest::keyClick(deleteButton, Qt::Key_Space);
    // Space on Cancel is sent directly to the button, which still has the panel's Cancel name
    // while the panel is open.
    QTest::keyClick(child<QPushButton>(flex, "Cancel"), Qt::Key_Space);
    QVERIFY(!child<QWidget>(flex, "Frame1")->isVisibleTo(flex));
    QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("DeleteButton"));

    MSFlexGrid* grid = flex->grid();
    grid->setFocus(Qt::TabFocusReason);
    // Right moves along row 1, and its deliver-to label shows that row. Down then lands on the
    // deleted row 2, so the label shows "---".
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(child<QLabel>(flex, "Label2(0)")->text(), QStringLiteral("A"));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(child<QLabel>(flex, "Label2(0)")->text(), QStringLiteral("---"));
}

// The stock choice is one Tab stop; the arrows go through it left to right as it is shown.
void TestDispatchScreens::stockByArrowKeys()
{
    TestDesk desk;
    desk.start();
    QVERIFY(QTest::qWaitForWindowActive(desk.app->mainWindow()));
    desk.screens().openMaximized("Flex");
    auto* flex = desk.screens().ifOpen<Flex>();
    // The focus starts on Option1(0), which newListScreen shows to be the leftmost option. With
    // the options shown as 0, 1, 3, 2, three Right presses give stocks 1, 3, 2 rather than 1, 2,
    // 3.
    auto* first = child<QRadioButton>(flex, "Option1(0)");
    first->setFocus(Qt::TabFocusReason);
    QList<int> stocks;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        stocks << flex->labelStock();
    }
    QCOMPARE(stocks, (QList<int>{1, 3, 2}));
}

void TestDispatchScreens::columnWidths_data()
{
    // "a" is the share added to each widening column. The rows fit a = (title − 11550) / 10,
    // rounded half to even. 12510 gives exactly 96. 12505 gives 95.5 and 12515 gives 96.5, and
    // both round to 96. 9000 gives −255, which is expected as it is.
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("a");
    QTest::newRow("12510 gives 96") << 12510 << 96;
    QTest::newRow("95.5 to even 96") << 12505 << 96;
    QTest::newRow("96.5 to even 96") << 12515 << 96;
    QTest::newRow("narrow title") << 9000 << -255;
}

void TestDispatchScreens::columnWidths()
{
    QFETCH(int, title);
    QFETCH(int, a);
    const auto w = flexcolumns::widths(title);
    // Seventeen columns: ten add a to a fixed base, and seven have fixed widths (300, 1, 400, 500,
    // 500, 300 and 599).
    const std::array<int, 17> expected = {300,     a + 1400, a + 900, a + 900, a + 1000, a + 1200,
                                          a + 500, 1,        400,     500,     a + 500,  a + 1100,
                                          500,     a + 900,  300,     599,     a + 500};
    QCOMPARE(w, expected);
    // The bases sum to 11500 and a is added ten times. For title 12510 this gives 11500 + 960 =
    // 12460.
    QCOMPARE(std::accumulate(w.begin(), w.end(), 0), 11500 + 10 * a);
}

void TestDispatchScreens::newListScreen()
{
    TestDesk desk;
    desk.start();
    desk.screens().openMaximized("Flex");
    auto* flex = desk.screens().ifOpen<Flex>();
    QVERIFY(flex);
    QCOMPARE(flex->windowTitle(), QStringLiteral("Dispatch List."));
    QVERIFY(Screens::frameOf(flex)->isMaximized());
    MSFlexGrid* grid = flex->grid();
    QCOMPARE(grid->objectName(), QStringLiteral("MSFlexGrid1"));
    // The grid starts with ten rows: the heading row plus nine empty ones.
    QCOMPARE(grid->rows(), 10);
    // The headings come from the same format string the grid is described by. It is split on '|',
    // giving one heading per column.
    const QStringList headings = flexcolumns::formatString().split(u'|');
    for (int c = 0; c < 17; ++c)
        QCOMPARE(grid->textMatrix(0, c), headings[c]);
    for (int r = 1; r < 10; ++r)
        QVERIFY(grid->textMatrix(r, 0).isEmpty());
    // Stock 0 is chosen at the start, and labelStock reports it as 0.
    QVERIFY(child<QRadioButton>(flex, "Option1(0)")->isChecked());
    QCOMPARE(flex->labelStock(), 0);
    // Frame1 (the delete panel) starts hidden and Frame3 shown. deleteMarksTheRow checks that the
    // two swap while the panel is open.
    QVERIFY(!child<QWidget>(flex, "Frame1")->isVisibleTo(flex));
    QVERIFY(child<QWidget>(flex, "Frame3")->isVisibleTo(flex));
    // The grid's position and height are compared in twips, not pixels.
    QCOMPARE(grid->topTwips(), 840);
    QCOMPARE(grid->heightTwips(), 2500);
    // These two detail labels start with set values even with no row clicked, and Label2(13) is
    // never visible.
    QCOMPARE(child<QLabel>(flex, "Label2(13)")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLabel>(flex, "Label2(16)")->text(), QStringLiteral("16777215"));
    QVERIFY(!child<QLabel>(flex, "Label2(13)")->isVisibleTo(flex));

    // On screen the stock options stand 0, 1, 3, 2 from left to right.
    QList<QRadioButton*> options = flex->findChildren<QRadioButton*>();
    // Sorting by x puts the options in the order they are drawn, not in the order of their index.
    std::sort(options.begin(), options.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    QStringList order;
    for (auto* o : options)
        order.append(o->objectName());
    QCOMPARE(order, (QStringList{"Option1(0)", "Option1(1)", "Option1(3)", "Option1(2)"}));
}

void TestDispatchScreens::widthRuleFromTheMainWindow()
{
    TestDesk desk;
    desk.start();
    QWidget* main = desk.app->mainWindow();
    // showNormal comes first so that the resize applies to a window that may have started
    // maximised.
    main->showNormal();
    // 13470 twips are expected to convert to 898 pixels, which is 15 twips a pixel. QTRY_COMPARE
    // waits for the window system to apply the size.
    main->resize(twips::toPixels(13470), 700);
    QTRY_COMPARE(main->width(), 898);
    desk.screens().openMaximized("Flex");
    auto* flex = desk.screens().ifOpen<Flex>();
    // With this main window, the title and the grid both come to 12510 twips, which columnWidths
    // maps to a = 96. Column 1 is therefore 1400 + 96 = 1496, while columns 15 and 7 keep their
    // fixed 599 and 1.
    QCOMPARE(twips::fromPixels(child<QLabel>(flex, "Title")->width()), 12510);
    QCOMPARE(flex->grid()->widthTwips(), 12510);
    QCOMPARE(flex->grid()->colWidth(1), 1496);
    QCOMPARE(flex->grid()->colWidth(15), 599);
    QCOMPARE(flex->grid()->colWidth(7), 1);

    // Narrower than the details were drawn for: their columns close up inside the panel.
    auto* details = child<QWidget>(flex, "details");
    // Only the panel's direct children that are visible are checked. Each one's geometry must lie
    // wholly inside the panel's rect, and a failure names the child.
    for (const QWidget* w : details->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(details))
            QVERIFY2(details->rect().contains(w->geometry()), qPrintable(w->objectName()));
    }
}

void TestDispatchScreens::quickStartsAsDescribed()
{
    TestDesk desk;
    // The clock is fixed so the date box's starting text is known. It is expected as day, month
    // and four-digit year, separated by slashes.
    desk.clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    desk.start();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    QVERIFY(Screens::frameOf(quick)->isMaximized());
    QCOMPARE(quick->windowTitle(), QStringLiteral("Add to Dispatch List."));
    QCOMPARE(child<QLineEdit>(quick, "NoItems")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(quick, "dateBox")->text(), QStringLiteral("14/12/2026"));
    QCOMPARE(child<QComboBox>(quick, "ServiceType")->currentText(), QStringLiteral("Next Day"));
    // PackageType starts blank even though it holds seven entries.
    QCOMPARE(child<QComboBox>(quick, "PackageType")->currentText(), QString());
    QCOMPARE(child<QComboBox>(quick, "PackageType")->count(), 7);
    auto* cod = child<QComboBox>(quick, "COD");
    QCOMPARE(cod->count(), 60);
    QCOMPARE(cod->itemText(0), QStringLiteral("5.00"));
    QCOMPARE(cod->itemText(59), QStringLiteral("300.00"));
    QCOMPARE(cod->currentText(), QString());
    auto* colour = child<QComboBox>(quick, "Combo2");
    // The colour box cannot be typed into and starts with nothing picked. checkColour gives
    // "16777215" in that state.
    QVERIFY(!colour->isEditable());
    QCOMPARE(colour->currentIndex(), -1);
    QCOMPARE(quick->checkColour(), QStringLiteral("16777215"));

    // In its normal state a screen fills the client area, not shrunk to a title bar.
    QMdiSubWindow* frame = Screens::frameOf(quick);
    // The frame is taken from maximised to normal. Its size must then equal the MDI viewport's, so
    // the screen still fills the client area.
    frame->showNormal();
    QCOMPARE(frame->size(), desk.screens().mdiArea()->viewport()->size());
}

void TestDispatchScreens::checksComeInOrder()
{
    TestDesk desk;
    desk.start();
    // What start-up said is dropped, so texts() holds only the messages this test causes.
    desk.messages.clear();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();

    // An empty package count is refused before anything is said about missing data.
    type(quick, "NoItems", "");
    click(quick, "FlexButton");
    QCOMPARE(desk.messages.texts(), QStringList{"No Packages can only accept numbers."});
    QCOMPARE(desk.messages.shown().last().title, QStringLiteral("Warning!"));
    QCOMPARE(desk.messages.shown().last().icon, MessageService::Icon::Exclamation);
    // The list is open after the refused click even though this test never opened it. Its empty
    // row 1 shows that the refusal stopped the add.
    auto* grid = desk.screens().ifOpen<Flex>()->grid();
    QVERIFY(grid->textMatrix(1, 0).isEmpty());

    // Letters in the weight are refused and emptied.
    desk.messages.clear();
    type(quick, "NoItems", "2");
    type(quick, "grossWeight", "heavy");
    // The weight check comes second, with its own title. The refused text is emptied from the box.
    click(quick, "FlexButton");
    QCOMPARE(desk.messages.texts(), QStringList{"Enter a number in Gross Weight or leave blank."});
    QCOMPARE(desk.messages.shown().last().title, QStringLiteral("Tavrolet"));
    QCOMPARE(child<QLineEdit>(quick, "grossWeight")->text(), QString());
    QVERIFY(grid->textMatrix(1, 0).isEmpty());

    // Missing data: one box listing the empty fields; Cancel adds nothing.
    desk.messages.clear();
    // The answer is queued before the click. Cancel leaves the row out and keeps the entry screen
    // as the active sub-window.
    desk.messages.answerNext(MessageService::Answer::Cancel);
    click(quick, "FlexButton");
    // The weight was emptied by the refusal above, so GROSS WEIGHT is on the list along with every
    // other field this check names.
    QCOMPARE(desk.messages.texts(), QStringList{MissingAll});
    QCOMPARE(desk.messages.shown().last().title, QStringLiteral("WARNING"));
    QCOMPARE(desk.messages.shown().last().icon, MessageService::Icon::None);
    QCOMPARE(desk.messages.shown().last().buttons, MessageService::Buttons::OkCancel);
    QVERIFY(grid->textMatrix(1, 0).isEmpty());
    QCOMPARE(desk.screens().mdiArea()->activeSubWindow(), Screens::frameOf(quick));

    // OK adds the row, empty weight and all.
    desk.messages.clear();
    // With no answer queued, the box takes OK: only that one box shows, and row 1 gets number 1
    // with the count 2 in column 8.
    click(quick, "FlexButton");
    QCOMPARE(desk.messages.shown().size(), 1);
    QCOMPARE(grid->textMatrix(1, 0), QStringLiteral("1"));
    QCOMPARE(grid->textMatrix(1, 8), QStringLiteral("2"));

    // Only empty address fields: nothing to say.
    desk.messages.clear();
    // An empty name leaves del1 empty and makes the invoice "INV-", yet nothing is said, because
    // the deliver-to field is not among the fields the check looks at.
    fillAll(quick, "");
    click(quick, "FlexButton");
    QVERIFY(desk.messages.shown().isEmpty());
    QCOMPARE(grid->textMatrix(2, 0), QStringLiteral("2"));

    // Zero and negative counts are accepted.
    type(quick, "NoItems", "-1");
    // -1 passes the number check and is stored as typed in column 8 of row 3.
    click(quick, "FlexButton");
    QCOMPARE(grid->textMatrix(3, 8), QStringLiteral("-1"));
}

void TestDispatchScreens::addsNumberedStripedColouredRows()
{
    TestDesk desk;
    desk.start();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    fillAll(quick, "Acme", "2", "Black");
    // The double quotes typed here are checked later in the history file.
    type(quick, "Del6", "Jo \"Boss\"");
    click(quick, "FlexButton");
    fillAll(quick, "Beta", "3", "Yellow");
    click(quick, "FlexButton");

    auto* flex = desk.screens().ifOpen<Flex>();
    QVERIFY(Screens::frameOf(flex)->isMaximized());
    // After an add, the list is the active sub-window, maximised.
    QCOMPARE(desk.screens().mdiArea()->activeSubWindow(), Screens::frameOf(flex));
    MSFlexGrid* grid = flex->grid();
    FlexGridModel* model = grid->gridModel();
    QCOMPARE(grid->textMatrix(1, 1), QStringLiteral("Acme"));
    // The colour column shows the chosen name, and both the back and fore colour of that cell take
    // one value per colour: 4194304 for "Black" and 65535 in row 2 for "Yellow".
    QCOMPARE(grid->textMatrix(1, 14), QStringLiteral("Black"));
    QCOMPARE(model->backColour(1, 14), 4194304);
    QCOMPARE(model->foreColour(1, 14), 4194304);
    QCOMPARE(model->backColour(2, 14), 65535);
    // These columns expect alignment code 4, and the columns in the next loop expect code 1.
    for (int c : {0, 8, 9, 13})
        QCOMPARE(model->alignment(1, c), 4);
    for (int c : {1, 2, 7, 10, 11, 12, 15, 16})
        QCOMPARE(model->alignment(1, c), 1);
    // Odd rows striped cyan but for the colour column; even rows plain.
    for (int c = 0; c < 17; ++c) {
        // Column 14 is skipped because its back colour is the label colour rather than the stripe.
        if (c != 14)
            QCOMPARE(model->backColour(1, c), 16776960);
        QCOMPARE(model->backColour(2, c) == 16776960, false);
    }

    // The typed double quote never shifts a field of the files.
    PrintOptStandIn printOpt;
    printOpt.install(desk);
    click(flex, "PrintLabels");
    QCOMPARE(printOpt.shown, 1);
    const QList<DispatchRecord> history = recordsIn(desk.file("history.txt"));
    QVERIFY(!history.isEmpty());
    const DispatchRecord first = history.first();
    QCOMPARE(first.Att, QStringLiteral("Jo 'Boss'"));
    QCOMPARE(first.Items, QStringLiteral("2"));
    QCOMPARE(first.Colour, QStringLiteral("4194304"));
    QCOMPARE(first.InvNo, QStringLiteral("INV-Acme"));
}

void TestDispatchScreens::ninthAddGrowsTheGrid()
{
    TestDesk desk;
    desk.start();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    // The fields are filled once. Each click adds them again, because nothing clears them between
    // adds.
    fillAll(quick, "x");
    MSFlexGrid* grid = nullptr;
    for (int i = 1; i <= 9; ++i) {
        click(quick, "FlexButton");
        grid = desk.screens().ifOpen<Flex>()->grid();
        // The grid stays at ten rows for adds 1 to 8 and grows to 11 on the ninth. It keeps one
        // empty row under the last filled one: after nine adds, row 9 holds "9" and row 10 is
        // blank.
        QCOMPARE(grid->rows(), i <= 8 ? 10 : 11);
    }
    QCOMPARE(grid->textMatrix(9, 0), QStringLiteral("9"));
    QVERIFY(grid->textMatrix(10, 0).isEmpty());

    // The counter outlives the entry screen.
    Screens::frameOf(quick)->close();
    // Closing the frame finishes in the event loop, so QTRY_VERIFY waits for the registry to see
    // "Quick" gone.
    QTRY_VERIFY(!desk.screens().isOpen("Quick"));
    desk.screens().openMaximized("Quick");
    quick = desk.screens().ifOpen<Quick>();
    fillAll(quick, "y");
    click(quick, "FlexButton");
    // The list stayed open, so the old grid pointer still applies. The tenth add is numbered 10,
    // not 1, and the grid grows to 12 rows.
    QCOMPARE(grid->textMatrix(10, 0), QStringLiteral("10"));
    QCOMPARE(grid->rows(), 12);
}

void TestDispatchScreens::deleteMarksTheRow()
{
    TestDesk desk;
    desk.start();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    for (const char* name : {"A", "B", "C"}) {
        fillAll(quick, name);
        click(quick, "FlexButton");
    }
    auto* flex = desk.screens().ifOpen<Flex>();
    MSFlexGrid* grid = flex->grid();
    click(flex, "DeleteButton");
    auto* list = child<QListWidget>(flex, "List1");
    QVERIFY(child<QWidget>(flex, "Frame1")->isVisibleTo(flex));
    // While a number is being chosen, the panel shows and Frame3 is hidden.
    QVERIFY(!child<QWidget>(flex, "Frame3")->isVisibleTo(flex));
    // The list holds one entry per row, and item 0 stands for row 1.
    QCOMPARE(list->count(), 3);
    list->item(0)->setSelected(true);
    click(flex, "OKButton");
    QVERIFY(!child<QWidget>(flex, "Frame1")->isVisibleTo(flex));
    QVERIFY(child<QWidget>(flex, "Frame3")->isVisibleTo(flex));

    FlexGridModel* model = grid->gridModel();
    // Every column from 0 to 15 except the colour column becomes "---", with alignment code 4 and
    // the stripe colour.
    for (int c = 0; c <= 15; ++c) {
        if (c == 14)
            continue;
        QCOMPARE(grid->textMatrix(1, c), QStringLiteral("---"));
        QCOMPARE(model->alignment(1, c), 4);
        QCOMPARE(model->backColour(1, c), 16776960);
    }
    // The colour cell is emptied and its back colour becomes 16777215. The invoice in column 16 is
    // kept and stays striped.
    QCOMPARE(grid->textMatrix(1, 14), QString());
    QCOMPARE(model->backColour(1, 14), 16777215);
    QCOMPARE(grid->textMatrix(1, 16), QStringLiteral("INV-A"));
    QCOMPARE(model->backColour(1, 16), 16776960);

    // Clicking the deleted row shows "---" everywhere but the invoice number.
    clickCell(grid, 1, 2);
    // Label 13 is left out because it is hidden. Label2(15), which shows the invoice from column
    // 16, keeps the real invoice number.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14})
        QCOMPARE(child<QLabel>(flex, QStringLiteral("Label2(%1)").arg(i))->text(),
                 QStringLiteral("---"));
    QCOMPARE(child<QLabel>(flex, "Label2(15)")->text(), QStringLiteral("INV-A"));

    // The deleted row is listed as "---" and choosing it changes nothing.
    click(flex, "DeleteButton");
    // The deleted number is listed as "---". Choosing it and pressing OK leaves the panel open, so
    // the row is not deleted twice.
    QCOMPARE(list->item(0)->text(), QStringLiteral("---"));
    list->item(0)->setSelected(true);
    click(flex, "OKButton");
    QVERIFY(child<QWidget>(flex, "Frame1")->isVisibleTo(flex));
    click(flex, "Cancel");
    QVERIFY(child<QWidget>(flex, "Frame3")->isVisibleTo(flex));

    // Numbers are never given again.
    fillAll(quick, "D");
    // The entry screen is still open and filled. The fourth add is numbered 4 even though row 1
    // was deleted.
    click(quick, "FlexButton");
    QCOMPARE(grid->textMatrix(4, 0), QStringLiteral("4"));
}

void TestDispatchScreens::deletePanelNeedsAChoice()
{
    TestDesk desk;
    desk.start();
    desk.messages.clear();
    desk.screens().openMaximized("Flex");
    auto* flex = desk.screens().ifOpen<Flex>();
    click(flex, "DeleteButton");
    // With no rows the list is empty, so OK cannot have a selection. It shows the message, and the
    // panel stays open.
    QCOMPARE(child<QListWidget>(flex, "List1")->count(), 0);
    click(flex, "OKButton");
    QCOMPARE(desk.messages.texts(), QStringList{"Please HIGHLIGHT a Number."});
    QCOMPARE(desk.messages.shown().last().title, QStringLiteral("Re-Select..."));
    QCOMPARE(desk.messages.shown().last().icon, MessageService::Icon::None);
    QVERIFY(child<QWidget>(flex, "Frame1")->isVisibleTo(flex));
}

void TestDispatchScreens::clearAsksAndRenumbers()
{
    TestDesk desk;
    desk.start();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    fillAll(quick, "x");
    // Nine adds grow the grid to 11 rows, as ninthAddGrowsTheGrid shows.
    for (int i = 0; i < 9; ++i)
        click(quick, "FlexButton");
    auto* flex = desk.screens().ifOpen<Flex>();
    MSFlexGrid* grid = flex->grid();

    desk.messages.clear();
    desk.messages.answerNext(MessageService::Answer::Cancel);
    click(flex, "clearButton");
    QCOMPARE(desk.messages.texts(), QStringList{"Do you want to clear the list"});
    QCOMPARE(desk.messages.shown().last().title, QStringLiteral("Warning!"));
    QCOMPARE(desk.messages.shown().last().buttons, MessageService::Buttons::OkCancel);
    // Cancel keeps the list, so row 9 still holds its number.
    QCOMPARE(grid->textMatrix(9, 0), QStringLiteral("9"));

    // With no answer queued, the clear goes ahead. The grid keeps its 11 rows and its headings,
    // and row 1 loses its text and its stripe, leaving the back colour Unset.
    click(flex, "clearButton");
    QCOMPARE(grid->rows(), 11);
    QCOMPARE(grid->textMatrix(0, 1), QStringLiteral("Deliver to:"));
    QCOMPARE(grid->textMatrix(1, 0), QString());
    QCOMPARE(grid->gridModel()->backColour(1, 0), FlexGridModel::Unset);

    // The fields are still filled from before. Unlike deleting, clearing restarts the numbering at
    // 1, and the grid does not grow.
    click(quick, "FlexButton");
    QCOMPARE(grid->textMatrix(1, 0), QStringLiteral("1"));
    QCOMPARE(grid->rows(), 11);
}

void TestDispatchScreens::customColourOpensTheSelector()
{
    TestDesk desk;
    desk.start();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    // Choosing "Custom" as the colour opens LabelDesign during the add, and the colour cell is
    // given the back colour 8454016.
    fillAll(quick, "x", "1", "Custom");
    QVERIFY(!desk.screens().isOpen("LabelDesign"));
    click(quick, "FlexButton");
    QVERIFY(desk.screens().isOpen("LabelDesign"));
    QCOMPARE(desk.screens().ifOpen<Flex>()->grid()->gridModel()->backColour(1, 14), 8454016);
}

void TestDispatchScreens::clearFieldsKeepsDateAndColour()
{
    TestDesk desk;
    desk.start();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    fillAll(quick, "x", "4", "Blue");
    const QString date = child<QLineEdit>(quick, "dateBox")->text();
    // Yes is queued because the typed fields make Clear Fields ask first.
    desk.messages.answerNext(MessageService::Answer::Yes);
    click(quick, "ClearField");
    for (const char* name : {"del1", "NoItems", "grossWeight", "ConNumber", "Invoice"})
        QCOMPARE(child<QLineEdit>(quick, name)->text(), QString());
    for (const char* name : {"PackageType", "ServiceType", "COD"})
        QCOMPARE(child<QComboBox>(quick, name)->currentText(), QString());
    QCOMPARE(child<QLineEdit>(quick, "dateBox")->text(), date);
    // The date box and the colour choice survive the clear, while the other fields are emptied.
    QCOMPARE(child<QComboBox>(quick, "Combo2")->currentText(), QStringLiteral("Blue"));
}

// Clear Fields asks only when it would throw away what the user typed since the last add; the
// question defaults to No, and No leaves every field as it was.
void TestDispatchScreens::clearFieldsAsksBeforeLosingTypedText()
{
    TestDesk desk;
    desk.start();
    QVERIFY(QTest::qWaitForWindowActive(desk.app->mainWindow()));
    desk.screens().openMaximized("Quick");
    desk.messages.clear(); // what start-up said about its own files
    auto* quick = desk.screens().ifOpen<Quick>();
    auto* clear = child<QPushButton>(quick, "ClearField");
    auto* del1 = child<QLineEdit>(quick, "del1");
    const QString question = QStringLiteral(
        "The fields hold text typed since the last consignment was added to the dispatch list. "
        "Clear them?");

    // Filled by the customer hand-over, not typed: cleared at once.
    quick->field("del1")->setText("Harbour View Bakery");
    click(quick, "ClearField");
    QVERIFY(desk.messages.shown().isEmpty());
    QCOMPARE(del1->text(), QString());

    // Typed, then Enter on Clear Fields by a slip: No keeps it all.
    fillAll(quick, "Acme");
    type(quick, "ServiceType", "Same Day");
    desk.messages.answerNext(MessageService::Answer::No);
    clear->setFocus(Qt::TabFocusReason);
    // Return on the focused button stands for the slip. The queued No must leave every field,
    // including the combo boxes, as it was.
    QTest::keyClick(clear, Qt::Key_Return);
    QCOMPARE(desk.messages.texts(), QStringList{question});
    QCOMPARE(desk.messages.shown().first().buttons, MessageService::Buttons::YesNo);
    QCOMPARE(del1->text(), QStringLiteral("Acme"));
    QCOMPARE(child<QComboBox>(quick, "COD")->currentText(), QStringLiteral("5.00"));
    QCOMPARE(child<QComboBox>(quick, "ServiceType")->currentText(), QStringLiteral("Same Day"));

    // Added to the list: nothing typed since, so nothing is asked.
    click(quick, "FlexButton");
    desk.messages.clear();
    // Opening "Quick" again brings back the same, still open, entry screen.
    desk.screens().openMaximized("Quick");
    click(quick, "ClearField");
    QVERIFY(desk.messages.shown().isEmpty());
    QCOMPARE(child<QLineEdit>(quick, "Invoice")->text(), QString());

    // Typed and rubbed out by hand: nothing would be lost.
    type(quick, "Del4", "Leeds");
    type(quick, "Del4", "");
    // The field was typed and then emptied by hand, so nothing would be lost and nothing is asked.
    click(quick, "ClearField");
    QVERIFY(desk.messages.shown().isEmpty());

    // A package type picked from the list with the arrows counts as typed; Yes clears.
    auto* packageType = child<QComboBox>(quick, "PackageType");
    packageType->setFocus(Qt::TabFocusReason);
    // One Down from the blank start picks the first entry, "Envelope". A pick made with the arrows
    // counts as typed, so the next clear asks.
    QTest::keyClick(packageType, Qt::Key_Down);
    QCOMPARE(packageType->currentText(), QStringLiteral("Envelope"));
    desk.messages.answerNext(MessageService::Answer::Yes);
    click(quick, "ClearField");
    QCOMPARE(desk.messages.texts(), QStringList{question});
    QCOMPARE(child<QComboBox>(quick, "PackageType")->currentText(), QString());
    desk.messages.clear();
    // After the Yes clear, nothing is typed any more, so a second clear asks nothing.
    click(quick, "ClearField");
    QVERIFY(desk.messages.shown().isEmpty());
}

void TestDispatchScreens::printButtonsRunTheJobs()
{
    TestDesk desk;
    PrintOptStandIn printOpt;
    Flex* flex = printOpt.startWithList(desk);

    // Nothing clicked yet: the single label ends silently.
    click(flex, "Command1");
    // With no cell clicked, the single label ends without the printer choice and without writing
    // history.txt.
    QCOMPARE(printOpt.shown, 0);
    QVERIFY(!QFile::exists(desk.file("history.txt")));

    // An empty list is said, and neither prints nor records anything.
    desk.messages.clear();
    click(flex, "PrintLabels");
    QCOMPARE(desk.messages.texts(), QStringList{"The dispatch list is empty."});
    QCOMPARE(printOpt.shown, 0);
    QVERIFY(!QFile::exists(desk.file("printlabels.txt")));
    QVERIFY(!QFile::exists(desk.file("history.txt")));

    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    fillAll(quick, "Acme", "2", "Red");
    click(quick, "FlexButton");
    // Clicking a cell of row 1 makes it the row for the single label, and its details show the
    // row's deliver-to name.
    clickCell(flex->grid(), 1, 3);
    QCOMPARE(child<QLabel>(flex, "Label2(0)")->text(), QStringLiteral("Acme"));
    click(flex, "Command1");
    QCOMPARE(printOpt.shown, 1);
    // The job file is read back as records. The first is the clicked row, and the file is expected
    // to hold two records in all for this one label.
    const QList<DispatchRecord> job = recordsIn(desk.file("printlabels.txt"));
    QVERIFY(!job.isEmpty());
    const DispatchRecord label = job.first();
    QCOMPARE(label.No, QStringLiteral("1"));
    QCOMPARE(label.DeliverTo, QStringLiteral("Acme"));
    QCOMPARE(label.Colour, QStringLiteral("16777215"));
    QCOMPARE(label.InvNo, QStringLiteral("INV-Acme"));
    QCOMPARE(job.size(), 2);
}

// A disk too full for the job file: the user is told where the job stopped, the printer
// choice stays shut and the history keeps no record of labels never printed.
void TestDispatchScreens::fullDiskStopsTheJobAndSaysSo()
{
    TestDesk desk;
    PrintOptStandIn printOpt;
    Flex* flex = printOpt.startWithList(desk);
    desk.screens().openMaximized("Quick");
    fillAll(desk.screens().ifOpen<Quick>(), "Acme", "40", "Red");
    click(desk.screens().ifOpen<Quick>(), "FlexButton");
    // The history starts with one known line, so the test can tell whether the failed job added
    // anything.
    const QByteArray history = "\"earlier\"\r\n";
    desk.write("history.txt", history);
    desk.messages.clear();
    {
        // The limit object lives only inside these braces, so the second print below runs without
        // it. A count of 40 gives the 40 labels named in the message.
        const FileSizeLimit limit(1000);
        click(flex, "PrintLabels");
    }
    QCOMPARE(printOpt.shown, 0);
    // The history is compared byte for byte: the failed job added nothing to it.
    QCOMPARE(desk.read("history.txt"), history);
    QCOMPARE(desk.messages.texts().size(), 1);
    const QString told = desk.messages.texts().first();
    QVERIFY2(told.startsWith("Printing stopped at label ") &&
                 told.contains(" of 40: Cannot write ") && told.contains("printlabels.txt"),
             qPrintable(told));
    QCOMPARE(desk.messages.shown().first().icon, MessageService::Icon::Exclamation);

    // With room again the same list prints, and goes to the history once.
    desk.messages.clear();
    click(flex, "PrintLabels");
    QCOMPARE(printOpt.shown, 1);
    QVERIFY(desk.messages.texts().isEmpty());
    QVERIFY(QFile::exists(desk.file("history.txt")));
    const QByteArray after = desk.read("history.txt");
    QVERIFY(after.startsWith(history));
    // The earlier line stays first, and the one row adds one record, so two CRLF endings are
    // counted in all.
    QCOMPARE(after.count("\r\n"), 2);
}

// Labels would ask for a return to an empty address: before the printer choice the user is
// told, and can enter the company details, print anyway or cancel.
void TestDispatchScreens::emptyCompanyNameAsksBeforeThePrinterChoice()
{
    TestDesk desk;
    desk.start();
    PrintOptStandIn printOpt;
    printOpt.install(desk);
    // Written after install, this replaces the company name install gave with an empty first
    // field, while the rest of the address stays filled.
    desk.write("Address.txt", "\"\",\"1 Mill Lane\",\"Leeds\",\"\",\"LS1 4AB\"\r\n");
    desk.screens().closeIfOpen("Form2");
    desk.screens().openMaximized("Quick");
    fillAll(desk.screens().ifOpen<Quick>(), "Acme");
    click(desk.screens().ifOpen<Quick>(), "FlexButton");
    auto* flex = desk.screens().ifOpen<Flex>();
    const QString told = QStringLiteral(
        "No company name has been entered: the labels would print with an empty return address.");
    desk.messages.clear();

    // Cancel: no printer choice.
    int choicesWhenAsked = -1;
    // onNext runs when the next message shows. It records how many printer choices had happened by
    // then, and 0 proves the question came first.
    desk.messages.onNext([&] { choicesWhenAsked = printOpt.shown; });
    desk.messages.chooseNext("Cancel");
    click(flex, "PrintLabels");
    QCOMPARE(choicesWhenAsked, 0);
    QCOMPARE(printOpt.shown, 0);
    QCOMPARE(desk.messages.texts(), QStringList{told});
    const ScriptedMessages::Shown asked = desk.messages.shown().first();
    QCOMPARE(asked.choices, (QStringList{"Company Details...", "Print anyway", "Cancel"}));
    // The three choices come in this order, with the first one as the default.
    QCOMPARE(asked.defaultChoice, 0);
    QCOMPARE(asked.icon, MessageService::Icon::Exclamation);
    QCOMPARE(asked.title, QStringLiteral("Warning!"));

    desk.messages.chooseNext("Print anyway");
    click(flex, "PrintLabels");
    // "Print anyway" goes on to the printer choice despite the empty name.
    QCOMPARE(printOpt.shown, 1);

    // The details closed with no name: asked again. Then a name saved: the single label goes on
    // to the printer choice, and later jobs are not asked.
    desk.messages.clear();
    // Two answers are queued because the question is asked twice. The outer handler rejects the
    // first Form2 without a name, then sets up the handler for the second, which types the name
    // and saves it.
    desk.messages.chooseNext("Company Details...");
    desk.messages.chooseNext("Company Details...");
    whenDialogShows("Form2", [](QDialog* d) {
        d->reject();
        whenDialogShows("Form2", [](QDialog* d) {
            type(d, "Text1(0)", "Acme Parcels");
            click(d, "SaveDetails");
        });
    });
    clickCell(flex->grid(), 1, 1);
    click(flex, "Command1");
    // The question is shown twice and the single label reaches the printer choice once more,
    // making two in all.
    QCOMPARE(desk.messages.texts(), (QStringList{told, told}));
    QCOMPARE(printOpt.shown, 2);
    // The saved name becomes the first field of the address file, and the street that was already
    // there is kept after it.
    QVERIFY(desk.read("Address.txt").startsWith("\"Acme Parcels\",\"1 Mill Lane\""));
    click(flex, "PrintLabels");
    QCOMPARE(printOpt.shown, 3);
    // The later job adds no message, because the name is now set.
    QCOMPARE(desk.messages.texts().size(), 2);
}

void TestDispatchScreens::typedTextIsStoredAsTyped_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter"); // Enter pressed after typing
    // The grid column that the box's text is stored in.
    QTest::addColumn<int>("column");
    QTest::newRow("COD 3") << "COD"
                           << "3" << false << 15;
    QTest::newRow("COD 12") << "COD"
                            << "12" << false << 15;
    QTest::newRow("COD 12 and Enter") << "COD"
                                      << "12" << true << 15;
    QTest::newRow("COD a whole entry") << "COD"
                                       << "300.00" << false << 15;
    QTest::newRow("PackageType B") << "PackageType"
                                   << "B" << false << 10;
    // The text must come back exactly as typed, case and all: "box" stays lower case even though
    // fillAll typed "Box". Short texts such as "B", "3" or "N" must not be swapped for a list
    // entry.
    QTest::newRow("PackageType box and Enter") << "PackageType"
                                               << "box" << true << 10;
    QTest::newRow("PackageType new text") << "PackageType"
                                          << "Crate" << false << 10;
    QTest::newRow("ServiceType N") << "ServiceType"
                                   << "N" << false << 12;
    QTest::newRow("ServiceType 2 and Enter") << "ServiceType"
                                             << "2" << true << 12;
}

void TestDispatchScreens::typedTextIsStoredAsTyped()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(int, column);
    TestDesk desk;
    desk.start();
    QVERIFY(QTest::qWaitForWindowActive(desk.app->mainWindow()));
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    fillAll(quick, "Acme");
    type(quick, box, typed);
    auto* combo = child<QComboBox>(quick, box);
    if (enter)
        QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(combo->currentText(), typed);
    click(quick, "FlexButton");
    QCOMPARE(desk.screens().ifOpen<Flex>()->grid()->textMatrix(1, column), typed);
    // The box still holds the typed text after the add, as it did before it.
    QCOMPARE(combo->currentText(), typed);
}

void TestDispatchScreens::refusedEntryLeavesQuickInFront_data()
{
    QTest::addColumn<bool>("listOpen");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::newRow("no count, no list yet") << false << "NoItems"
                                           << "";
    QTest::newRow("letters for a count, list open") << true << "NoItems"
                                                    << "two";
    QTest::newRow("letters for a weight, no list yet") << false << "grossWeight"
                                                       << "heavy";
    QTest::newRow("letters for a weight, list open") << true << "grossWeight"
                                                     << "heavy";
}

void TestDispatchScreens::refusedEntryLeavesQuickInFront()
{
    QFETCH(bool, listOpen);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    TestDesk desk;
    desk.start();
    QVERIFY(QTest::qWaitForWindowActive(desk.app->mainWindow()));
    if (listOpen)
        desk.screens().openMaximized("Flex");
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    fillAll(quick, "Acme");
    type(quick, box, typed);
    desk.messages.clear();
    click(quick, "FlexButton");
    QCOMPARE(desk.messages.shown().size(), 1);

    QMdiArea* area = desk.screens().mdiArea();
    QMdiSubWindow* frame = Screens::frameOf(quick);
    QVERIFY(frame->isMaximized());
    QCOMPARE(area->activeSubWindow(), frame);
    // The last frame in stacking order is the one on top.
    QCOMPARE(area->subWindowList(QMdiArea::StackingOrder).last(), frame);
    // What the user sees in the middle of the client area is the entry screen.
    QWidget* seen = area->viewport()->childAt(area->viewport()->rect().center());
    QVERIFY(seen && frame->isAncestorOf(seen));
    auto* refused = child<QLineEdit>(quick, box);
    QCOMPARE(refused->text(), QString());
    // The focus may reach the emptied box only after the message box closes, so QTRY_COMPARE waits
    // for it.
    QTRY_COMPARE(QApplication::focusWidget(), refused);
}

void TestDispatchScreens::clickOnTheCellLeftCurrentFillsDetails()
{
    TestDesk desk;
    desk.start();
    PrintOptStandIn printOpt;
    printOpt.install(desk);
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    for (const char* name : {"Acme", "Beta"}) {
        fillAll(quick, name);
        click(quick, "FlexButton");
    }
    auto* flex = desk.screens().ifOpen<Flex>();
    MSFlexGrid* grid = flex->grid();
    auto* deliverTo = child<QLabel>(flex, "Label2(0)");
    auto* invoice = child<QLabel>(flex, "Label2(15)");

    // The add leaves the last striped row's invoice cell current; clicking it shows that row,
    // and that row is the label printed.
    QCOMPARE(grid->row(), 1);
    QCOMPARE(grid->col(), 16);
    clickCell(grid, 1, 16);
    QCOMPARE(deliverTo->text(), QStringLiteral("Acme"));
    QCOMPARE(invoice->text(), QStringLiteral("INV-Acme"));
    click(flex, "Command1");
    QCOMPARE(printOpt.shown, 1);
    const QList<DispatchRecord> job = recordsIn(desk.file("printlabels.txt"));
    QVERIFY(!job.isEmpty());
    QCOMPARE(job.first().DeliverTo, QStringLiteral("Acme"));

    // Looking at row 2's colour cell, then deleting row 2, which leaves that cell current.
    clickCell(grid, 2, 14);
    QCOMPARE(deliverTo->text(), QStringLiteral("Beta"));
    click(flex, "DeleteButton");
    // Item 1 of the list stands for row 2.
    child<QListWidget>(flex, "List1")->item(1)->setSelected(true);
    click(flex, "OKButton");
    // The delete leaves row 2, column 14 current, and clicking it shows the deleted row as "---".
    QCOMPARE(grid->row(), 2);
    QCOMPARE(grid->col(), 14);
    clickCell(grid, 2, 14);
    QCOMPARE(deliverTo->text(), QStringLiteral("---"));

    // Row 1 looked at, then the list cleared: clicking row 1 again shows it empty.
    clickCell(grid, 1, 3);
    QCOMPARE(deliverTo->text(), QStringLiteral("Acme"));
    // With no answer queued, the clear goes ahead. Row 1, clicked again, then shows empty details.
    click(flex, "clearButton");
    clickCell(grid, 1, 3);
    QCOMPARE(deliverTo->text(), QString());
    QCOMPARE(invoice->text(), QString());
}

void TestDispatchScreens::typedMarkupShowsAsText()
{
    TestDesk desk;
    desk.start();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    // Markup is typed into three fields, and through fillAll into the invoice as well ("INV-" plus
    // the name).
    fillAll(quick, "<b>Acme</b>");
    type(quick, "Del2", "<i>1 Road</i>");
    type(quick, "ConNumber", "<u>C1</u>");
    click(quick, "FlexButton");
    auto* flex = desk.screens().ifOpen<Flex>();
    clickCell(flex->grid(), 1, 1);
    const QList<QPair<QString, QString>> shown = {{"Label2(0)", "<b>Acme</b>"},
                                                  {"Label2(1)", "<i>1 Road</i>"},
                                                  {"Label2(10)", "<u>C1</u>"},
                                                  {"Label2(15)", "INV-<b>Acme</b>"}};
    for (const auto& [name, typed] : shown) {
        auto* label = child<QLabel>(flex, name);
        QCOMPARE(label->text(), typed);
        // Plain-text format keeps the tags as characters instead of formatting.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Laid out as the characters typed, brackets and all, not as bold "Acme".
        QVERIFY(label->sizeHint().width() > label->fontMetrics().horizontalAdvance(typed));
    }
}

void TestDispatchScreens::childScreensOpenMaximised_data()
{
    QTest::addColumn<QString>("screen");
    for (const char* name : {"Quick", "Flex", "LabelDesign"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDispatchScreens::childScreensOpenMaximised()
{
    QFETCH(QString, screen);
    TestDesk desk;
    desk.start();
    // Created by another screen through the registry, not from a menu.
    QWidget* opened = desk.screens().obtain(screen);
    QMdiSubWindow* frame = Screens::frameOf(opened);
    QVERIFY(frame->isVisible());
    QVERIFY(frame->isMaximized());
    frame->showNormal();
    // Back in its normal state, the frame fills the MDI viewport, just as a screen opened from a
    // menu does.
    QCOMPARE(frame->size(), desk.screens().mdiArea()->viewport()->size());
}

void TestDispatchScreens::wordsAreNotNumbers_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString count = QStringLiteral("No Packages can only accept numbers.");
    const QString weight = QStringLiteral("Enter a number in Gross Weight or leave blank.");
    QTest::newRow("inf packages") << "NoItems"
                                  << "inf" << count;
    QTest::newRow("-inf packages") << "NoItems"
                                   << "-inf" << count;
    QTest::newRow("nan packages") << "NoItems"
                                  << "nan" << count;
    QTest::newRow("nan kgs") << "grossWeight"
                             << "nan" << weight;
    QTest::newRow("inf kgs") << "grossWeight"
                             << "INF" << weight;
}

// QLocale reads these words as numbers; typed as a count or a weight they are refused.
void TestDispatchScreens::wordsAreNotNumbers()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestDesk desk;
    desk.start();
    desk.messages.clear();
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    fillAll(quick, "Acme");
    type(quick, box, text);
    click(quick, "FlexButton");
    QCOMPARE(desk.messages.texts(), QStringList{message});
    // The refused box is emptied, and the list's row 1 stays empty because no row was added.
    QCOMPARE(child<QLineEdit>(quick, box)->text(), QString());
    QVERIFY(desk.screens().ifOpen<Flex>()->grid()->textMatrix(1, 0).isEmpty());
}

int runDispatchScreenTests(int argc, char** argv)
{
    // qExec runs every slot of t and returns 0 only when all pass. argc and argv carry Qt Test's
    // command-line options, such as which functions to run.
    TestDispatchScreens t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_dispatch_screens.moc"
