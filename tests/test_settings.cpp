#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "dialog_hook.h"
#include "file_size_limit.h"
#include "screen_placement.h"
#include "settings/company_details.h"
#include "settings/form2.h"
#include "test_desk.h"
#include "ui/job_failure.h"

namespace
{

const QByteArray SavedLine = "\"Acme\",\"1 Road\",\"Town\",\"County\",\"AB1 2CD\"\r\n";

// Types into the dialog's five boxes, then presses Save or closes the window.
void editAndFinish(const QStringList& values, bool save)
{
    whenDialogShows([values, save](QDialog* dialog) {
        for (int i = 0; i < values.size(); ++i) {
            auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(i));
            box->clear();
            QTest::keyClicks(box, values[i]);
        }
        if (save)
            QTest::mouseClick(dialog->findChild<QPushButton*>("SaveDetails"), Qt::LeftButton);
        else
            dialog->close();
    });
}

} // namespace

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
    void dialogOpensEmptyWhenFileHasGone();
    void centredOnTheScreenOfTheMainWindow();
};

void TestSettings::readsFirstFiveFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("one line") << SavedLine << true
                              << QStringList{"Acme", "1 Road", "Town", "County", "AB1 2CD"};
    QTest::newRow("over several lines, then more")
        << QByteArray(
               "\"Acme\",\"1 Road\"\r\n\"Town\"\r\n\"County\",\"AB1 2CD\",\"extra\"\r\nmore\r\n")
        << true << QStringList{"Acme", "1 Road", "Town", "County", "AB1 2CD"};
    QTest::newRow("all empty") << QByteArray("\"\",\"\",\"\",\"\",\"\"\r\n") << true
                               << QStringList{"", "", "", "", ""};
    QTest::newRow("four fields") << QByteArray("\"a\",\"b\",\"c\",\"d\"\r\n") << false
                                 << QStringList{};
    QTest::newRow("empty file") << QByteArray() << false << QStringList{};
}

void TestSettings::readsFirstFiveFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QFETCH(QStringList, fields);
    QTemporaryDir dir;
    QFile file(dir.filePath("Address.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (readable)
        QCOMPARE(addressfile::read(file.fileName()).fields(), fields);
    else
        QVERIFY_THROWS_EXCEPTION(JobFailure, addressfile::read(file.fileName()));
}

void TestSettings::writesOneLineAndKeepsOldFileOnFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Address.txt");
    addressfile::write(path, CompanyDetails{"Acme", "1 Road", "Town", "County", "AB1 2CD"});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), SavedLine);
    file.close();

    const CompanyDetails longer{QString(200, u'x'), "", "", "", ""};
    {
        FileSizeLimit limit(64);
        QVERIFY_THROWS_EXCEPTION(JobFailure, addressfile::write(path, longer));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), SavedLine);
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
        addressfile::write(path, details);
        QVERIFY_THROWS_EXCEPTION(JobFailure,
                                 addressfile::write(path, CompanyDetails{"Beta", "", "", "", ""}));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), SavedLine);
}

void TestSettings::saveWarnsOverSeventyCharacters_data()
{
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<bool>("warned");
    // The other four fields hold 20 characters.
    QTest::newRow("exactly 70") << 50 << false;
    QTest::newRow("71") << 51 << true;
}

void TestSettings::saveWarnsOverSeventyCharacters()
{
    QFETCH(int, nameLength);
    QFETCH(bool, warned);
    TestDesk desk;
    desk.write("Address.txt", SavedLine);
    desk.start();
    desk.messages.clear();

    const QStringList values{QString(nameLength, u'n'), "aaaaa", "bbbbb", "ccccc", "ddddd"};
    editAndFinish(values, true);
    desk.screens().execDialog("Form2");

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
    editAndFinish({"Changed"}, false);
    desk.screens().execDialog("Form2");
    QCOMPARE(desk.read("Address.txt"), SavedLine);

    QString shownName;
    whenDialogShows([&shownName](QDialog* dialog) {
        shownName = dialog->findChild<QLineEdit*>("Text1(0)")->text();
        dialog->close();
    });
    desk.screens().execDialog("Form2");
    QCOMPARE(shownName, QStringLiteral("Acme"));
}

void TestSettings::saveThatCannotWriteTellsTheUser()
{
    TestDesk desk;
    desk.write("Address.txt", SavedLine);
    desk.start();
    desk.messages.clear();
    editAndFinish({QString(40, u'x')}, true);
    {
        FileSizeLimit limit(32);
        desk.screens().execDialog("Form2");
    }
    QCOMPARE(desk.messages.texts(), QStringList{"Re-Enter Company Details"});
    QCOMPARE(desk.messages.shown().first().title, QStringLiteral("Re-Enter"));
    QVERIFY(!desk.screens().isOpen("Form2"));
    QCOMPARE(desk.read("Address.txt"), SavedLine);
}

void TestSettings::dialogOpensEmptyWhenFileHasGone()
{
    TestDesk desk;
    desk.write("Address.txt", SavedLine);
    desk.start();
    // Closing the dialog drops the details read at start-up.
    whenDialogShows([](QDialog* dialog) { dialog->close(); });
    desk.screens().execDialog("Form2");
    QFile::remove(desk.file("Address.txt"));
    QStringList shown;
    whenDialogShows([&shown](QDialog* dialog) {
        for (int i = 0; i < 5; ++i)
            shown.append(dialog->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(i))->text());
        dialog->close();
    });
    desk.screens().execDialog("Form2");
    QCOMPARE(shown, QStringList({"", "", "", "", ""}));
}

// Made hidden at start-up, sized and centred only when it shows. Run on two screens as well:
// the dialog goes to the main window's screen, not the primary one.
void TestSettings::centredOnTheScreenOfTheMainWindow()
{
    TestDesk desk;
    desk.write("Address.txt", SavedLine);
    desk.start();
    QVERIFY(desk.screens().isOpen("Form2"));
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
    QCOMPARE(size, wanted);
    const QString fault = centringFault(frame, screen);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
