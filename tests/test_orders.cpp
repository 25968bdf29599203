#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include "core/common/flex_grid_model.h"
#include "core/customers/customer_source.h"
#include "core/dispatch/record_line.h"
#include "dialog_hook.h"
#include "file_tools.h"
#include "screen_tools.h"
#include "screens/common/msflexgrid.h"
#include "screens/dispatch/flex.h"
#include "screens/dispatch/quick.h"
#include "screens/shell/mdi_form1.h"
#include "test_desk.h"

using namespace screentools;

namespace
{

QByteArray utf16le(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// The preview's table and what each row shows.
QTableView* table(QDialog* d)
{
    return child<QTableView>(d, "OrderTable");
}

QString cell(QDialog* d, int row, int column)
{
    QAbstractItemModel* m = table(d)->model();
    return m->data(m->index(row, column)).toString();
}

QStringList rowStates(QDialog* d)
{
    QStringList shown;
    for (int r = 0; r < table(d)->model()->rowCount(); ++r)
        shown << cell(d, r, 1);
    return shown;
}

// A click on a row's tick box, where the style draws it.
void clickTick(QDialog* d, int row)
{
    QTableView* view = table(d);
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}

// A row of the dispatch list as the import and the entry screen fill it, No and Colour aside:
// DeliverTo|Address1|Address2|Town|County|PostCode|Att|Items|Kgs|Pack|ConsigNo|Serv|COD|InvNo
QStringList listed(Flex* flex)
{
    QStringList rows;
    const MSFlexGrid* grid = flex->grid();
    for (int r = 1; r < grid->rows() && !grid->textMatrix(r, 0).isEmpty(); ++r) {
        QStringList f;
        for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16})
            f << grid->textMatrix(r, c);
        rows << f.join(u'|');
    }
    return rows;
}

// Types one consignment into the entry screen and adds it, every checked field filled.
void typeConsignment(TestDesk& desk, const QString& name, const QString& consigNo)
{
    desk.screens().openMaximized("Quick");
    auto* quick = desk.screens().ifOpen<Quick>();
    type(quick, "del1", name);
    type(quick, "NoItems", "1");
    type(quick, "grossWeight", "1");
    type(quick, "PackageType", "Box");
    type(quick, "ConNumber", consigNo);
    type(quick, "COD", "5.00");
    type(quick, "Invoice", "I-" + consigNo);
    type(quick, "Combo2", "Red");
    click(quick, "FlexButton");
}

// Runs the hook on the preview, which is closed afterwards if the hook left it up (a failed
// comparison returns from the hook early).
void onPreview(std::function<void(QDialog*)> hook)
{
    whenDialogShows("OrderImport", [hook = std::move(hook)](QDialog* d) {
        const QPointer<QDialog> preview(d);
        hook(d);
        if (preview && preview->isVisible())
            preview->reject();
    });
}

// Chooses the file in the import's file dialog, then runs the hook on the preview.
void importThroughButton(TestDesk& desk, const QString& path, std::function<void(QDialog*)> hook)
{
    desk.screens().openMaximized("Flex");
    desk.files.chooseNext(path);
    onPreview(std::move(hook));
    click(desk.screens().ifOpen<Flex>(), "ImportOrders");
}

const QByteArray ShopExport =
    QByteArray("\xEF\xBB\xBF") +
    "Order Number;Ship To Name;Address 1;Address 2;City;State;Zip;"
    "Contact;Phone;Quantity;Weight;Package;Tracking Number;Service;COD\r\n"
    "#1001;Acme Ltd;1 High St;;Leeds;W Yorks;LS1 1AA;Ann;0113;2;3.5;Box;"
    "T1001;Next Day;10.00\r\n"
    "#1002;\"Beta \"\"B\"\" Co\";2 Low Rd;Unit 4;York;;YO1 2BB;;;1;;Bag;"
    "T1002;;\r\n";

} // namespace

class TestOrders : public QObject
{
    Q_OBJECT
private slots:
    void orderFiles_data();
    void orderFiles();
    void addsAsTheEntryScreenDoes();
    void columnChoiceIsReadAndRemembered();
    void refusedRowsSavedWithTheirLines();
    void newNamesBecomeCustomersOnce();
    void unreadableFileIsSaid();
    void cancelledHistoryReadingIsSaid();
};

// Files from outside, each with its rows' states and the list it leaves: exactly the ticked
// rows, in file order. One row of each file is unticked where the file has a spare one.
void TestOrders::orderFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("reasons"); // a part of each row's reason
    QTest::addColumn<int>("untick");          // a row unticked in the preview, or -1
    QTest::addColumn<QStringList>("added");

    QTest::newRow("shop export, BOM, semicolons")
        << ShopExport << QStringList{"ready", "warning"}
        << QStringList{"", "missing GROSS WEIGHT., SERVICE., COD"} << -1
        << QStringList{"Acme Ltd|1 High St||Leeds|W Yorks|LS1 1AA|Ann|2|3.5|Box|T1001|Next "
                       "Day|10.00|#1001",
                       "Beta \"B\" Co|2 Low Rd|Unit 4|York||YO1 2BB||1||Bag|T1002|||#1002"};

    QTest::newRow("tab-separated UTF-16")
        << utf16le("Company\tTown\tPostcode\tItems\tKg\tConsignment\tInvoice\tCOD\tPack\r\n"
                   "Crème Café\tParis\t75001\t3\t12\tU-1\tINV9\t5.00\tCarton\r\n"
                   "Żabka Sp\tKraków\t30-001\t1\t2\tU-2\tINV10\t5.00\tBox\r\n")
        << QStringList{"ready", "warning"}
        << QStringList{"", "characters outside Windows-1252 print as ?"} << 0
        << QStringList{"Żabka Sp|||Kraków||30-001||1|2|Box|U-2|Next Day|5.00|INV10"};

    QTest::newRow("quoted line breaks")
        << QByteArray("Name,Address,Town,Tracking\r\n"
                      "\"Gamma\r\nLtd\",\"1 Long\nLane\",Hull,G-1\r\n"
                      "Delta,3 Short St,Hull,G-2\r\n")
        << QStringList{"warning", "warning"}
        << QStringList{"missing GROSS WEIGHT.", "missing GROSS WEIGHT."} << -1
        << QStringList{"Gamma\r\nLtd|1 Long\nLane||Hull||||1|||G-1|Next Day||",
                       "Delta|3 Short St||Hull||||1|||G-2|Next Day||"};

    QTest::newRow("unknown extra columns")
        << QByteArray("Gift Message,Name,Colour Preference,City,Weight,Order,Tracking,COD,"
                      "Package\n"
                      "Happy birthday,Eta,blue,Bath,1.5,O-7,E-1,5.00,Envelope\n")
        << QStringList{"ready"} << QStringList{""} << -1
        << QStringList{"Eta|||Bath||||1|1.5|Envelope|E-1|Next Day|5.00|O-7"};

    // Without headings the columns go in the fields' order; the missing ones start as on the
    // entry screen.
    QTest::newRow("no heading row") << QByteArray("Zeta,9 Road,,Wells\n") << QStringList{"warning"}
                                    << QStringList{"missing CONSIGNMENT NUMBER."} << -1
                                    << QStringList{"Zeta|9 Road||Wells||||1||||Next Day||"};

    // A consignment typed into the list (L-1) and one in the history (H-1) come first.
    QTest::newRow("every refusal")
        << QByteArray("Name,Quantity,Weight,Tracking Number\n"
                      ",1,1,R-1\n"
                      "Zero,0,1,R-2\n"
                      "Half,2.5,1,R-3\n"
                      "Letters,two,1,R-4\n"
                      "Heavy,1,heavy,R-5\n"
                      "Listed,1,1,L-1\n"
                      "Printed,1,1,H-1\n"
                      "First,1,1,R-9\n"
                      "Again,1,1,R-9\n")
        << QStringList{"refused", "refused", "refused", "refused", "refused",
                       "refused", "refused", "warning", "refused"}
        << QStringList{"no name",
                       "items \"0\" not a whole number above 0",
                       "items \"2.5\" not a whole number above 0",
                       "items \"two\" not a whole number above 0",
                       "weight \"heavy\" not a number",
                       "consignment L-1 already in today's list",
                       "consignment H-1 already in the history",
                       "missing PACKAGE TYPE.",
                       "consignment R-9 twice in the file (line 9)"}
        << -1
        << QStringList{"Listed|||||||1|1|Box|L-1|Next Day|5.00|I-L-1",
                       "First|||||||1|1||R-9|Next Day||"};
}

void TestOrders::orderFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, states);
    QFETCH(QStringList, reasons);
    QFETCH(int, untick);
    QFETCH(QStringList, added);
    TestDesk desk;
    DispatchRecord printed;
    printed.DeliverTo = "Printed before";
    printed.ConsigNo = "H-1";
    desk.write("history.txt", recordLines(QList<DispatchRecord>{printed}));
    desk.nameTheCompany();
    desk.start();
    if (QByteArray(QTest::currentDataTag()) == "every refusal")
        typeConsignment(desk, "Listed", "L-1");
    const QString path = desk.file("orders.csv");
    writeFile(path, file);

    importThroughButton(desk, path, [&](QDialog* d) {
        QCOMPARE(rowStates(d), states);
        for (int r = 0; r < reasons.size(); ++r)
            QVERIFY2(cell(d, r, 2).contains(reasons[r]), qPrintable(cell(d, r, 2)));
        if (untick >= 0)
            clickTick(d, untick);
        pick(d, "LabelColour", "Green");
        const int ticked = int(states.size() - states.count("refused")) - (untick >= 0);
        QCOMPARE(child<QPushButton>(d, "AddButton")->text(),
                 ticked == 1 ? QStringLiteral("Add 1 order")
                             : QStringLiteral("Add %1 orders").arg(ticked));
        click(d, "AddButton");
    });
    QTRY_VERIFY(!QApplication::activeModalWidget());
    Flex* flex = desk.screens().ifOpen<Flex>();
    QCOMPARE(listed(flex), added);
    // Numbered on, dated today, coloured as chosen.
    const QString today =
        desk.screens().seams().locale.toString(QDate(2026, 12, 14), QLocale::ShortFormat);
    for (int r = 1; r <= added.size(); ++r) {
        QCOMPARE(flex->grid()->textMatrix(r, 0), QString::number(r));
        QCOMPARE(flex->grid()->textMatrix(r, 13), today);
    }
    QCOMPARE(desk.messages.texts(), QStringList{});
}

// An imported order and the same consignment typed in stand in the list alike, cell for cell:
// text, colours and alignment, stripes included.
void TestOrders::addsAsTheEntryScreenDoes()
{
    TestDesk typed;
    typed.nameTheCompany();
    typed.start();
    typed.screens().openMaximized("Quick");
    auto* quick = typed.screens().ifOpen<Quick>();
    const QList<QStringList> orders = {
        {"Acme Ltd", "1 High St", "Leeds", "LS1 1AA", "2", "3.5", "Box", "T1", "5.00", "INV1"},
        {"Beta Co", "2 Low Rd", "York", "YO1 2BB", "1", "1", "Bag", "T2", "10.00", "INV2"}};
    for (const QStringList& o : orders) {
        type(quick, "del1", o[0]);
        type(quick, "Del2", o[1]);
        type(quick, "Del4", o[2]);
        type(quick, "PostCode", o[3]);
        type(quick, "NoItems", o[4]);
        type(quick, "grossWeight", o[5]);
        type(quick, "PackageType", o[6]);
        type(quick, "ConNumber", o[7]);
        type(quick, "COD", o[8]);
        type(quick, "Invoice", o[9]);
        type(quick, "Combo2", "Yellow");
        click(quick, "FlexButton");
        typed.screens().openMaximized("Quick");
    }

    TestDesk imported;
    imported.nameTheCompany();
    imported.start();
    QByteArray file = "Name,Street,City,Zip,Qty,Kg,Pack,Tracking,COD,Invoice\n";
    for (const QStringList& o : orders)
        file += o.join(u',').toUtf8() + '\n';
    writeFile(imported.file("orders.csv"), file);
    imported.screens().openMaximized("Flex");
    imported.files.chooseNext(imported.file("orders.csv"));
    onPreview([](QDialog* d) {
        pick(d, "LabelColour", "Yellow");
        click(d, "AddButton");
    });
    // From the menu this time.
    imported.app->mainWindow()->findChild<QAction*>("importOrders")->trigger();

    const FlexGridModel& a = *typed.screens().ifOpen<Flex>()->grid()->gridModel();
    const FlexGridModel& b = *imported.screens().ifOpen<Flex>()->grid()->gridModel();
    QCOMPARE(b.rows(), a.rows());
    for (int r = 0; r < a.rows(); ++r) {
        for (int c = 0; c < a.columns(); ++c) {
            const QString at = QStringLiteral("row %1 column %2").arg(r).arg(c);
            QVERIFY2(a.text(r, c) == b.text(r, c), qPrintable(at + ": " + b.text(r, c)));
            QVERIFY2(a.backColour(r, c) == b.backColour(r, c), qPrintable(at));
            QVERIFY2(a.foreColour(r, c) == b.foreColour(r, c), qPrintable(at));
            QVERIFY2(a.alignment(r, c) == b.alignment(r, c), qPrintable(at));
        }
    }
    QCOMPARE(imported.screens().dispatchRowCounter, typed.screens().dispatchRowCounter);
}

// Choosing another column for a field reads it at once; the choice comes back for a file
// with the same headings, and a file with other headings is matched afresh.
void TestOrders::columnChoiceIsReadAndRemembered()
{
    TestDesk desk;
    desk.nameTheCompany();
    desk.start();
    const QByteArray file = "Company,Contact Name,Town,Qty\nAcme Ltd,Ann Smith,Leeds,1\n"
                            "Beta Co,Bob Jones,York,2\n";
    writeFile(desk.file("monday.csv"), file);
    importThroughButton(desk, desk.file("monday.csv"), [](QDialog* d) {
        QCOMPARE(child<QComboBox>(d, "ColumnDeliverTo")->currentText(), QStringLiteral("Company"));
        QCOMPARE(child<QComboBox>(d, "ColumnAtt")->currentText(), QStringLiteral("Contact Name"));
        QCOMPARE(cell(d, 0, 3), QStringLiteral("Acme Ltd"));
        // The contact is the addressee; the company goes on the attention line.
        pick(d, "ColumnDeliverTo", "Contact Name");
        pick(d, "ColumnAtt", "Company");
        QCOMPARE(cell(d, 0, 3), QStringLiteral("Ann Smith"));
        QCOMPARE(cell(d, 1, 3), QStringLiteral("Bob Jones"));
        click(d, "AddButton");
    });
    QCOMPARE(listed(desk.screens().ifOpen<Flex>()),
             (QStringList{"Ann Smith|||Leeds|||Acme Ltd|1||||Next Day||",
                          "Bob Jones|||York|||Beta Co|2||||Next Day||"}));

    writeFile(desk.file("tuesday.csv"), "Company,Contact Name,Town,Qty\nGamma,Cy Lee,Hull,1\n");
    importThroughButton(desk, desk.file("tuesday.csv"), [](QDialog* d) {
        QCOMPARE(child<QComboBox>(d, "ColumnDeliverTo")->currentText(),
                 QStringLiteral("Contact Name"));
        QCOMPARE(child<QLabel>(d, "MappingLabel")->text(),
                 QStringLiteral("Columns as chosen before for files with these headings:"));
        QCOMPARE(cell(d, 0, 3), QStringLiteral("Cy Lee"));
        click(d, "CancelButton");
    });

    writeFile(desk.file("other.csv"), "Company,Contact Name,City,Qty\nDelta,Di Ray,Bath,1\n");
    importThroughButton(desk, desk.file("other.csv"), [](QDialog* d) {
        QCOMPARE(child<QComboBox>(d, "ColumnDeliverTo")->currentText(), QStringLiteral("Company"));
        click(d, "CancelButton");
    });
    QCOMPARE(listed(desk.screens().ifOpen<Flex>()).size(), 2);
}

// Nothing is dropped unseen: the refused rows go to a CSV with the lines they stand on (a
// quoted line break moves the later ones down) and the reason, then their own fields.
void TestOrders::refusedRowsSavedWithTheirLines()
{
    TestDesk desk;
    desk.nameTheCompany();
    desk.start();
    writeFile(desk.file("orders.csv"), "Name,Address,Qty\n"
                                       "\"Acme\",\"1 High St\nLeeds\",1\n"
                                       ",2 Low Rd,1\n"
                                       "Beta,3 Mill Lane,none\n");
    const QString problems = desk.file("problems.csv");
    importThroughButton(desk, desk.file("orders.csv"), [&](QDialog* d) {
        QCOMPARE(child<QLabel>(d, "CountLabel")->text(),
                 QStringLiteral("3 orders in orders.csv (UTF-8, comma separated): 0 ready, 1 with "
                                "a warning, 2 refused."));
        desk.files.chooseNext(problems);
        click(d, "SaveProblems");
        click(d, "CancelButton");
    });
    QCOMPARE(desk.files.captions.last(), QStringLiteral("Save Refused Rows"));
    QCOMPARE(readFile(problems),
             QByteArray("\xEF\xBB\xBF\"Line\",\"Problem\",\"Name\",\"Address\",\"Qty\"\r\n"
                        "\"4\",\"no name\",\"\",\"2 Low Rd\",\"1\"\r\n"
                        "\"5\",\"items \"\"none\"\" not a whole number above 0\",\"Beta\","
                        "\"3 Mill Lane\",\"none\"\r\n"));
    QVERIFY(desk.screens().ifOpen<Flex>()->grid()->textMatrix(1, 0).isEmpty());
}

// Names the customer list lacks are added once each, letter case aside, with the address,
// contact and telephone; names it has are left alone. Unticked orders add nobody.
void TestOrders::newNamesBecomeCustomersOnce()
{
    TestDesk desk;
    {
        CustomerSource source;
        source.setDatabaseName(desk.file("db1.mdb"));
        source.Refresh();
        CustomerRecord acme;
        acme[CustomerRecord::Name] = "Acme Ltd";
        QVERIFY(source.appendAll({acme}));
    }
    desk.nameTheCompany();
    desk.start();
    writeFile(desk.file("orders.csv"), "Name,Address 1,Town,Postcode,Contact,Phone,Tracking\n"
                                       "ACME LTD,1 High St,Leeds,LS1,Ann,0113,T1\n"
                                       "Beta Co,2 Low Rd,York,YO1,Bob,01904,T2\n"
                                       "beta co,2 Low Rd,York,YO1,Bob,01904,T3\n"
                                       "Gamma,3 Mill Lane,Hull,HU1,Cy,01482,T4\n");
    importThroughButton(desk, desk.file("orders.csv"), [](QDialog* d) {
        clickTick(d, 3);
        QTest::mouseClick(child<QCheckBox>(d, "NewCustomers"), Qt::LeftButton);
        click(d, "AddButton");
    });
    QCOMPARE(desk.messages.texts(), QStringList{});
    CustomerSource source;
    source.setDatabaseName(desk.file("db1.mdb"));
    QVERIFY(source.Refresh());
    bool whole = false;
    const QList<CustomerRecord> all = source.readAll(&whole);
    QVERIFY(whole);
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[1].values, (std::array<QString, CustomerRecord::ColumnCount>{
                                "Beta Co", "2 Low Rd", "", "York", "", "YO1", "Bob", "01904"}));
    QCOMPARE(listed(desk.screens().ifOpen<Flex>()).size(), 3);
}

// A file that holds no orders is said in plain words, and the list stays as it was.
void TestOrders::unreadableFileIsSaid()
{
    TestDesk desk;
    desk.nameTheCompany();
    desk.start();
    writeFile(desk.file("headings.csv"), "Name;Town;Qty\r\n");
    desk.screens().openMaximized("Flex");
    desk.files.chooseNext(desk.file("headings.csv"));
    click(desk.screens().ifOpen<Flex>(), "ImportOrders");
    QCOMPARE(desk.messages.texts(),
             QStringList{"This file holds no orders, only headings. No orders were read."});
    QVERIFY(desk.screens().ifOpen<Flex>()->grid()->textMatrix(1, 0).isEmpty());
}

// The history the numbers are checked against is read with its progress: Cancel there still
// opens the preview, which says that the numbers are not checked against the history.
void TestOrders::cancelledHistoryReadingIsSaid()
{
    QList<DispatchRecord> printed(100000);
    for (int i = 0; i < printed.size(); ++i) {
        printed[i].DeliverTo = QStringLiteral("Printed before");
        printed[i].ConsigNo = i == 0 ? QStringLiteral("T1001") : QStringLiteral("H-%1").arg(i);
    }
    TestDesk desk;
    desk.write("history.txt", recordLines(printed));
    desk.nameTheCompany();
    desk.start();
    const QString path = desk.file("orders.csv");
    writeFile(path, ShopExport);
    // Each reading of the clock a little over half a second later: the progress shows at
    // the second telling.
    desk.clock.stepOnEachReading(600);
    DialogWatcher watcher("HistoryProgress", [](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
    });
    QString said;
    QStringList states;
    importThroughButton(desk, path, [&](QDialog* d) {
        said = child<QLabel>(d, "HistoryLabel")->text();
        states = rowStates(d);
    });
    QTRY_VERIFY(!QApplication::activeModalWidget());
    desk.clock.stepOnEachReading(0);
    QCOMPARE(watcher.shown(), 1);
    QCOMPARE(said, QStringLiteral("The history could not be read (its reading was cancelled): "
                                  "consignment numbers are not checked against it."));
    QCOMPARE(states, (QStringList{"ready", "warning"}));
}

QTEST_MAIN(TestOrders)
#include "test_orders.moc"
