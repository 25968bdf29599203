/*
 * Tests the label colour selector. Choosing an option button or a custom colour sets the number
 * CustomLabelColour returns. Asking the screen manager for the colour opens the selector if it is
 * closed. Each dialog answer is queued with whenDialogShows before the action that opens the
 * dialog, and the answer runs when that dialog shows.
 */
#include <QApplication>
#include <QColorDialog>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/common/colour_number.h"
#include "dialog_hook.h"
#include "keyboard_access.h"
#include "screen_tools.h"
#include "screens/colours/label_design.h"
#include "test_desk.h"

namespace
{

// Presses "Custom Color." and either picks a colour or cancels the dialog.
void pickCustom(LabelDesign* design, std::optional<int> picked)
{
    // The hook is set before the click so it can answer the dialog the click opens; any dialog
    // other than the colour dialog is rejected.
    whenDialogShows([picked](QDialog* dialog) {
        auto* colours = qobject_cast<QColorDialog*>(dialog);
        if (!colours)
            return dialog->reject();
        if (picked) {
            colours->setCurrentColor(colourFromNumber(*picked));
            colours->accept();
        } else {
            // Before cancelling, the dialog's colour is changed, so the check afterwards shows
            // that cancel applies what the dialog held before, not what was left in it.
            colours->setCurrentColor(Qt::magenta);
            colours->reject();
        }
    });
    screentools::click(design, "Custom");
}

} // namespace

class TestColours : public QObject
{
    Q_OBJECT
private slots:
    void readingOpensTheSelector();
    void optionsAndCustomColour();
    void workedByKeyboard();
};

void TestColours::readingOpensTheSelector()
{
    TestDesk desk;
    desk.start();
    QVERIFY(!desk.screens().isOpen("LabelDesign"));
    // Asking for the colour with the selector closed opens it maximized and gives 8454016, since
    // no option has been chosen yet.
    QCOMPARE(customLabelColour(desk.screens()), 8454016);
    auto* design = desk.screens().ifOpen<LabelDesign>();
    QVERIFY(design);
    QVERIFY(Screens::frameOf(design)->isMaximized());
    QCOMPARE(design->windowTitle(), QStringLiteral("Design."));

    design->findChild<QRadioButton*>("Option1(6)")->click();
    QCOMPARE(customLabelColour(desk.screens()), 65535);

    // Closing the selector drops the colour.
    Screens::frameOf(design)->close();
    QTRY_VERIFY(!desk.screens().isOpen("LabelDesign"));
    QCOMPARE(customLabelColour(desk.screens()), 8454016);
}

void TestColours::optionsAndCustomColour()
{
    TestDesk desk;
    desk.start();
    desk.screens().openMaximized("LabelDesign");
    auto* design = desk.screens().ifOpen<LabelDesign>();
    const QList<QPair<QString, int>> options = {{"Option1(0)", 255},      {"Option1(1)", 16711680},
                                                {"Option1(2)", 65280},    {"Option1(3)", 0},
                                                {"Option1(4)", 16777215}, {"Option1(6)", 65535}};
    for (const auto& [name, colour] : options) {
        design->findChild<QRadioButton*>(name)->click();
        QCOMPARE(design->CustomLabelColour(), colour);
    }
    // No Option1(5) exists; the option names go from 4 straight to 6.
    QVERIFY(!design->findChild<QRadioButton*>("Option1(5)"));

    // A cancel applies what the dialog held before: black until something was picked.
    pickCustom(design, std::nullopt);
    QCOMPARE(design->CustomLabelColour(), 0);
    pickCustom(design, 0x123456);
    QCOMPARE(design->CustomLabelColour(), 0x123456);
    // An option click between the pick and the cancel does not change what the dialog holds, so
    // cancel brings back the earlier pick, not the option's value.
    design->findChild<QRadioButton*>("Option1(0)")->click();
    pickCustom(design, std::nullopt);
    QCOMPARE(design->CustomLabelColour(), 0x123456);
}

void TestColours::workedByKeyboard()
{
    TestDesk desk;
    desk.start();
    desk.screens().openMaximized("LabelDesign");
    auto* design = desk.screens().ifOpen<LabelDesign>();
    // The colours are one stop of the chain; arrows move between them.
    QCOMPARE(keyboardaccess::tabChain(design), QStringList({"Option1(0)", "Custom"}));
    QCOMPARE(keyboardaccess::announced(design, {"Option1(0): Red", "Custom: Custom Color."}),
             QStringList({"Option1(0): Red", "Custom: Custom Color."}));
    QWidget* red = design->findChild<QRadioButton*>("Option1(0)");
    // Focus arrives with a tab reason, as it does from the keyboard. Space then selects the
    // focused option, and Down moves both focus and selection to the next one.
    red->setFocus(Qt::TabFocusReason);
    QTest::keyClick(red, Qt::Key_Space);
    QCOMPARE(design->CustomLabelColour(), 255);
    QTest::keyClick(red, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Option1(1)"));
    QCOMPARE(design->CustomLabelColour(), 16711680);

    // Return in the colour dialog accepts it, just as Return on the focused Custom button opens
    // it.
    whenDialogShows([](QDialog* dialog) {
        qobject_cast<QColorDialog*>(dialog)->setCurrentColor(colourFromNumber(0x123456));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::keyClick(design->findChild<QPushButton*>("Custom"), Qt::Key_Return);
    QCOMPARE(design->CustomLabelColour(), 0x123456);
}

QTEST_MAIN(TestColours)
#include "test_colours.moc"
