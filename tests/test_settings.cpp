/*
 * Tests the company details file and the timer settings file, read and written through addressfile
 * and timerfile, and the Form2 and TimerForm dialogs that edit them. Each dialog test first passes
 * a callback to whenDialogShows and then calls execDialog; the callback works the shown dialog and
 * must save, close or reject it so that execDialog returns, and the test checks the results
 * afterwards. A FileSizeLimit created in a nested block makes the writes inside that block fail,
 * which shows that a failed save leaves the old file byte for byte. TestDesk supplies the files,
 * the recorded messages, the clock and the screens of one run.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "core/common/job_failure.h"
#include "core/settings/company_details.h"
#include "core/settings/timer_settings.h"
#include "dialog_hook.h"
#include "file_size_limit.h"
#include "file_tools.h"
#include "keyboard_access.h"
#include "screen_placement.h"
#include "screen_tools.h"
#include "screens/settings/form2.h"
#include "screens/settings/timer_form.h"
#include "screens/shell/mdi_form1.h"
#include "test_desk.h"

using namespace screentools;

namespace
{

// The exact bytes written for the five details: each field quoted, separated by commas, ending in
// CR LF. Tests compare files to it byte for byte to prove a file was or was not rewritten.
const QByteArray SavedLine = "\"Acme\",\"1 Road\",\"Town\",\"County\",\"AB1 2CD\"\r\n";

// Types into the dialog's five boxes, then presses Save or closes the window.
void editAndFinish(const QStringList& values, bool save)
{
    // Captured by value because the callback runs later, inside execDialog, after this function
    // has returned; references to the arguments would no longer be valid by then.
    whenDialogShows([values, save](QDialog* dialog) {
        // Fewer than five values fill only the first boxes, and the others keep what the dialog
        // loaded; closingWithoutSaveKeepsFile passes a single value.
        for (int i = 0; i < values.size(); ++i)
            type(dialog, QStringLiteral("Text1(%1)").arg(i), values[i]);
        // Without save the window is closed instead, which must drop what was typed.
        if (save)
            click(dialog, "SaveDetails");
        else
            dialog->close();
    });
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows its
// namesake runs once per row.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void readsFirstFiveFields_data();
    void readsFirstFiveFields();
    void writesOneLineAndKeepsOldFileOnFailure();
    void fileHoldingTheDetailsIsNotWrittenAgain();
    void saveWarnsOverSeventyCharacters_data();
    void saveWarnsOverSeventyCharacters();
    void closingWithoutSaveKeepsFile();
    void saveThatCannotWriteTellsTheUser();
    void overLongFieldIsNotCutAtStartUp_data();
    void overLongFieldIsNotCutAtStartUp();
    void dialogOpensEmptyWhenFileHasGone();
    void centredOnTheScreenOfTheMainWindow();
    void timerFileRoundTrip_data();
    void timerFileRoundTrip();
    void timerFileUnreadableReadsAsNothing_data();
    void timerFileUnreadableReadsAsNothing();
    void timerDialogSavesWhatWasTyped();
    void timerDialogCancelKeepsFile();
    void timerSaveThatCannotWriteKeepsFile();
    void dialogsByKeyboard_data();
    void dialogsByKeyboard();
    void keysWorkTheDialogs();
};

void TestSettings::readsFirstFiveFields_data()
{
    // readable is false for rows where read must throw JobFailure; fields is then unused.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("one line") << SavedLine << true
                              << QStringList{"Acme", "1 Road", "Town", "County", "AB1 2CD"};
    // Line breaks between fields do not matter: the first five quoted fields are taken across
    // three lines, and the sixth field and the later line are ignored.
    QTest::newRow("over several lines, then more")
        << QByteArray(
               "\"Acme\",\"1 Road\"\r\n\"Town\"\r\n\"County\",\"AB1 2CD\",\"extra\"\r\nmore\r\n")
        << true << QStringList{"Acme", "1 Road", "Town", "County", "AB1 2CD"};
    QTest::newRow("all empty") << QByteArray("\"\",\"\",\"\",\"\",\"\"\r\n") << true
                               << QStringList{"", "", "", "", ""};
    // Four fields, like an empty file, are too few, so the read throws rather than filling the
    // rest with empty text.
    QTest::newRow("four fields") << QByteArray("\"a\",\"b\",\"c\",\"d\"\r\n") << false
                                 << QStringList{};
    QTest::newRow("empty file") << QByteArray() << false << QStringList{};
}

void TestSettings::readsFirstFiveFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(QStringList, fields);
    // A fresh temporary directory for each row, so no row sees another row's file.
    QTemporaryDir dir;
    const QString path = dir.filePath("Address.txt");
    writeFile(path, bytes);
    if (readable)
        QCOMPARE(addressfile::read(path).fields(), fields);
    else
        QVERIFY_THROWS_EXCEPTION(JobFailure, addressfile::read(path));
}

void TestSettings::writesOneLineAndKeepsOldFileOnFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Address.txt");
    addressfile::write(path, CompanyDetails{"Acme", "1 Road", "Town", "County", "AB1 2CD"});
    QCOMPARE(readFile(path), SavedLine);

    // A 200-character name makes the line far longer than the 64 bytes allowed below, so this
    // write must fail.
    const CompanyDetails longer{QString(200, u'x'), "", "", "", ""};
    {
        // Kept in its own block so that the limit covers only this write and not the read that
        // follows.
        FileSizeLimit limit(64);
        QVERIFY_THROWS_EXCEPTION(JobFailure, addressfile::write(path, longer));
    }
    // The failed write left the earlier line in place rather than an empty or partly written file.
    QCOMPARE(readFile(path), SavedLine);
}

void TestSettings::fileHoldingTheDetailsIsNotWrittenAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Address.txt");
    const CompanyDetails details{"Acme", "1 Road", "Town", "County", "AB1 2CD"};
    addressfile::write(path, details);
    {
        // No write can succeed here, and none is tried.
        FileSizeLimit limit(1);
        // With a 1-byte limit any real write would throw, so this call returning normally shows
        // that unchanged details are not written; the next call, with different details, does try
        // and throws.
        addressfile::write(path, details);
        QVERIFY_THROWS_EXCEPTION(JobFailure,
                                 addressfile::write(path, CompanyDetails{"Beta", "", "", "", ""}));
    }
    QCOMPARE(readFile(path), SavedLine);
}

void TestSettings::saveWarnsOverSeventyCharacters_data()
{
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<bool>("warned");
    // The other four fields hold 20 characters.
    QTest::newRow("exactly 70") << 50 << false;
    // 51 + 20 = 71 characters, one over the limit, so the warning shows; 50 + 20 gives exactly 70
    // and none.
    QTest::newRow("71") << 51 << true;
}

void TestSettings::saveWarnsOverSeventyCharacters()
{
    QFETCH(int, nameLength);
    QFETCH(bool, warned);
    TestDesk desk;
    desk.write("Address.txt", SavedLine);
    desk.start();
    // Cleared so that only messages from the save are counted, not any that start-up showed.
    desk.messages.clear();

    const QStringList values{QString(nameLength, u'n'), "aaaaa", "bbbbb", "ccccc", "ddddd"};
    editAndFinish(values, true);
    desk.screens().execDialog("Form2");

    // The warning does not stop the save: in both rows the dialog closes and the file holds the
    // typed values.
    if (warned) {
        QCOMPARE(desk.messages.texts(),
                 QStringList{"Over 70 Characters in the address may result in the address "
                             "overhanging your label."});
        QCOMPARE(desk.messages.shown().first().title, QStringLiteral("Warning!"));
        QCOMPARE(desk.messages.shown().first().icon, MessageService::Icon::Exclamation);
    } else {
        QVERIFY(desk.messages.shown().isEmpty());
    }
    QVERIFY(!desk.screens().isOpen("Form2"));
    QCOMPARE(addressfile::read(desk.file("Address.txt")).fields(), values);
    // The details are loaded afresh for whoever reads them next.
    QCOMPARE(currentCompanyDetails(desk.screens()).fields(), values);
}

void TestSettings::closingWithoutSaveKeepsFile()
{
    TestDesk desk;
    desk.write("Address.txt", SavedLine);
    desk.start();
    // Only the first box is changed before the window is closed.
    editAndFinish({"Changed"}, false);
    desk.screens().execDialog("Form2");
    QCOMPARE(desk.read("Address.txt"), SavedLine);

    QString shownName;
    // Reopening shows the name from the file, not the text typed before the close.
    whenDialogShows([&shownName](QDialog* dialog) {
        shownName = dialog->findChild<QLineEdit*>("Text1(0)")->text();
        dialog->close();
    });
    desk.screens().execDialog("Form2");
    QCOMPARE(shownName, QStringLiteral("Acme"));
}

// The failed save says which file and why, and the dialog stays with what was typed, so that
// Save can be pressed again once there is room.
void TestSettings::saveThatCannotWriteTellsTheUser()
{
    TestDesk desk;
    desk.write("Address.txt", SavedLine);
    desk.start();
    desk.messages.clear();
    const QString typed(40, u'x');
    QString shownAfterFailure;
    bool openAfterFailure = false;
    whenDialogShows([&](QDialog* dialog) {
        // 40 characters make the saved line longer than the 32 bytes allowed below, so the first
        // Save fails.
        type(dialog, "Text1(0)", typed);
        {
            FileSizeLimit limit(32);
            click(dialog, "SaveDetails");
        }
        openAfterFailure = dialog->isVisible();
        shownAfterFailure = child<QLineEdit>(dialog, "Text1(0)")->text();
        QCOMPARE(desk.read("Address.txt"), SavedLine);
        // Outside the limit the second Save succeeds and closes the dialog, which lets execDialog
        // return.
        click(dialog, "SaveDetails");
    });
    desk.screens().execDialog("Form2");
    QVERIFY(openAfterFailure);
    QCOMPARE(shownAfterFailure, typed);
    // One message only: the failure. The successful second save shows nothing.
    QCOMPARE(desk.messages.texts().size(), 1);
    const QString text = desk.messages.texts().first();
    QVERIFY2(text.startsWith(QStringLiteral("Re-Enter Company Details\n\nCannot write ")) &&
                 text.contains(QDir::toNativeSeparators(desk.file("Address.txt"))),
             qPrintable(text));
    QCOMPARE(desk.messages.shown().first().title, QStringLiteral("Re-Enter"));
    QVERIFY(!desk.screens().isOpen("Form2"));
    QCOMPARE(addressfile::read(desk.file("Address.txt")).CompanyName, typed);
}

// A field longer than a text box holds would come back cut: start-up asks for the details
// again and leaves the file as it is.
void TestSettings::overLongFieldIsNotCutAtStartUp_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("32,767 fits") << 32767;
    QTest::newRow("32,768") << 32768;
    QTest::newRow("100,000") << 100000;
}

void TestSettings::overLongFieldIsNotCutAtStartUp()
{
    QFETCH(int, length);
    const QByteArray line =
        "\"Acme\",\"" + QByteArray(length, 'a') + "\",\"Town\",\"County\",\"AB1 2CD\"\r\n";
    TestDesk desk;
    desk.write("Address.txt", line);
    desk.start();
    // By these rows, up to 32,767 characters load whole; one more makes start-up ask for the
    // details again, leave the file untouched and load an empty address.
    const bool fits = length <= 32767;
    QCOMPARE(desk.messages.texts(), fits ? QStringList() : QStringList{"Re-Enter Company Details"});
    QCOMPARE(desk.read("Address.txt"), line);
    QCOMPARE(currentCompanyDetails(desk.screens()).CompanyAddress1.size(), fits ? length : 0);
}

void TestSettings::dialogOpensEmptyWhenFileHasGone()
{
    TestDesk desk;
    desk.write("Address.txt", SavedLine);
    desk.start();
    // Closing the dialog drops the details read at start-up.
    whenDialogShows([](QDialog* dialog) { dialog->close(); });
    // Closing here drops the details read at start-up, so the next show has to read the file
    // again.
    desk.screens().execDialog("Form2");
    QFile::remove(desk.file("Address.txt"));
    QStringList shown;
    whenDialogShows([&shown](QDialog* dialog) {
        for (int i = 0; i < 5; ++i)
            shown.append(dialog->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(i))->text());
        dialog->close();
    });
    desk.screens().execDialog("Form2");
    // With the file removed, the next show finds nothing to read and shows five empty boxes.
    QCOMPARE(shown, QStringList({"", "", "", "", ""}));
}

// Made hidden at start-up, sized and centred only when it shows. Run on two screens as well:
// the dialog goes to the main window's screen, not the primary one.
void TestSettings::centredOnTheScreenOfTheMainWindow()
{
    TestDesk desk;
    desk.write("Address.txt", SavedLine);
    desk.start();
    // Form2 already exists after start-up, though it is hidden until execDialog shows it.
    QVERIFY(desk.screens().isOpen("Form2"));
    // Moves the main window to another screen when there is one, so the check below separates the
    // main window's screen from the primary one.
    QScreen* screen = mainWindowOnLastScreen(desk);
    QVERIFY(screen);
    QRect frame;
    QSize size;
    QSize wanted;
    QScreen* shownOn = nullptr;
    whenDialogShows([&](QDialog* dialog) {
        frame = dialog->frameGeometry();
        size = dialog->size();
        wanted = dialog->sizeHint();
        shownOn = dialog->screen();
        dialog->close();
    });
    desk.screens().execDialog("Form2");
    QCOMPARE(shownOn, screen);
    // The shown size is the dialog's size hint: it is sized only when it shows.
    QCOMPARE(size, wanted);
    const QString fault = centringFault(frame, screen);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

namespace
{

// Eleven fields in file order. The sixth, the alarm flag, is written bare as #TRUE# or #FALSE#;
// all others are quoted, and the comma inside the third field must not split it.
const QByteArray TimerLine = "\"16\",\"30\",\"Speedy, Ltd\",\"0113 1\",\"AC-9\",#TRUE#,"
                             "\"9am\",\"5pm\",\"3pm\",\"Sam\",\"0113 2\"\r\n";
const TimerSettings TimerValues{"16",  "30",  "Speedy, Ltd", "0113 1", "AC-9",  true,
                                "9am", "5pm", "3pm",         "Sam",    "0113 2"};

// The settings dialog as it shows: the two lists and the eight boxes, in file order.
QStringList shownTimer(QDialog* d)
{
    QStringList out{child<QComboBox>(d, "Combo1")->currentText(),
                    child<QComboBox>(d, "Combo2")->currentText()};
    // Box names do not follow file order: Text3 to Text5 come before Text1 and Text2.
    for (const char* box : {"Text3", "Text4", "Text5", "Text1", "Text2", "Text6", "Text7", "Text8"})
        out.append(child<QLineEdit>(d, box)->text());
    // The tick box is listed last here, although its flag is the sixth field of the file.
    out.append(child<QCheckBox>(d, "Check1")->isChecked() ? "ticked" : "clear");
    return out;
}

} // namespace

// Lets TimerSettings be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(TimerSettings)

void TestSettings::timerFileRoundTrip_data()
{
    QTest::addColumn<TimerSettings>("settings");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<TimerSettings>("readBack");
    QTest::newRow("armed, commas inside") << TimerValues << TimerLine << TimerValues;
    // Default settings, so every field is written as "" and the alarm as #FALSE#; only the contact
    // name is filled.
    TimerSettings off;
    off.ContactName = "A";
    QTest::newRow("no hour or minute, off")
        << off << QByteArray("\"\",\"\",\"\",\"\",\"\",#FALSE#,\"\",\"\",\"\",\"A\",\"\"\r\n")
        << off;
    TimerSettings quoted = off;
    quoted.DistributorName = "The \"Best\" Co";
    TimerSettings stored = off;
    // A typed double quote is stored as a single quote, so this row reads back different settings
    // from the ones written.
    stored.DistributorName = "The 'Best' Co";
    // A typed double quote would end its field early and shift the rest.
    QTest::newRow("double quote")
        << quoted
        << QByteArray("\"\",\"\",\"The 'Best' Co\",\"\",\"\",#FALSE#,\"\",\"\",\"\",\"A\",\"\"\r\n")
        << stored;
}

void TestSettings::timerFileRoundTrip()
{
    QFETCH(TimerSettings, settings);
    QFETCH(QByteArray, line);
    QFETCH(TimerSettings, readBack);
    QTemporaryDir dir;
    const QString path = dir.filePath("Timer.txt");
    timerfile::write(path, settings);
    QCOMPARE(readFile(path), line);
    QCOMPARE(timerfile::read(path), readBack);
}

void TestSettings::timerFileUnreadableReadsAsNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("present");
    // Three ways to fail: no file at all, a zero-byte file, and TimerLine cut at its last comma,
    // which leaves ten fields.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ten fields") << TimerLine.left(TimerLine.lastIndexOf(',')) + "\r\n" << true;
}

// Every fresh install has no Timer.txt: the dialog opens empty with the alarm off, and the
// clock goes on.
void TestSettings::timerFileUnreadableReadsAsNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, present);
    TestDesk desk;
    if (present)
        desk.write("Timer.txt", bytes);
    // A fixed clock lets the time in the window title be checked exactly.
    desk.clock.set(QDateTime(QDate(2026, 12, 14), QTime(9, 41)));
    desk.start();
    // Each row's file still fails to read, yet start-up went on: the title shows the time and the
    // alarm is off.
    QVERIFY_THROWS_EXCEPTION(JobFailure, timerfile::read(desk.file("Timer.txt")));
    QVERIFY(desk.app->mainWindow()->windowTitle().endsWith("Time : 09:41"));
    auto* form = desk.screens().obtain<TimerForm>();
    QVERIFY(!form->settings().AlarmOn);
    QStringList shown;
    whenDialogShows([&shown](QDialog* d) {
        shown = shownTimer(d);
        d->close();
    });
    desk.screens().execDialog("TimerForm");
    QCOMPARE(shown, QStringList({"", "", "", "", "", "", "", "", "", "", "clear"}));
    // Start-up neither creates a missing file nor removes a bad one.
    QCOMPARE(QFile::exists(desk.file("Timer.txt")), present);
}

void TestSettings::timerDialogSavesWhatWasTyped()
{
    TestDesk desk;
    desk.start();
    QStringList hours;
    QStringList minutes;
    whenDialogShows([&](QDialog* d) {
        auto* combo1 = child<QComboBox>(d, "Combo1");
        auto* combo2 = child<QComboBox>(d, "Combo2");
        // The list items are kept so that the hours can be checked as 00 to 23 and the minutes as
        // 00 to 59.
        hours = items(combo1);
        minutes = items(combo2);
        QTest::keyClicks(combo1, "16");
        QTest::keyClicks(combo2, "30");
        // Ticking the box turns the alarm on, which is written as #TRUE#.
        click(d, "Check1");
        const QStringList texts{"Speedy, Ltd", "0113 1", "AC-9", "9am",
                                "5pm",         "3pm",    "Sam",  "0113 2"};
        const char* boxes[] = {"Text3", "Text4", "Text5", "Text1",
                               "Text2", "Text6", "Text7", "Text8"};
        for (int i = 0; i < texts.size(); ++i)
            QTest::keyClicks(child<QLineEdit>(d, boxes[i]), texts[i]);
        click(d, "SaveButton");
    });
    desk.screens().execDialog("TimerForm");
    QCOMPARE(hours.size(), 24);
    QCOMPARE(minutes.size(), 60);
    // First and last items joined: "00" + "23" + "00" + "59".
    QCOMPARE(hours.first() + hours.last() + minutes.first() + minutes.last(), "00230059");
    QCOMPARE(desk.read("Timer.txt"), TimerLine);
    QVERIFY(!desk.screens().isOpen("TimerForm"));
    QCOMPARE(desk.screens().obtain<TimerForm>()->settings(), TimerValues);
}

// "Cancel." drops what was typed: the file stays, and the next creation shows the file's
// values. An hour the lists do not hold selects nothing.
void TestSettings::timerDialogCancelKeepsFile()
{
    TestDesk desk;
    QByteArray line = TimerLine;
    // The lists hold two-digit hours, so "7" matches no item and the hour list shows empty after
    // the cancel.
    line.replace("\"16\"", "\"7\"");
    desk.write("Timer.txt", line);
    desk.start();
    whenDialogShows([](QDialog* d) {
        QTest::keyClicks(child<QLineEdit>(d, "Text3"), " changed");
        QTest::keyClicks(child<QComboBox>(d, "Combo2"), "45");
        click(d, "Check1");
        // The edits above and the tick are all dropped by Cancel.
        click(d, "CancelButton");
    });
    desk.screens().execDialog("TimerForm");
    QCOMPARE(desk.read("Timer.txt"), line);
    QStringList shown;
    whenDialogShows([&shown](QDialog* d) {
        shown = shownTimer(d);
        d->close();
    });
    desk.screens().execDialog("TimerForm");
    QCOMPARE(shown, QStringList({"", "30", "Speedy, Ltd", "0113 1", "AC-9", "9am", "5pm", "3pm",
                                 "Sam", "0113 2", "ticked"}));
}

void TestSettings::timerSaveThatCannotWriteKeepsFile()
{
    TestDesk desk;
    desk.write("Timer.txt", TimerLine);
    desk.start();
    desk.messages.clear();
    bool stillOpen = false;
    whenDialogShows([&](QDialog* d) {
        // 200 characters push the line past the 64 bytes allowed below, so the save fails.
        QTest::keyClicks(child<QLineEdit>(d, "Text7"), QString(200, u'x'));
        {
            FileSizeLimit limit(64);
            click(d, "SaveButton");
        }
        // A failed save leaves the dialog open with what was typed; the test closes it itself.
        stillOpen = d->isVisible();
        d->close();
    });
    desk.screens().execDialog("TimerForm");
    QVERIFY(stillOpen);
    QCOMPARE(desk.messages.texts(),
             QStringList{"The timer settings could not be saved.\nCannot write " +
                         QDir::toNativeSeparators(desk.file("Timer.txt")) + ": File too large"});
    QCOMPARE(desk.read("Timer.txt"), TimerLine);
}

void TestSettings::dialogsByKeyboard_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("company details")
        << "Form2"
        << QStringList{"Text1(0)", "Text1(1)", "Text1(2)", "Text1(3)", "Text1(4)", "SaveDetails"}
        << QStringList{"Text1(0): Company Name:", "Text1(1): Address:", "Text1(3): Address:",
                       "Text1(4): Post Code / ZIP."};
    QTest::newRow("timer") << "TimerForm"
                           << QStringList{"Combo1", "Combo2",     "Check1",      "Text3", "Text4",
                                          "Text5",  "Text1",      "Text2",       "Text6", "Text7",
                                          "Text8",  "SaveButton", "CancelButton"}
                           << QStringList{"Combo1: Hours",
                                          "Combo2: Minutes",
                                          "Check1: Tick Box to set Timer.",
                                          "Text3: Distributors Name:",
                                          "Text4: Distributors Fax No.",
                                          "Text5: Your Account No.",
                                          "Text1: Your Opening Time",
                                          "Text2: Your Closing Time",
                                          "Text6: Collection Time",
                                          "Text7: Contact Name",
                                          "Text8: Contact Number"};
}

// Tab runs top to bottom through the inputs to the buttons, Shift+Tab back the same way,
// and a screen reader names each input by the caption beside it.
void TestSettings::dialogsByKeyboard()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, chain);
    QFETCH(QStringList, names);
    TestDesk desk;
    desk.write("Timer.txt", TimerLine); // lists showing an hour and a minute
    desk.start();
    QStringList forward;
    QStringList backward;
    QStringList announced;
    whenDialogShows([&](QDialog* d) {
        forward = keyboardaccess::tabChain(d);
        backward = keyboardaccess::backTabChain(d);
        announced = keyboardaccess::announced(d, names);
        d->reject();
    });
    desk.screens().execDialog(dialog);
    QCOMPARE(forward, chain);
    // Shift+Tab from the first stop wraps to the last, so the chain a, b, c is expected back as a,
    // c, b.
    QStringList back{chain.first()};
    for (qsizetype i = chain.size() - 1; i > 0; --i)
        back << chain[i];
    QCOMPARE(backward, back);
    QCOMPARE(announced, names);
}

// Enter saves from a text box, Space ticks the box, Escape cancels.
void TestSettings::keysWorkTheDialogs()
{
    TestDesk desk;
    desk.start();
    whenDialogShows([](QDialog* d) {
        auto* name = child<QLineEdit>(d, "Text1(0)");
        QTest::keyClicks(name, "Acme");
        // Return in a text box saves, so the file holds the name and four empty fields.
        QTest::keyClick(name, Qt::Key_Return);
    });
    desk.screens().execDialog("Form2");
    QCOMPARE(desk.read("Address.txt"), QByteArray("\"Acme\",\"\",\"\",\"\",\"\"\r\n"));

    // Escape first: the tick is dropped and, with no Timer.txt at start, no file appears. Enter
    // then saves and creates it.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Enter}) {
        whenDialogShows([key](QDialog* d) {
            auto* tick = child<QCheckBox>(d, "Check1");
            tick->setFocus(Qt::TabFocusReason);
            QTest::keyClick(tick, Qt::Key_Space);
            QTest::keyClick(tick, key);
        });
        desk.screens().execDialog("TimerForm");
        QCOMPARE(QFile::exists(desk.file("Timer.txt")), key == Qt::Key_Enter);
    }
    // The file left by Enter holds the alarm that Space ticked.
    QVERIFY(desk.read("Timer.txt").contains(",#TRUE#,"));
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
