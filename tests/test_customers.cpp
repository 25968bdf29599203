/*
 * Drives the customer screen of a running desk as a user would and checks what it shows, asks and
 * stores. CustomerDesk writes the starting customers to db1.mdb, starts the program, opens the
 * screen maximized and offers helpers to click, type, jump to a number and read the counter and
 * button states. The desk's message service records each message and takes the answer to the next
 * question from answerNext, and file choices are queued with files.chooseNext. OtherProgram holds
 * a separate SQLite connection to lock the file or add triggers, and Store points a desk at
 * db1.mdb or at a fresh PostgreSQL database for the edit cases. Results are read back through a
 * new record source or storedCustomers.
 */
#include <optional>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include "core/common/colour_number.h"
#include "core/common/twips.h"
#include "core/customers/customer_csv.h"
#include "core/customers/customer_source.h"
#include "core/customers/shared_customer_source.h"
#include "customer_rows.h"
#include "dialog_hook.h"
#include "keyboard_access.h"
#include "postgres_cluster.h"
#include "screen_tools.h"
#include "screens/dispatch/quick.h"
#include "screens/shell/mdi_form1.h"
#include "screens/shell/picture_button.h"
#include "test_desk.h"

namespace
{

using Rows = QList<QStringList>;
using Column = CustomerRecord::Column;

// The exact text Find shows when nothing after the current record matches; tests compare whole
// message lists against it.
const QString NoMatch =
    QStringLiteral("No match found - You may need to re-search from record 1, if so press '<<'");
// The order here and Command3 after it make the enabled() string: "00111" means << and < are off
// while >, >> and Delete Record are on.
const QStringList MoveButtons = {"FirstButton", "LessOneButton", "AddOneButton", "LastButton"};

// Stores the rows in db1.mdb through the record source, as the screen would.
void store(const QString& path, const Rows& rows)
{
    // A CustomerSource used directly on the file, so the rows are in place before the program
    // starts; a failed Refresh ends the whole run, since nothing after it would mean anything.
    CustomerSource source;
    source.setDatabaseName(path);
    if (!source.Refresh())
        qFatal("cannot prepare the test database");
    // Each row is entered column by column as the screen would; a shorter row leaves its remaining
    // columns as the entry had them.
    for (const QStringList& row : rows) {
        source.AddNew();
        for (int c = 0; c < row.size(); ++c)
            source.setNewField(Column(c), row[c]);
        source.storeNew();
    }
}

// n customers "Customer 1" ... with every column filled.
Rows customers(int n)
{
    // Every column is filled, so each customer appears in both search lists; customers(2) gives,
    // as row 2, Customer 2, 2 High Street, Floor 2, Town 2, County 2, PC2, Contact 2, 0100 2.
    Rows rows;
    for (int i = 1; i <= n; ++i) {
        const QString k = QString::number(i);
        rows.append({"Customer " + k, k + " High Street", "Floor " + k, "Town " + k, "County " + k,
                     "PC" + k, "Contact " + k, "0100 " + k});
    }
    return rows;
}

// The first column, the name, of every stored customer in record order.
QStringList storedNames(const QString& path)
{
    QStringList names;
    for (const QStringList& row : storedCustomers(path))
        names.append(row.first());
    return names;
}

// A running program with the customer screen open on the given customers.
struct CustomerDesk {
    // The running program and its folder; db1.mdb and the CSV files of a test live in it.
    TestDesk desk;
    // Null until open() has found the screen; child(), box() and click() all look inside it.
    QWidget* screen = nullptr;

    // Writes db1.mdb before the program starts; the default constructor leaves no file, for the
    // cases that write their own or test a missing one.
    explicit CustomerDesk(const Rows& rows) { store(desk.file("db1.mdb"), rows); }
    CustomerDesk() = default;

    QWidget* open()
    {
        // The program is started only once, so open() can be called again after the screen has
        // closed.
        if (!desk.app)
            desk.start();
        // Focus is only given inside an active window (the focus checks tell if it is not).
        (void)QTest::qWaitForWindowActive(desk.app->mainWindow());
        // Messages from before opening are dropped, so a test sees only what opening and its own
        // steps show.
        desk.messages.clear();
        desk.screens().openMaximized("Customer");
        // ifOpen returns null when the screen is not open; there is nothing to test then, so the
        // run ends.
        screen = desk.screens().ifOpen("Customer");
        if (!screen)
            qFatal("the customer screen did not open");
        return screen;
    }
    template <class T> T* child(const QString& name) const
    {
        return screentools::child<T>(screen, name);
    }
    QLineEdit* box(int column) const
    {
        // Columns are 0-based and the boxes are numbered from 1: Column::PostCode, column 5, is
        // Text6.
        return child<QLineEdit>(QStringLiteral("Text%1").arg(column + 1));
    }
    void click(const QString& name) const { screentools::click(screen, name); }
    // Clicks a number in the opened "Cust. No." list.
    void jumpTo(int number) const
    {
        // Picks a number through the list's popup as a mouse would, rather than setting the index,
        // so the screen reacts as to a user's choice.
        auto* combo1 = child<QComboBox>("Combo1");
        combo1->showPopup();
        QAbstractItemView* view = combo1->view();
        // Number n is row n-1 of the list.
        const QModelIndex index = view->model()->index(number - 1, 0);
        // A number that is not in the list, such as 1 on an empty list, closes the popup and does
        // nothing.
        if (!index.isValid()) {
            combo1->hidePopup();
            return;
        }
        // Scrolling first makes a row far down, such as 10 of 10, visible before its rectangle is
        // used.
        view->scrollTo(index, QAbstractItemView::PositionAtCenter);
        // The middle of the row's visible rectangle within the viewport, which is where the click
        // lands.
        const QPoint at(view->viewport()->width() / 2, view->visualRect(index).center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        // The popup hides once the choice is taken, which is what the wait relies on.
        QTRY_VERIFY(!view->isVisible());
    }
    void type(const QString& name, const QString& text) const
    {
        screentools::type(screen, name, text);
    }
    // "Add", a name and a post code typed, then "Add to Dispatch List.": the entry screen
    // that took them over.
    Quick* handOverNewCustomer()
    {
        // Command6 is Add; the name box has focus after it, so key clicks go straight into it.
        click("Command6");
        QTest::keyClicks(box(Column::Name), QStringLiteral("Fresh"));
        type("Text6", "FR1");
        click("SaveDispatch");
        // The hand-over must open the entry screen with the name and post code; otherwise the test
        // cannot continue, so the run ends.
        auto* quick = desk.screens().ifOpen<Quick>();
        if (!quick)
            qFatal("the entry screen did not open");
        if (quick->field("del1")->text() != "Fresh" || quick->field("PostCode")->text() != "FR1")
            qFatal("the entry screen did not take the customer over");
        return quick;
    }
    // Label2 shows "n of m", or "New record" while a customer is being entered.
    QString counter() const { return child<QLabel>("Label2")->text(); }
    QString shownName() const { return box(Column::Name)->text(); }
    // Which of "<<", "<", ">", ">>" and "Delete Record" can be pressed, as "11110".
    QString enabled() const
    {
        QString out;
        // Enabled buttons give '1' and disabled ones '0', in MoveButtons order followed by Delete
        // Record.
        for (const QString& name : MoveButtons + QStringList{"Command3"})
            out += child<QPushButton>(name)->isEnabled() ? u'1' : u'0';
        return out;
    }
    // The numbers offered by the Cust. No. list, one per stored customer.
    QStringList numbers() const { return screentools::items(child<QComboBox>("Combo1")); }
    bool boxesEditable() const
    {
        // The screen switches all eight boxes together; a mix of editable and read-only boxes
        // stops the run.
        bool all = true, none = true;
        for (int c = 0; c < CustomerRecord::ColumnCount; ++c) {
            all = all && box(c)->isEnabled();
            none = none && !box(c)->isEnabled();
        }
        if (!all && !none)
            qFatal("some record boxes editable, some not");
        return all;
    }
};

// Another program working on db1.mdb through a connection of its own.
class OtherProgram
{
public:
    // A connection named "other program", separate from any the screen makes; the file is opened
    // here, and failing that the run ends.
    explicit OtherProgram(const QString& path)
    {
        // SQLite only: it stands in for another program sharing db1.mdb.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("the other program cannot open the database");
    }
    // database(Name) returns a temporary that is gone by the end of the statement, so
    // removeDatabase finds no handle still in use.
    ~OtherProgram()
    {
        QSqlDatabase::database(Name).close();
        QSqlDatabase::removeDatabase(Name);
    }
    // Two copies would share one connection name, and the first destroyed would remove the other's
    // connection.
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    void exec(const QString& sql)
    {
        // The connection stays open between calls, so a BEGIN IMMEDIATE or BEGIN EXCLUSIVE keeps
        // its lock until a ROLLBACK or until this object is destroyed.
        QSqlQuery q(QSqlDatabase::database(Name));
        if (!q.exec(sql))
            qFatal("the other program failed: %s", qPrintable(sql));
    }

private:
    // One name for every instance; a second OtherProgram alive at the same time would reuse this
    // name.
    static inline const QString Name = QStringLiteral("other program");
};

// What the screen says when a new customer cannot be stored; notSaved(Refused) is the text for the
// insert trigger below.
QString notSaved(const QString& reason)
{
    return QStringLiteral("The customer could not be saved: %1. It is still on the screen; try "
                          "again, or press Exit to discard it.")
        .arg(reason);
}

// What Exit asks when the customer on the screen could not be stored.
QString discardAsked(const QString& reason)
{
    return QStringLiteral("The customer could not be saved: %1. Press OK to discard it and close "
                          "the customer list, or Cancel to keep it on the screen.")
        .arg(reason);
}

// Refuses only inserts into Table1, so adding a customer fails while moves, reads and deletes
// still work.
const QString Refusal = QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Table1 BEGIN "
                                       "SELECT RAISE(ABORT, 'no new customers today'); END");
// The reason the screen is expected to give, carrying the trigger's own text in brackets.
const QString Refused = QStringLiteral("the database refused it (no new customers today)");

// Inclusive on both ends: counting(1, 4) is "1" to "4", and counting(1, 0) is empty.
QStringList counting(int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out.append(QString::number(n));
    return out;
}

// The question asked when an edit is left unsaved; OK saves and Cancel returns to the edit.
const QString EditNotSaved = QStringLiteral("The changes to this customer have not been saved. "
                                            "Press OK to save them, or Cancel to go back to them.");
const QString ChangedMeanwhile =
    QStringLiteral("This customer was changed by someone else while you were editing it, so "
                   "your changes were not saved over theirs. Yours are still on the screen; press "
                   "Cancel to see the stored values.");
const QString DeletedMeanwhile =
    QStringLiteral("This customer was deleted by someone else while you were editing it, so your "
                   "changes were not saved. They are still on the screen; press Cancel to leave "
                   "them.");

// A Kind of this test program's own, with the same two stores as the record source tests.
enum class Kind { Sqlite, Postgres };

} // namespace

Q_DECLARE_METATYPE(Kind)

namespace
{

// Data function for cases whose only column is the kind.
void kinds()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("sqlite") << Kind::Sqlite;
    QTest::newRow("postgresql") << Kind::Postgres;
}

// Where the desk keeps its customers: db1.mdb, or a fresh shared database the desk is set to
// use (the test has made sure a server runs).
struct Store {
    // Set once by the constructor; rows(), source() and refuseChanges() all branch on it.
    Kind kind;
    QString path;
    SharedSettings shared;

    // The path is always db1.mdb in the desk folder; for PostgreSQL the desk is told to use the
    // shared database instead.
    Store(CustomerDesk& d, Kind k, const Rows& rows) : kind(k), path(d.desk.file("db1.mdb"))
    {
        // SQLite: the rows are written to db1.mdb as CustomerDesk's constructor would.
        if (kind == Kind::Sqlite) {
            store(path, rows);
            return;
        }
        // A new database for each Store, so earlier cases leave nothing in it.
        shared = PostgresCluster::instance().newDatabase();
        QString error;
        // The settings are saved into the desk folder, so the program started later by open() uses
        // the shared database; a Store must therefore be built before the screen opens.
        if (!shared.save(d.desk.folder.path(), &error))
            qFatal("cannot set the desk to the shared database: %s", qPrintable(error));
        // The rows go in through a separate source in one append; a failure ends the run.
        if (!source()->appendAll(customerRecords(rows)))
            qFatal("cannot prepare the shared database");
    }
    // Another desk, or another program, on the same customers.
    std::unique_ptr<CustomerRecordSource> source() const
    {
        // A new source on the same customers for each call, which gives another desk's view of
        // them.
        return anotherSource(kind == Kind::Postgres, path, shared);
    }
    // The whole store read afresh, as rows of all columns.
    Rows rows() const { return customerRows(source()->readAll()); }
    QStringList names() const
    {
        QStringList out;
        for (const QStringList& row : rows())
            out << row.first();
        return out;
    }
    // A store that refuses every change of a customer, and again one that takes them.
    void refuseChanges(bool refuse) const
    {
        // SQLite: a temporary OtherProgram runs the statement and its connection is closed again
        // at the end of the full expression.
        if (kind == Kind::Sqlite) {
            OtherProgram(path).exec(
                refuse ? QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Table1 "
                                        "BEGIN SELECT RAISE(ABORT, 'no changes today'); "
                                        "END")
                       : QStringLiteral("DROP TRIGGER refuse"));
            return;
        }
        // PostgreSQL: a trigger on customers raising the refusal; undoing it drops only the
        // trigger, so the function stays in that database.
        const QString sql =
            refuse ? QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                    "$$BEGIN RAISE EXCEPTION 'no changes today'; END$$; "
                                    "CREATE TRIGGER refuse BEFORE UPDATE ON customers FOR EACH "
                                    "ROW EXECUTE FUNCTION refuse()")
                   : QStringLiteral("DROP TRIGGER refuse ON customers");
        if (!PostgresCluster::instance().psql(shared.database, sql))
            qFatal("psql failed");
    }
};

// The do/while(false) makes the macro a single statement; SQLite needs no check, PostgreSQL cases
// need a running cluster.
#define REQUIRE_STORE(kind)                                                                        \
    do {                                                                                           \
        if ((kind) == Kind::Postgres)                                                              \
            REQUIRE_POSTGRES(PostgresCluster::instance());                                         \
    } while (false)

// The entries a search list offers for what was typed, once they show.
QStringList offered(QComboBox* list)
{
    // The completer belongs to the list box; a list without one, or a popup that never shows
    // within the wait, gives an empty list, which then fails the comparison with the expected
    // offers.
    auto* completer = list->findChild<QCompleter*>();
    if (!completer || !QTest::qWaitFor([&] { return completer->popup()->isVisible(); }))
        return {};
    return screentools::column(completer->popup(), 0);
}

} // namespace

class TestCustomers : public QObject
{
    Q_OBJECT
private slots:
    void opensFromMenuAndButton();
    void opensAsDescribed();
    void fitsTheSmallestScreen();
    void moves_data();
    void moves();
    void deleteAsksAndRenumbers();
    void addedRecordIsStoredByTheNextMove();
    void addedRecordIsStoredOnClose_data();
    void addedRecordIsStoredOnClose();
    void deleteWhileAddingDropsTheNewRecord();
    void typingInTheListsKeepsTheText_data();
    void typingInTheListsKeepsTheText();
    void optionsEnableTheirInput_data();
    void optionsEnableTheirInput();
    void findsInTurnThenSaysNoMatch();
    void findsExactValues_data();
    void findsExactValues();
    void handOver_data();
    void handOver();
    void handOverOfANewCustomer();
    void handOverThenTypeTheCount();
    void handOverNeedsAName();
    void fileThatIsNotADatabase();
    void accessFileIsOfferedOnce_data();
    void accessFileIsOfferedOnce();
    void missingFileIsCreated();
    void importShowsPreviewThenAppends();
    void importPreviewShowsColumnsNotImported();
    void importThatDoesNotHappenChangesNothing_data();
    void importThatDoesNotHappenChangesNothing();
    void exportWritesEveryCustomerInOrder();
    void unusableDatabaseIsTold_data();
    void unusableDatabaseIsTold();
    void refusedCustomerStaysOnTheScreen_data();
    void refusedCustomerStaysOnTheScreen();
    void handOverOfACustomerThatCannotBeStored();
    void deleteThatFailsSaysSo();
    void exportOfATableThatCannotBeReadWritesNothing_data();
    void exportOfATableThatCannotBeReadWritesNothing();
    void workedByKeyboard();
    void addingByKeyboardFillsEachBox();
    void importPreviewByKeyboard();
    void editSaveAndCancel_data() { kinds(); }
    void editSaveAndCancel();
    void editThatCannotBeStoredKeepsTheTyped_data() { kinds(); }
    void editThatCannotBeStoredKeepsTheTyped();
    void leavingAnEditAsksFirst_data();
    void leavingAnEditAsksFirst();
    void editOverAChangeMeanwhileIsSaid_data();
    void editOverAChangeMeanwhileIsSaid();
    void listsOfferAnyPartOfTheText_data();
    void listsOfferAnyPartOfTheText();
    void addedCustomerJoinsTheLists_data();
    void addedCustomerJoinsTheLists();
};
void TestCustomers::opensFromMenuAndButton()
{
    // Two customers, so the screen has records to show when it opens.
    CustomerDesk d(customers(2));
    Application& app = d.desk.start();
    // The menu action custDetails must open the screen maximized under the title Customer List.
    app.mainWindow()->findChild<QAction*>("custDetails")->trigger();
    QWidget* screen = d.desk.screens().ifOpen("Customer");
    QVERIFY(screen);
    QVERIFY(Screens::frameOf(screen)->isMaximized());
    QCOMPARE(Screens::frameOf(screen)->windowTitle(), QStringLiteral("Customer List"));

    // Closed first, so the picture button below is seen opening it afresh.
    d.desk.screens().closeIfOpen("Customer");
    QTest::mouseClick(app.mainWindow()->findChild<PictureButton*>("Image1(1)"), Qt::LeftButton);
    QVERIFY(d.desk.screens().isOpen("Customer"));
}

void TestCustomers::opensAsDescribed()
{
    // Rows out of order, with alpha and Alpha equal but for case and Beta without a post code, to
    // check how the lists sort and what they leave out.
    CustomerDesk d({{"Zeta", "", "", "", "", "ZZ1"},
                    {"alpha", "1 Road", "", "Town", "", "AB1"},
                    {"Beta", "", "", "", "", ""},
                    {"Alpha", "", "", "", "", "AB1"}});
    QWidget* screen = d.open();
    QCOMPARE(screen->windowTitle(), QStringLiteral("Customer List"));

    auto* title = d.child<QLabel>("Title");
    QCOMPARE(title->text(), QStringLiteral("Customers Details."));
    // Times New Roman, or the font installed for it.
    QCOMPARE(QFontInfo(title->font()).family(),
             QFontInfo(QFont(QStringLiteral("Times New Roman"), 24)).family());
    QCOMPARE(title->font().pointSize(), 24);
    QVERIFY(title->font().bold());

    // Frames placed once from this window's width, Frame1 under the other two.
    const int width = twips::fromPixels(d.desk.screens().mdiArea()->viewport()->width());
    const int left = width / 2 - 1695 - 1000;
    QCOMPARE(d.child<QWidget>("Frame2")->geometry(), twips::rect(left, 1000, 1695, 4530));
    QCOMPARE(d.child<QWidget>("AddFrame")->geometry(),
             twips::rect(left + 1695 + 250, 1000, 4635, 5520));
    // Frame1 starts at 6520 twips, where AddFrame, 1000 down and 5520 high, ends.
    QCOMPARE(d.child<QWidget>("Frame1")->geometry(), twips::rect(left, 6520, 6330, 1680));

    const QList<QPair<const char*, const char*>> captions = {
        {"Command6", "Add"},
        {"Command3", "Delete Record"},
        {"Command5", "Exit"},
        {"SaveDispatch", "Add to Dispatch List."},
        {"FirstButton", "<<"},
        {"LessOneButton", "<"},
        {"AddOneButton", ">"},
        {"LastButton", ">>"},
        {"Command4", "Find / Find Next"}};
    for (const auto& [name, caption] : captions)
        QCOMPARE(d.child<QPushButton>(name)->text(), QString::fromLatin1(caption));
    QCOMPARE(colourNumber(d.child<QLabel>("Shape1")->palette().color(QPalette::Window)), 8454016);
    QVERIFY(d.child<QLabel>("Shape1")->geometry().contains(
        d.child<QPushButton>("SaveDispatch")->geometry()));
    // Numbers are picked from the list, never typed.
    QCOMPARE(d.child<QComboBox>("Combo1")->isEditable(), false);

    // The first record, read-only, with the first option chosen.
    QCOMPARE(d.shownName(), QStringLiteral("Zeta"));
    QCOMPARE(d.box(Column::PostCode)->text(), QStringLiteral("ZZ1"));
    QCOMPARE(d.box(Column::Notes)->text(), QString());
    QVERIFY(!d.boxesEditable());
    QCOMPARE(d.counter(), QStringLiteral("1 of 4"));
    QCOMPARE(d.enabled(), QStringLiteral("00111"));
    QCOMPARE(d.numbers(), counting(1, 4));
    // Although the counter reads 1 of 4, no number is chosen in the list when the screen opens.
    QCOMPARE(d.child<QComboBox>("Combo1")->currentIndex(), -1);
    QVERIFY(d.child<QRadioButton>("Option1(0)")->isChecked());
    // Seven search options, Option1(0) to Option1(6), of which the first is chosen.
    QCOMPARE(screen->findChildren<QRadioButton*>().size(), 7);

    // Sorted letter case aside, duplicates kept, empty values left out.
    using screentools::items;
    auto* names = d.child<QComboBox>("Combo2");
    auto* postCodes = d.child<QComboBox>("Combo3");
    // Sorted without regard to case; equal entries keep record order, so alpha, record 2, comes
    // before Alpha, record 4.
    QCOMPARE(items(names), (QStringList{"alpha", "Alpha", "Beta", "Zeta"}));
    // Beta has no post code and is left out, while AB1 appears twice.
    QCOMPARE(items(postCodes), (QStringList{"AB1", "AB1", "ZZ1"}));
    // The lists show their own captions rather than an entry.
    QCOMPARE(names->currentText(), QStringLiteral("Name"));
    QCOMPARE(postCodes->currentText(), QStringLiteral("Post Code / ZIP"));
    QCOMPARE(d.child<QLineEdit>("Text9")->text(), QString());

    // Every control has a name of its own.
    QSet<QString> seen;
    for (QWidget* w : screen->findChildren<QWidget*>(Qt::FindChildrenRecursively)) {
        // Unnamed widgets and Qt's internal ones, whose names begin with qt_, are skipped.
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
            continue;
        QVERIFY2(!seen.contains(w->objectName()), qPrintable(w->objectName()));
        seen.insert(w->objectName());
    }
}

void TestCustomers::fitsTheSmallestScreen()
{
    CustomerDesk d(customers(1));
    d.desk.start();
    QWidget* main = d.desk.app->mainWindow();
    // The main window is taken out of any maximized state so it can be resized to 1024 by 740.
    main->showNormal();
    main->resize(1024, 740);
    // Resizing takes effect asynchronously, hence the wait.
    QTRY_COMPARE(main->size(), QSize(1024, 740));
    QWidget* screen = d.open();
    QVERIFY(Screens::frameOf(screen)->isMaximized());
    // The title and all three frames must lie inside the screen.
    for (const char* name : {"Title", "Frame1", "Frame2", "AddFrame"})
        QVERIFY2(screen->rect().contains(d.child<QWidget>(name)->geometry()), name);
    // And every direct child of each frame inside its frame.
    for (QWidget* frame :
         {d.child<QWidget>("Frame1"), d.child<QWidget>("Frame2"), d.child<QWidget>("AddFrame")}) {
        for (QWidget* w : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(frame->rect().contains(w->geometry()), qPrintable(w->objectName()));
    }
}

// Presses of buttons and number choices ("#7"), then the counter and what can be pressed.
void TestCustomers::moves_data()
{
    // Each row presses buttons in turn, "#n" standing for a pick of number n; the checks then read
    // the counter, enabled(), the boxes' state and the name shown.
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one record: nothing to press") << 1 << QStringList{} << "1 of 1"
                                                  << "00000" << false << "Customer 1";
    QTest::newRow("two records") << 2 << QStringList{} << "1 of 2"
                                 << "00111" << false << "Customer 1";
    QTest::newRow("two records, >") << 2 << QStringList{"AddOneButton"} << "2 of 2"
                                    << "11001" << false << "Customer 2";
    // After Add on the last record, > leaves the empty entry open and turns off all four moves;
    // only Delete Record stays on.
    QTest::newRow("> on the last only disables")
        << 3 << QStringList{"LastButton", "Command6", "AddOneButton"} << "New record"
        << "00001" << true << "";
    QTest::newRow("<< from the middle") << 5 << QStringList{"#3", "FirstButton"} << "1 of 5"
                                        << "00111" << false << "Customer 1";
    // < from the second record lands on the first, where << and < go off.
    QTest::newRow("< from the second stays on the first")
        << 5 << QStringList{"AddOneButton", "LessOneButton"} << "1 of 5"
        << "00111" << false << "Customer 1";
    QTest::newRow("< from the last") << 5 << QStringList{"LastButton", "LessOneButton"} << "4 of 5"
                                     << "11111" << false << "Customer 4";
    QTest::newRow("jump to 7 of 10") << 10 << QStringList{"#7"} << "7 of 10"
                                     << "11111" << false << "Customer 7";
    QTest::newRow("jump to the last") << 10 << QStringList{"#10"} << "10 of 10"
                                      << "11001" << false << "Customer 10";
    // A number picked while an empty entry is open shows that customer but leaves the boxes
    // editable.
    QTest::newRow("jump after Add keeps the boxes editable")
        << 10 << QStringList{"Command6", "#2"} << "2 of 10"
        << "11111" << true << "Customer 2";
    // A move while an empty entry is open makes the boxes read-only again.
    QTest::newRow("a move after Add makes them read-only")
        << 10 << QStringList{"#4", "Command6", "LastButton"} << "10 of 10"
        << "11001" << false << "Customer 10";
    // An empty table shows 0 of 0 with << and < on, > and >> off.
    QTest::newRow("empty table") << 0 << QStringList{} << "0 of 0"
                                 << "11001" << false << "";
    QTest::newRow("empty table, every move")
        << 0 << QStringList{"FirstButton", "LessOneButton", "AddOneButton", "LastButton"}
        << "0 of 0"
        << "11001" << false << "";
}

void TestCustomers::moves()
{
    QFETCH(int, records);
    QFETCH(QStringList, presses);
    QFETCH(QString, counter);
    QFETCH(QString, enabled);
    QFETCH(bool, editable);
    QFETCH(QString, shown);

    CustomerDesk d(customers(records));
    d.open();
    for (const QString& press : presses) {
        // "#7" picks number 7 from the list; anything else is the name of a button to click.
        if (press.startsWith(u'#'))
            d.jumpTo(press.mid(1).toInt());
        else
            d.click(press);
    }
    QCOMPARE(d.counter(), counter);
    QCOMPARE(d.enabled(), enabled);
    QCOMPARE(d.boxesEditable(), editable);
    QCOMPARE(d.shownName(), shown);
    // No case of moving shows a message.
    QVERIFY(d.desk.messages.shown().isEmpty());
}

void TestCustomers::deleteAsksAndRenumbers()
{
    CustomerDesk d(customers(5));
    d.open();
    d.click("AddOneButton");
    d.click("AddOneButton");
    QCOMPARE(d.shownName(), QStringLiteral("Customer 3"));

    // The first question is answered Cancel; the second press below has no answer set, and the
    // test expects it to delete.
    d.desk.messages.answerNext(MessageService::Answer::Cancel);
    d.click("Command3");
    QCOMPARE(d.desk.messages.texts(), QStringList{"Do you want to DELETE this record?"});
    // The question has the title Warning!, no icon and OK and Cancel buttons.
    const auto& asked = d.desk.messages.shown().last();
    QCOMPARE(asked.title, QStringLiteral("Warning!"));
    QCOMPARE(asked.icon, MessageService::Icon::None);
    QCOMPARE(asked.buttons, MessageService::Buttons::OkCancel);
    QCOMPARE(d.counter(), QStringLiteral("3 of 5"));
    // Cancel left all five customers stored and the screen on 3 of 5.
    QCOMPARE(storedNames(d.desk.file("db1.mdb")).size(), 5);

    // Customer 3 is deleted and the screen goes back to the first record.
    d.click("Command3");
    // The count and the number list both drop to four.
    QCOMPARE(d.counter(), QStringLiteral("1 of 4"));
    QCOMPARE(d.shownName(), QStringLiteral("Customer 1"));
    QCOMPARE(d.enabled(), QStringLiteral("00111"));
    QCOMPARE(d.numbers(), counting(1, 4));
    QCOMPARE(storedNames(d.desk.file("db1.mdb")),
             (QStringList{"Customer 1", "Customer 2", "Customer 4", "Customer 5"}));
    // The numbers follow: the fourth customer is now number 3.
    d.jumpTo(3);
    QCOMPARE(d.shownName(), QStringLiteral("Customer 4"));
    // The search list keeps what was stored at opening.
    QCOMPARE(d.child<QComboBox>("Combo2")->count(), 5);
}

void TestCustomers::addedRecordIsStoredByTheNextMove()
{
    // Ten customers, and the entry starts while number 4 is shown.
    CustomerDesk d(customers(10));
    d.open();
    d.jumpTo(4);
    d.click("Command6");
    QVERIFY(d.boxesEditable());
    for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
        QCOMPARE(d.box(c)->text(), QString());
    // Add clears every box and puts the cursor in the name.
    QVERIFY(d.box(Column::Name)->hasFocus());
    // While entering, << and < are off and >, >> and Delete Record on.
    QCOMPARE(d.enabled(), QStringLiteral("00111"));
    QCOMPARE(d.counter(), QStringLiteral("New record"));
    // The number list does not change while a customer is being entered.
    QCOMPARE(d.numbers(), counting(1, 10));

    QTest::keyClicks(d.box(Column::Name), QStringLiteral("New \"Co\" O'Neil"));
    d.type("Text7", "Ann");
    d.type("Text8", "0200");
    d.click("LastButton");
    QCOMPARE(d.counter(), QStringLiteral("11 of 11"));
    QCOMPARE(d.shownName(), QStringLiteral("New \"Co\" O'Neil"));
    QCOMPARE(d.box(Column::Country)->text(), QStringLiteral("Ann"));
    QCOMPARE(d.box(Column::Address1)->text(), QString());
    QVERIFY(!d.boxesEditable());
    // The new customer counts as 11 of 11, yet the number list still ends at 10.
    QCOMPARE(d.numbers(), counting(1, 10));
    QCOMPARE(storedNames(d.desk.file("db1.mdb")).last(), QStringLiteral("New \"Co\" O'Neil"));

    // An entry left entirely empty is not stored.
    d.click("Command6");
    // An entry left entirely empty is dropped by the next move, and 11 customers remain stored.
    d.jumpTo(1);
    QCOMPARE(d.counter(), QStringLiteral("1 of 11"));
    QCOMPARE(storedNames(d.desk.file("db1.mdb")).size(), 11);
}

void TestCustomers::addedRecordIsStoredOnClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit") << "Exit";
    QTest::newRow("window closed") << "window";
    QTest::newRow("program ends") << "program";
}

void TestCustomers::addedRecordIsStoredOnClose()
{
    QFETCH(QString, how);
    CustomerDesk d(customers(2));
    d.open();
    d.click("Command6");
    QTest::keyClicks(d.box(Column::Name), QStringLiteral("Late"));
    // Exit, closing the window frame, or ending the program all store the entry being made.
    if (how == "Exit")
        d.click("Command5");
    else if (how == "window")
        Screens::frameOf(d.screen)->close();
    else
        d.desk.app.reset();
    // When the program was ended there is no screen left to wait on.
    if (d.desk.app)
        QTRY_VERIFY(!d.desk.screens().isOpen("Customer"));
    QCOMPARE(storedNames(d.desk.file("db1.mdb")),
             (QStringList{"Customer 1", "Customer 2", "Late"}));
}

void TestCustomers::deleteWhileAddingDropsTheNewRecord()
{
    // Three customers; the entry starts from the last.
    CustomerDesk d(customers(3));
    d.open();
    d.click("LastButton");
    d.click("Command6");
    QTest::keyClicks(d.box(Column::Name), QStringLiteral("Mistake"));
    d.click("Command3");
    QCOMPARE(d.desk.messages.texts(), QStringList{"Do you want to DELETE this record?"});
    // After deleting the entry the screen shows the first record, not the last one Add started
    // from.
    QCOMPARE(d.counter(), QStringLiteral("1 of 3"));
    QCOMPARE(d.shownName(), QStringLiteral("Customer 1"));
    d.click("Command5");
    QCOMPARE(storedNames(d.desk.file("db1.mdb")),
             (QStringList{"Customer 1", "Customer 2", "Customer 3"}));
}

void TestCustomers::typingInTheListsKeepsTheText_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("typed");
    // Option 0 searches names in Combo2 and option 5 post codes in Combo3; each typed value is a
    // prefix of, or equal but for case to, a stored one.
    QTest::newRow("a prefix of a name") << "Combo2" << 0 << "Smi";
    QTest::newRow("a name in other letter case") << "Combo2" << 0 << "smith";
    QTest::newRow("a prefix of a post code") << "Combo3" << 5 << "AB";
    QTest::newRow("a post code in other letter case") << "Combo3" << 5 << "ab1 2cd";
}

void TestCustomers::typingInTheListsKeepsTheText()
{
    QFETCH(QString, list);
    QFETCH(int, option);
    QFETCH(QString, typed);
    CustomerDesk d({{"Smith", "", "", "", "", "AB1 2CD"}, {"Smithers", "", "", "", "", "AB9"}});
    d.open();
    d.click(QStringLiteral("Option1(%1)").arg(option));
    auto* combo = d.child<QComboBox>(list);
    d.type(list, typed);
    // The typed text stays as typed, even though it is a prefix of or differs in case from a
    // stored entry.
    QCOMPARE(combo->currentText(), typed);
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(combo->currentText(), typed);
    // Leaving the box for the Find button keeps it too.
    d.click("Command4");
    QCOMPARE(combo->currentText(), typed);
    // Return and leaving for Find add nothing to the list; it still has its two customers.
    QCOMPARE(combo->count(), 2);
}

void TestCustomers::optionsEnableTheirInput_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("enabled"); // Combo2, Combo3, Text9
    // Option 0 enables Combo2, option 5 Combo3 and every other option Text9.
    QTest::newRow("name") << 0 << "100";
    for (int i : {1, 2, 3, 4, 6})
        QTest::addRow("option %d", i) << i << "001";
    QTest::newRow("post code") << 5 << "010";
}

void TestCustomers::optionsEnableTheirInput()
{
    QFETCH(int, option);
    QFETCH(QString, enabled);
    CustomerDesk d(customers(1));
    d.open();
    // Another option is chosen first so that the click on the tested one is a change; for option 0
    // that other option is 3.
    d.click(QStringLiteral("Option1(%1)").arg(option == 0 ? 3 : 0));
    d.click(QStringLiteral("Option1(%1)").arg(option));
    QString state;
    // One digit for each input in the order Combo2, Combo3, Text9.
    for (const char* input : {"Combo2", "Combo3", "Text9"})
        state += d.child<QWidget>(input)->isEnabled() ? u'1' : u'0';
    QCOMPARE(state, enabled);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(d.child<QRadioButton>(QStringLiteral("Option1(%1)").arg(i))->isChecked(),
                 i == option);
}

void TestCustomers::findsInTurnThenSaysNoMatch()
{
    // Records 2 and 5 hold Smith and SMITH, and record 3 holds "name".
    Rows rows = customers(6);
    rows[1][0] = "Smith";
    rows[4][0] = "SMITH";
    rows[2][0] = "name";
    CustomerDesk d(rows);
    d.open();

    // The list's own text is what an untouched name search looks for.
    d.click("Command4");
    // The untouched list shows its caption Name, which matches record 3, "name", without case.
    QCOMPARE(d.counter(), QStringLiteral("3 of 6"));
    QVERIFY(d.desk.messages.shown().isEmpty());

    // Back to the first record, so the search runs from there.
    d.click("FirstButton");
    d.type("Combo2", "smith");
    d.click("Command4");
    QCOMPARE(d.counter(), QStringLiteral("2 of 6"));
    QCOMPARE(d.shownName(), QStringLiteral("Smith"));
    d.click("Command4");
    // The second Find continues after record 2 and finds SMITH at 5.
    QCOMPARE(d.counter(), QStringLiteral("5 of 6"));
    QCOMPARE(d.shownName(), QStringLiteral("SMITH"));
    QVERIFY(d.desk.messages.shown().isEmpty());

    d.click("Command4");
    // Nothing after record 5 matches: the message is shown once and the screen stays on 5 of 6.
    QCOMPARE(d.desk.messages.texts(), QStringList{NoMatch});
    const auto& said = d.desk.messages.shown().last();
    QCOMPARE(said.title, QStringLiteral("Warning!"));
    QCOMPARE(said.icon, MessageService::Icon::Exclamation);
    QCOMPARE(said.buttons, MessageService::Buttons::Ok);
    // The screen does not move on no match.
    QCOMPARE(d.counter(), QStringLiteral("5 of 6"));
    QCOMPARE(d.shownName(), QStringLiteral("SMITH"));
    // Record 5 of 6 has records on both sides, so every button is on.
    QCOMPARE(d.enabled(), QStringLiteral("11111"));

    // From the last record there is nothing after it, even for its own name.
    d.desk.messages.clear();
    // From the last record there is nothing to search, even though the last record itself holds
    // the typed name.
    d.click("LastButton");
    d.type("Combo2", "Customer 6");
    d.click("Command4");
    QCOMPARE(d.desk.messages.texts(), QStringList{NoMatch});
    QCOMPARE(d.counter(), QStringLiteral("6 of 6"));
    QCOMPARE(d.shownName(), QStringLiteral("Customer 6"));
}

void TestCustomers::findsExactValues_data()
{
    // The option number is also the column index: option 3 is Town, 4 County, 5 Post Code and 6
    // Country.
    QTest::addColumn<QString>("stored"); // in the option's column of record 3
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");

    QTest::newRow("quote") << "King's Lynn" << 3 << "King's Lynn" << true;
    // King' is only part of King's Lynn, so it does not match.
    QTest::newRow("quote, no match") << "King's Lynn" << 3 << "King'" << false;
    // Upper case with an accent matches lower case: ÉIRE finds éire.
    QTest::newRow("É finds é") << "éire" << 4 << "ÉIRE" << true;
    QTest::newRow("double quote") << "Jo \"Boss\"" << 6 << "jo \"boss\"" << true;
    QTest::newRow("post code") << "ab1 2cd" << 5 << "AB1 2CD" << true;
    QTest::newRow("whole value only") << "AB1 2CD" << 5 << "AB1" << false;
}

void TestCustomers::findsExactValues()
{
    QFETCH(QString, stored);
    QFETCH(int, option);
    QFETCH(QString, typed);
    QFETCH(bool, found);

    Rows rows = customers(4);
    // Record 3, 0-based row 2, gets the value in the option's column.
    rows[2][option] = stored;
    CustomerDesk d(rows);
    d.open();
    d.click(QStringLiteral("Option1(%1)").arg(option));
    // A post code is typed into Combo3; the other options take their value in Text9.
    d.type(option == 5 ? "Combo3" : "Text9", typed);
    d.click("Command4");
    // On no match the screen stays on the first record.
    QCOMPARE(d.counter(), found ? QStringLiteral("3 of 4") : QStringLiteral("1 of 4"));
    QCOMPARE(d.desk.messages.texts(), found ? QStringList() : QStringList{NoMatch});
    QCOMPARE(storedNames(d.desk.file("db1.mdb")).size(), 4);
}

void TestCustomers::handOver_data()
{
    QTest::addColumn<QString>("att");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("del6");
    // Del6 is the contact, two spaces and the telephone, for example "Jo Bloggs  0100 555".
    QTest::newRow("contact and telephone") << "Jo Bloggs"
                                           << "0100 555"
                                           << "Jo Bloggs  0100 555";
    // With neither, only the two spaces remain.
    QTest::newRow("neither: two spaces") << ""
                                         << ""
                                         << "  ";
    QTest::newRow("telephone only") << ""
                                    << "0100"
                                    << "  0100";
}

void TestCustomers::handOver()
{
    QFETCH(QString, att);
    QFETCH(QString, tel);
    QFETCH(QString, del6);
    CustomerDesk d(
        {{"First"}, {"Acme Ltd", "1 Road", "Floor 2", "Bath", "Somerset", "BA1 1AA", att, tel}});
    d.desk.start();
    // What was typed on an open entry screen is dropped.
    d.desk.screens().openMaximized("Quick");
    // An entry screen already holds a typed invoice number, which the hand-over must drop.
    auto* oldQuick = d.desk.screens().ifOpen<Quick>();
    oldQuick->field("Invoice")->setText("old");
    // The QPointer becomes null once that screen is deleted, so !old shows it was closed rather
    // than refilled.
    QPointer<Quick> old(oldQuick);

    d.open();
    d.click("AddOneButton");
    d.click("SaveDispatch");
    QVERIFY(d.desk.messages.shown().isEmpty());
    // The earlier entry screen is gone and a new one holds the customer.
    QVERIFY(!old);
    auto* quick = d.desk.screens().ifOpen<Quick>();
    QVERIFY(quick);
    // The screen's fields Del2 to Del5 take Address 1, Address 2, Town and County; the invoice
    // starts empty and the count at 1.
    const QList<QPair<const char*, QString>> expected = {
        {"del1", "Acme Ltd"}, {"Del2", "1 Road"},   {"Del3", "Floor 2"},
        {"Del4", "Bath"},     {"Del5", "Somerset"}, {"PostCode", "BA1 1AA"},
        {"Del6", del6},       {"Invoice", ""},      {"NoItems", "1"}};
    for (const auto& [box, value] : expected)
        QCOMPARE(quick->field(box)->text(), value);
    // The customer screen closes after the hand-over, and the entry screen is left maximized and
    // active with focus on the count.
    QTRY_VERIFY(!d.desk.screens().isOpen("Customer"));
    QVERIFY(Screens::frameOf(quick)->isMaximized());
    QCOMPARE(d.desk.screens().mdiArea()->activeSubWindow(), Screens::frameOf(quick));
    QTRY_VERIFY(quick->field("NoItems")->hasFocus());
}

// The count typed straight after the hand-over replaces the "1" the entry screen starts with.
void TestCustomers::handOverThenTypeTheCount()
{
    // A stored customer is shown, so the hand-over needs no entry.
    CustomerDesk d(customers(2));
    d.open();
    d.click("SaveDispatch");
    auto* quick = d.desk.screens().ifOpen<Quick>();
    QVERIFY(quick);
    QTRY_VERIFY(!d.desk.screens().isOpen("Customer"));
    QTRY_COMPARE(keyboardaccess::focusedName(), QStringLiteral("NoItems"));
    // A typed 3 replaces the 1 the field starts with instead of being added to it.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    // The count reads 3, not 13.
    QCOMPARE(quick->field("NoItems")->text(), QStringLiteral("3"));
    // Tab goes on to the weight, as the user fills the entry in.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    QCOMPARE(quick->field("grossWeight")->text(), QStringLiteral("12"));
}

void TestCustomers::handOverOfANewCustomer()
{
    CustomerDesk d(customers(1));
    d.open();
    Quick* quick = d.handOverNewCustomer();
    // No contact or telephone was typed, so Del6 holds only the two spaces.
    QCOMPARE(quick->field("Del6")->text(), QStringLiteral("  "));
    QTRY_VERIFY(!d.desk.screens().isOpen("Customer"));
    QCOMPARE(storedNames(d.desk.file("db1.mdb")), (QStringList{"Customer 1", "Fresh"}));

    // Opened again, it starts from the first record with the new name in the list.
    d.open();
    // Reopened, the screen starts from the first record, and the name list, reread at opening, now
    // holds two names.
    QCOMPARE(d.counter(), QStringLiteral("1 of 2"));
    QCOMPARE(d.child<QComboBox>("Combo2")->count(), 2);
}

void TestCustomers::handOverNeedsAName()
{
    CustomerDesk d(customers(1));
    // An entry screen is opened first; after the refused hand-over the test expects it not to be
    // open.
    d.desk.start();
    d.desk.screens().openMaximized("Quick");
    d.open();
    d.click("Command6");
    d.click("SaveDispatch");
    QVERIFY(!d.desk.screens().isOpen("Quick"));
    QCOMPARE(d.desk.messages.texts(), QStringList{"You must enter a Name"});
    // This message's title has no exclamation mark, unlike the screen's other warnings.
    QCOMPARE(d.desk.messages.shown().last().title, QStringLiteral("Warning"));
    QCOMPARE(d.desk.messages.shown().last().icon, MessageService::Icon::None);
    QCOMPARE(d.desk.messages.shown().last().buttons, MessageService::Buttons::Ok);
    QVERIFY(d.desk.screens().isOpen("Customer"));
    QVERIFY(d.boxesEditable());
}

void TestCustomers::fileThatIsNotADatabase()
{
    // No rows: the test writes db1.mdb itself.
    CustomerDesk d;
    // Bytes that do not make a customer database; the screen must treat the file as unusable and
    // never change it.
    QByteArray bytes = QByteArrayLiteral("Standard Jet DB\0\0\0 not for us");
    bytes.append(QByteArray(4096, '\x5a'));
    d.desk.write("db1.mdb", bytes);
    d.open();
    // An unusable file shows as an empty table.
    QCOMPARE(d.counter(), QStringLiteral("0 of 0"));
    QCOMPARE(d.shownName(), QString());
    QCOMPARE(d.numbers(), QStringList());
    QCOMPARE(d.child<QComboBox>("Combo2")->count(), 0);

    // Nothing pressed ends the program or touches the file.
    for (const char* button : {"FirstButton", "LessOneButton", "AddOneButton", "LastButton",
                               "Command3", "Command4", "Command6"})
        d.click(button);
    // Typing into a box and pressing every button, option and Find must all go by without ending
    // the program.
    QTest::keyClicks(d.box(Column::Name), QStringLiteral("Typed"));
    d.click("LastButton");
    d.click("Command6");
    d.click("Command3");
    // The number list is empty, so this pick does nothing.
    d.jumpTo(1);
    for (int option = 0; option < 7; ++option) {
        d.click(QStringLiteral("Option1(%1)").arg(option));
        d.click("Command4");
    }
    // Still 0 of 0 after all of it.
    QCOMPARE(d.counter(), QStringLiteral("0 of 0"));
    d.click("Command6");
    QTest::keyClicks(d.box(Column::Name), QStringLiteral("Typed"));
    d.desk.messages.clear();
    // The hand-over still opens the entry screen with the typed name, even though the customer
    // cannot be stored.
    d.click("SaveDispatch");
    // Only the hand-over's own message is checked; earlier ones were cleared.
    QCOMPARE(d.desk.screens().ifOpen<Quick>()->field("del1")->text(), QStringLiteral("Typed"));
    // The customer cannot be stored in that file: it stays on its screen until Exit drops it.
    QCOMPARE(d.desk.messages.texts(),
             QStringList{notSaved("the customer list db1.mdb cannot be opened (the file is not a "
                                  "customer database)")});
    // The customer screen stays open with the entry until Exit.
    QVERIFY(d.desk.screens().isOpen("Customer"));
    d.click("Command5");
    QTRY_VERIFY(!d.desk.screens().isOpen("Customer"));
    // The file holds exactly the bytes written at the start.
    QCOMPARE(d.desk.read("db1.mdb"), bytes);
}

void TestCustomers::accessFileIsOfferedOnce_data()
{
    // The offer is answered Cancel or OK; with OK an unreadable file adds a second message.
    QTest::addColumn<MessageService::Answer>("answer");
    QTest::addColumn<QStringList>("texts");
    const QString offer = QStringLiteral("db1.mdb is an Access database. Import its customers?");
    QTest::newRow("declined") << MessageService::Answer::Cancel << QStringList{offer};
    // Accepting leads to the failure message, which says nothing was changed.
    QTest::newRow("accepted, unreadable")
        << MessageService::Answer::Ok
        << QStringList{offer, "db1.mdb was not imported: the file cannot be read as an Access "
                              "database. Nothing was changed."};
}

// The real import is checked on the record source; here what the screen asks and leaves.
void TestCustomers::accessFileIsOfferedOnce()
{
    QFETCH(MessageService::Answer, answer);
    QFETCH(QStringList, texts);
    CustomerDesk d;
    // Bytes the screen takes for an Access file but cannot import.
    QByteArray bytes(4, '\0');
    bytes.append("Standard Jet DB");
    bytes.append(QByteArray(8192, '\x5a'));
    d.desk.write("db1.mdb", bytes);
    d.desk.start();
    // The folder's files before opening, to show the import attempt leaves no new file behind.
    const QStringList before = QDir(d.desk.folder.path()).entryList(QDir::Files);

    // The answer goes to the offer, the first question opening asks.
    d.desk.messages.answerNext(answer);
    d.open();
    QCOMPARE(d.desk.messages.texts(), texts);
    QCOMPARE(d.desk.messages.shown().first().buttons, MessageService::Buttons::OkCancel);
    // The offer alone ends with an information icon; after an accepted import fails, the last
    // message has an exclamation icon.
    QCOMPARE(d.desk.messages.shown().last().icon, texts.size() == 1
                                                      ? MessageService::Icon::Information
                                                      : MessageService::Icon::Exclamation);
    QCOMPARE(d.counter(), QStringLiteral("0 of 0"));
    QCOMPARE(d.shownName(), QString());

    // Moving about and searching on the screen does not ask again.
    d.desk.messages.clear();
    for (const char* button : {"FirstButton", "LastButton", "Command4", "Command3"})
        d.click(button);
    // Later moves and searches never repeat the offer.
    QVERIFY(!d.desk.messages.texts().contains(texts.first()));
    QCOMPARE(d.desk.read("db1.mdb"), bytes);
    // No file appeared or vanished in the desk folder.
    QCOMPARE(QDir(d.desk.folder.path()).entryList(QDir::Files), before);
}

void TestCustomers::missingFileIsCreated()
{
    // No db1.mdb at all before opening.
    CustomerDesk d;
    d.open();
    QCOMPARE(d.counter(), QStringLiteral("0 of 0"));
    d.desk.messages.answerNext(MessageService::Answer::Ok);
    // On an empty table Delete Record asks nothing, so the prepared OK answer is never used.
    d.click("Command3");
    QVERIFY(d.desk.messages.shown().isEmpty());
    d.click("Command6");
    QTest::keyClicks(d.box(Column::Name), QStringLiteral("First ever"));
    d.click("LastButton");
    QCOMPARE(d.counter(), QStringLiteral("1 of 1"));
    // A single record leaves nothing to move to, and with the entry stored Delete Record is off as
    // well.
    QCOMPARE(d.enabled(), QStringLiteral("00000"));
    QCOMPARE(storedNames(d.desk.file("db1.mdb")), QStringList{"First ever"});
}

void TestCustomers::importShowsPreviewThenAppends()
{
    CustomerDesk d(customers(2));
    d.open();
    d.click("LastButton");
    const QString csv = d.desk.file("in.csv");
    // Semicolons separate the fields; the second row has an empty telephone and a quoted name with
    // doubled quotes, and the third a quoted name with a line break.
    d.desk.write("in.csv", QStringLiteral("Telephone;Company;ZIP\r\n"
                                          "0100;Acme;AC1\r\n"
                                          ";\"Łódź \"\"Ltd\"\"\";\r\n"
                                          "0300;\"Multi\nline\";ZZ9\r\n")
                               .toUtf8());
    // The next file dialog returns this path.
    d.desk.files.chooseNext(csv);
    bool previewed = false;
    // Runs when the preview shows and presses its OK button.
    whenDialogShows("CustomerImportPreview", [&](QDialog* preview) {
        // Shown before anything is written.
        QCOMPARE(storedNames(d.desk.file("db1.mdb")).size(), 2);
        // Three customers are counted: the line break inside quotes does not start a new row.
        QVERIFY(preview->findChild<QLabel*>("CountLabel")->text().startsWith("3 customers"));
        const QString mapping = preview->findChild<QLabel*>("MappingLabel")->text();
        // The mapping line matches Company to Name; Telephone goes to Tel. and Town gets no
        // column.
        QVERIFY2(mapping.contains(QStringLiteral("Name \u2190 \"Company\"")), qPrintable(mapping));
        QVERIFY(mapping.contains(QStringLiteral("Tel. \u2190 \"Telephone\"")));
        QVERIFY(mapping.contains(QStringLiteral("Town \u2190 (none)")));
        auto* table = preview->findChild<QTableWidget*>("PreviewTable");
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(1, Column::Name)->text(), QStringLiteral("Łódź \"Ltd\""));
        QCOMPARE(table->item(2, Column::PostCode)->text(), QStringLiteral("ZZ9"));
        QVERIFY(preview->findChild<QLabel*>("OutsideLabel")->text().contains(": 2. "));
        previewed = true;
        // Pressing OK lets the import write.
        screentools::click(preview, "OkButton");
    });
    // The import button asks for a file and shows the preview before writing.
    d.click("ImportButton");
    QVERIFY(previewed);
    QCOMPARE(d.desk.messages.texts(), QStringList{"3 customers imported."});
    // The three imported names follow the two existing customers, with the doubled quotes read as
    // one and the line break kept.
    QCOMPARE(storedNames(d.desk.file("db1.mdb")),
             QStringList({"Customer 1", "Customer 2", "Acme", "Łódź \"Ltd\"", "Multi\nline"}));

    // The screen reopens on the records and lists that now are.
    QCOMPARE(d.counter(), QStringLiteral("1 of 5"));
    // After the import the screen reopens on the first record, although >> was pressed before, and
    // the numbers reach 5.
    QCOMPARE(d.numbers(), counting(1, 5));
    // Four post codes: PC1, PC2, AC1 and ZZ9; the Łódź row has none.
    QCOMPARE(d.child<QComboBox>("Combo3")->count(), 4);
    d.jumpTo(3);
    QCOMPARE(d.shownName(), QStringLiteral("Acme"));
    // Acme's telephone, 0100, lands in the Notes box, Text8.
    QCOMPARE(d.box(Column::Notes)->text(), QStringLiteral("0100"));
}

// A shop's export has a Country column: it is no contact, and the preview says it is left out.
void TestCustomers::importPreviewShowsColumnsNotImported()
{
    CustomerDesk d(customers(1));
    d.open();
    // Commas separate these fields; Contact Name is the only heading besides Name the screen
    // takes.
    d.desk.write("in.csv", QByteArray("Name,Country,Contact Name,Email\r\n"
                                      "Acme,United Kingdom,Jo Smith,jo@acme.test\r\n"));
    d.desk.files.chooseNext(d.desk.file("in.csv"));
    QString mapping, unused;
    whenDialogShows("CustomerImportPreview", [&](QDialog* preview) {
        mapping = preview->findChild<QLabel*>("MappingLabel")->text();
        unused = preview->findChild<QLabel*>("UnusedLabel")->text();
        screentools::click(preview, "OkButton");
    });
    d.click("ImportButton");
    // Contact Name goes to the Att: column.
    QVERIFY2(mapping.contains(QStringLiteral("Att: \u2190 \"Contact Name\"")), qPrintable(mapping));
    QCOMPARE(unused, QStringLiteral("Not imported: \"Country\", \"Email\"."));
    QCOMPARE(d.desk.messages.texts(), QStringList{"1 customers imported."});
    d.jumpTo(2);
    QCOMPARE(d.shownName(), QStringLiteral("Acme"));
    // The Att: value is kept in the Country column, and its box shows Jo Smith.
    QCOMPARE(d.box(Column::Country)->text(), QStringLiteral("Jo Smith"));
}

void TestCustomers::importThatDoesNotHappenChangesNothing_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: the file dialog is cancelled
    QTest::addColumn<bool>("cancelPreview");
    QTest::addColumn<QString>("message");
    // With no file queued the dialog is cancelled, so no preview shows and nothing is said.
    QTest::newRow("file dialog cancelled") << QByteArray() << false << QString();
    QTest::newRow("preview cancelled") << QByteArray("Name\nNew\n") << true << QString();
    // The length is given because the bytes hold zeros, which would otherwise end the literal
    // early.
    QTest::newRow("binary file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << false
                                 << "This file is not a text (CSV) file. Nothing was imported.";
    // A file with a heading line and no customers.
    QTest::newRow("no rows") << QByteArray("\xEF\xBB\xBFName,Town\r\n") << false
                             << "This file holds no customers, only headings. Nothing was "
                                "imported.";
}

void TestCustomers::importThatDoesNotHappenChangesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, cancelPreview);
    QFETCH(QString, message);
    CustomerDesk d(customers(2));
    d.open();
    // db1.mdb as it is before the import attempt, compared byte for byte afterwards.
    const QByteArray before = d.desk.read("db1.mdb");
    if (!file.isEmpty()) {
        d.desk.write("in.csv", file);
        d.desk.files.chooseNext(d.desk.file("in.csv"));
    }
    bool previewed = false;
    // Presses Cancel if the preview shows; previewed records whether it showed at all.
    DialogWatcher watcher("CustomerImportPreview", [&](QDialog* preview) {
        previewed = true;
        screentools::click(preview, "CancelButton");
    });
    d.click("ImportButton");
    // Only the row that reaches the preview shows it.
    QCOMPARE(previewed, cancelPreview);
    QCOMPARE(d.desk.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // No case writes to db1.mdb or moves the screen off 1 of 2.
    QCOMPARE(d.desk.read("db1.mdb"), before);
    QCOMPARE(d.counter(), QStringLiteral("1 of 2"));
}

void TestCustomers::exportWritesEveryCustomerInOrder()
{
    Rows rows = customers(3);
    // A value with quotes, a comma and a line break, which the CSV has to quote.
    rows[1][Column::Address1] = QStringLiteral("\"Quoted\", with comma\nand a line");
    // An empty town, which must come back empty.
    rows[2][Column::Town] = QString();
    CustomerDesk d(rows);
    d.open();
    d.click("LastButton");
    d.desk.files.chooseNext(d.desk.file("out.csv"));
    d.click("ExportButton");
    QVERIFY(d.desk.messages.texts().isEmpty());

    const QByteArray bytes = d.desk.read("out.csv");
    // The file starts with the quoted Name and Address 1 headings after a marker of three bytes.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"Name\",\"Address 1\","));
    CustomerCsv csv;
    // Reading the file back with CustomerCsv must give exactly the three stored rows, every column
    // in order.
    QVERIFY(csv.read(bytes));
    // customerRows turns the read records into rows for the comparison.
    QCOMPARE(customerRows(csv.records()), rows);
    // Exporting moves nothing.
    QCOMPARE(d.counter(), QStringLiteral("3 of 3"));
}

void TestCustomers::unusableDatabaseIsTold_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // kind names how db1.mdb is spoiled; reason is the text the screen has to give for it.
    QTest::newRow("truncated") << "truncated"
                               << "the file is damaged";
    QTest::newRow("random bytes") << "random"
                                  << "the file is not a customer database";
    QTest::newRow("Table1 a view") << "view"
                                   << "its Table1 is not an ordinary table";
    QTest::newRow("folder") << "folder"
                            << "it is a folder, not a file";
    QTest::newRow("held by another program") << "locked"
                                             << "another program is using the file";
}

void TestCustomers::unusableDatabaseIsTold()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    CustomerDesk d;
    const QString path = d.desk.file("db1.mdb");
    std::optional<OtherProgram> other;
    if (kind == "truncated") {
        // 300 customers make the file large enough that cutting it to a third damages it.
        store(path, customers(300));
        QFile file(path);
        // The file is cut to a third of its size.
        QVERIFY(file.resize(file.size() / 3));
    } else if (kind == "random") {
        // 8192 bytes, filled with 2048 four-byte values.
        QByteArray random(8192, '\0');
        // The fixed seed gives the same bytes on every run.
        QRandomGenerator(19).fillRange(reinterpret_cast<quint32*>(random.data()), 2048);
        d.desk.write("db1.mdb", random);
    } else if (kind == "view") {
        // The connection is kept in the optional so it lives to the end of the test.
        other.emplace(path);
        other->exec("CREATE TABLE t (Name, Address1, Address2, Town, County, PostCode, Country, "
                    "Notes)");
        other->exec("CREATE VIEW Table1 AS SELECT * FROM t");
    } else if (kind == "folder") {
        // A folder at the file's path.
        QVERIFY(QDir().mkpath(path));
    } else {
        // A real customer file, held below by another program.
        store(path, customers(2));
        other.emplace(path);
        // The exclusive transaction keeps the file from the screen for the rest of the test.
        other->exec("BEGIN EXCLUSIVE");
    }
    // The bytes before opening; for a folder this is whatever the desk reads from that path.
    const QByteArray before = d.desk.read("db1.mdb");

    d.open();
    // Opening says why the file cannot be used, with the Warning! title and an exclamation icon.
    QCOMPARE(d.desk.messages.texts(),
             QStringList{"The customer list db1.mdb cannot be opened: " + reason + "."});
    QCOMPARE(d.desk.messages.shown().last().title, QStringLiteral("Warning!"));
    QCOMPARE(d.desk.messages.shown().last().icon, MessageService::Icon::Exclamation);
    QCOMPARE(d.counter(), QStringLiteral("0 of 0"));

    // A customer typed in is kept on the screen, not thrown away.
    d.desk.messages.clear();
    // A customer typed in must stay on the screen when it cannot be stored.
    d.click("Command6");
    QTest::keyClicks(d.box(Column::Name), QStringLiteral("Typed"));
    d.click("LastButton");
    const QString why = "the customer list db1.mdb cannot be opened (" + reason + ")";
    QCOMPARE(d.desk.messages.texts(), QStringList{notSaved(why)});
    QVERIFY(d.boxesEditable());
    QCOMPARE(d.shownName(), QStringLiteral("Typed"));
    QCOMPARE(d.counter(), QStringLiteral("New record"));

    // Exit asks before it is discarded.
    d.desk.messages.clear();
    // Cancel to the first Exit keeps the entry on the screen.
    d.desk.messages.answerNext(MessageService::Answer::Cancel);
    d.click("Command5");
    QCOMPARE(d.desk.messages.texts(), QStringList{discardAsked(why)});
    QCOMPARE(d.desk.messages.shown().last().buttons, MessageService::Buttons::OkCancel);
    QVERIFY(d.desk.screens().isOpen("Customer"));
    QCOMPARE(d.shownName(), QStringLiteral("Typed"));
    // The second Exit has no answer set, and the test expects the screen to close and drop the
    // entry.
    d.click("Command5");
    QTRY_VERIFY(!d.desk.screens().isOpen("Customer"));
    QCOMPARE(d.desk.read("db1.mdb"), before);
    // The file is unchanged, and a folder is still a folder.
    QCOMPARE(QFileInfo(path).isDir(), kind == "folder");
}

void TestCustomers::refusedCustomerStaysOnTheScreen_data()
{
    // Either an insert trigger refuses the row or a write lock keeps the screen out.
    QTest::addColumn<bool>("locked"); // else a trigger refuses the row
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused by a trigger") << false << Refused;
    // The lock gives the same reason as a file held by another program.
    QTest::newRow("another program writing") << true << "another program is using the file";
}

void TestCustomers::refusedCustomerStaysOnTheScreen()
{
    QFETCH(bool, locked);
    QFETCH(QString, reason);
    CustomerDesk d(customers(3));
    // Opened before the program starts, and kept for the whole test.
    OtherProgram other(d.desk.file("db1.mdb"));
    // BEGIN IMMEDIATE takes a write lock on the file; Refusal installs the insert trigger.
    other.exec(locked ? QStringLiteral("BEGIN IMMEDIATE") : Refusal);
    d.open();
    d.click("Command6");
    QTest::keyClicks(d.box(Column::Name), QStringLiteral("Kept Ltd"));
    d.type("Text4", "Leeds");
    d.click("LastButton");
    // The move that would store the entry says it was not saved instead.
    QCOMPARE(d.desk.messages.texts(), QStringList{notSaved(reason)});
    QCOMPARE(d.desk.messages.shown().last().icon, MessageService::Icon::Exclamation);
    QVERIFY(d.boxesEditable());
    QCOMPARE(d.shownName(), QStringLiteral("Kept Ltd"));
    QCOMPARE(d.box(Column::Town)->text(), QStringLiteral("Leeds"));
    QCOMPARE(d.counter(), QStringLiteral("New record"));
    // The entry stays open: << and < off, the rest on.
    QCOMPARE(d.enabled(), QStringLiteral("00111"));
    // Nothing was added to the three stored customers.
    QCOMPARE(storedNames(d.desk.file("db1.mdb")).size(), 3);

    // The other moves keep it too.
    d.desk.messages.clear();
    // A pick, Find and Add each try to store the entry again, and each says it was not saved.
    d.jumpTo(2);
    d.click("Command4");
    d.click("Command6");
    // Three identical messages, one for each of those three actions.
    QCOMPARE(d.desk.messages.texts(), QStringList(3, notSaved(reason)));
    QCOMPARE(d.shownName(), QStringLiteral("Kept Ltd"));
    QCOMPARE(d.counter(), QStringLiteral("New record"));

    // Once the obstacle is gone, trying again stores it.
    other.exec(locked ? QStringLiteral("ROLLBACK") : QStringLiteral("DROP TRIGGER refuse"));
    // Once the lock or trigger is gone, the next move stores the entry.
    d.desk.messages.clear();
    d.click("LastButton");
    QVERIFY(d.desk.messages.texts().isEmpty());
    // The stored entry is customer 4 of 4 and the boxes go read-only.
    QCOMPARE(d.counter(), QStringLiteral("4 of 4"));
    QVERIFY(!d.boxesEditable());
    QCOMPARE(storedNames(d.desk.file("db1.mdb")),
             (QStringList{"Customer 1", "Customer 2", "Customer 3", "Kept Ltd"}));
}

void TestCustomers::handOverOfACustomerThatCannotBeStored()
{
    CustomerDesk d(customers(1));
    // The temporary OtherProgram adds the insert trigger and closes its connection at the end of
    // the statement.
    OtherProgram(d.desk.file("db1.mdb")).exec(Refusal);
    d.open();
    // The consignment goes ahead; the customer stays in front, still being entered.
    d.handOverNewCustomer();
    // The entry screen opens with the customer while the store refuses it.
    QCOMPARE(d.desk.messages.texts(), QStringList{notSaved(Refused)});
    QVERIFY(d.desk.screens().isOpen("Customer"));
    // The customer screen is the one in front, with the entry still open.
    QCOMPARE(d.desk.screens().mdiArea()->activeSubWindow(), Screens::frameOf(d.screen));
    QCOMPARE(d.shownName(), QStringLiteral("Fresh"));
    QCOMPARE(d.counter(), QStringLiteral("New record"));

    d.desk.messages.clear();
    // Exit asks before discarding; no answer is set, and the test expects the screen to close.
    d.click("Command5");
    QCOMPARE(d.desk.messages.texts(), QStringList{discardAsked(Refused)});
    QTRY_VERIFY(!d.desk.screens().isOpen("Customer"));
    // The entry screen opened by the hand-over stays.
    QVERIFY(d.desk.screens().isOpen("Quick"));
    QCOMPARE(storedNames(d.desk.file("db1.mdb")), QStringList{"Customer 1"});
}

void TestCustomers::deleteThatFailsSaysSo()
{
    CustomerDesk d(customers(3));
    d.open();
    d.click("AddOneButton");
    OtherProgram other(d.desk.file("db1.mdb"));
    // The lock is taken after the screen has moved to customer 2.
    other.exec("BEGIN IMMEDIATE");
    d.click("Command3");
    // The question is asked first and the failure message follows.
    QCOMPARE(
        d.desk.messages.texts(),
        (QStringList{"Do you want to DELETE this record?",
                     "The customer could not be deleted: another program is using the file."}));
    QCOMPARE(d.counter(), QStringLiteral("2 of 3"));
    QCOMPARE(d.shownName(), QStringLiteral("Customer 2"));
    // The lock is released before the stored names are read; all three customers remain.
    other.exec("ROLLBACK");
    QCOMPARE(storedNames(d.desk.file("db1.mdb")).size(), 3);
}

void TestCustomers::exportOfATableThatCannotBeReadWritesNothing_data()
{
    QTest::addColumn<bool>("locked"); // else db1.mdb is not a database
    QTest::addColumn<QString>("reason");
    QTest::newRow("held by another program")
        << true
        << "the customer list could not be read to its end (another program is using the file)";
    QTest::newRow("not a database")
        << false
        << "the customer list db1.mdb cannot be opened (the file is not a customer database)";
}

void TestCustomers::exportOfATableThatCannotBeReadWritesNothing()
{
    QFETCH(bool, locked);
    QFETCH(QString, reason);
    CustomerDesk d(customers(3));
    // A file of 'x' bytes written before opening, for the not-a-database row.
    if (!locked)
        d.desk.write("db1.mdb", QByteArray(4096, 'x'));
    d.open();
    std::optional<OtherProgram> other;
    // The lock comes after the screen has opened, so only the export's reading is kept out.
    if (locked) {
        other.emplace(d.desk.file("db1.mdb"));
        other->exec("BEGIN EXCLUSIVE");
    }
    // The export target already holds text, which a failed export must leave alone.
    d.desk.write("out.csv", "kept as it was");
    d.desk.files.chooseNext(d.desk.file("out.csv"));
    d.desk.messages.clear();
    d.click("ExportButton");
    QCOMPARE(d.desk.messages.texts(), QStringList{"The customers could not be exported: " + reason +
                                                  ". No file was written."});
    QCOMPARE(d.desk.read("out.csv"), QByteArray("kept as it was"));
}

// Tab goes down the left-hand buttons, then through the record and its search option (the
// options are one stop: arrows move between them), the number jump, the hand-over, the
// moves, and the search; read-only boxes and disabled inputs are left out.
void TestCustomers::workedByKeyboard()
{
    CustomerDesk d(customers(3));
    QWidget* screen = d.open();
    // The buttons of the left-hand frame, first in the tab order in every state.
    const QStringList frame2{"Command6", "Command3", "Command5", "ImportButton", "ExportButton"};
    // "Edit" while a stored customer is shown; "Save" and "Cancel" only while editing.
    const QStringList browsing =
        frame2 + QStringList{"EditButton",   "Option1(0)", "Combo1", "SaveDispatch",
                             "AddOneButton", "LastButton", "Combo2", "Command4"};
    // On the first record the << and < buttons are off, and with the name option the Combo3 and
    // Text9 inputs are disabled, so none of them is a stop.
    QCOMPARE(keyboardaccess::tabChain(screen), browsing);
    // Each entry is a widget's name followed by the name it announces.
    const QStringList names{"Text1: Name",
                            "Text6: Post / ZIP",
                            "Text7: Att:",
                            "Text8: Tel.",
                            "Option1(0): Search by Name",
                            "Option1(6): Search by Att",
                            "Combo1: Cust. No.",
                            "FirstButton: First record",
                            "LessOneButton: Previous record",
                            "AddOneButton: Next record",
                            "LastButton: Last record",
                            "Combo2: Name",
                            "Combo3: Post Code / ZIP",
                            "Text9: Other....."};
    QCOMPARE(keyboardaccess::announced(screen, names), names);

    // The arrows jump through the customer numbers.
    auto* numbers = d.child<QComboBox>("Combo1");
    // Tab focus reason, as if the list had been reached with Tab.
    numbers->setFocus(Qt::TabFocusReason);
    // No number is chosen on opening; the first Down picks 1 and the second picks 2.
    QTest::keyClick(numbers, Qt::Key_Down);
    QTest::keyClick(numbers, Qt::Key_Down);
    // The arrows moved the screen to the second customer.
    QCOMPARE(d.counter(), QStringLiteral("2 of 3"));
    QCOMPARE(d.shownName(), QStringLiteral("Customer 2"));

    // Enter on "Add" opens the boxes for typing, the name first.
    auto* add = d.child<QPushButton>("Command6");
    // Return on the focused Add button works as a press.
    add->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.box(Column::Name));
    // Text2 to Text8, the boxes after the name.
    QStringList boxes;
    for (int i = 2; i <= 8; ++i)
        boxes << QStringLiteral("Text%1").arg(i);
    // Down the record, then to the buttons that store it or leave with it.
    const QStringList adding = QStringList{"Text1"} + boxes + browsing.mid(frame2.size() + 3) +
                               frame2 + browsing.mid(frame2.size() + 1, 2);
    // With the boxes open, Tab goes Text1 to Text8, then the hand-over, > and >>, the name list
    // and Find, then the left-hand buttons, and last the name option and the number list; the Edit
    // button is no stop.
    QCOMPARE(keyboardaccess::tabChain(screen, d.box(Column::Name)), adding);

    // An arrow picks the next search option, whose input then takes the value.
    auto* byName = d.child<QRadioButton>("Option1(0)");
    byName->setFocus(Qt::TabFocusReason);
    // Down moves to the next option, 1, which enables Text9 and disables the name list.
    QTest::keyClick(byName, Qt::Key_Down);
    QVERIFY(d.child<QRadioButton>("Option1(1)")->isChecked());
    QVERIFY(d.child<QLineEdit>("Text9")->isEnabled());
    QVERIFY(!d.child<QComboBox>("Combo2")->isEnabled());
}

// A new customer typed box by box with Tab goes into the columns of those boxes.
void TestCustomers::addingByKeyboardFillsEachBox()
{
    CustomerDesk d(customers(5));
    d.open();
    // Enter on the focused Add button starts the entry.
    auto* add = d.child<QPushButton>("Command6");
    add->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add, Qt::Key_Return);
    QCOMPARE(d.counter(), QStringLiteral("New record"));
    auto* counter = d.child<QLabel>("Label2");
    // The counter's New record fits its label without being cut.
    QVERIFY(counter->fontMetrics().horizontalAdvance(counter->text()) <=
            counter->contentsRect().width());
    const QStringList typed{"Acme Ltd", "1 Road",  "Floor 2", "Bath",
                            "Somerset", "BA1 1AA", "Jo",      "0100 555"};
    // Each box has focus in turn, Text1 to Text8, and Tab moves to the next after typing.
    for (int c = 0; c < CustomerRecord::ColumnCount; ++c) {
        QCOMPARE(keyboardaccess::focusedName(), QStringLiteral("Text%1").arg(c + 1));
        QTest::keyClicks(QApplication::focusWidget(), typed[c]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Then the buttons that store it: the hand-over, ">" and ">>".
    for (const char* button : {"SaveDispatch", "AddOneButton", "LastButton"}) {
        QCOMPARE(keyboardaccess::focusedName(), QString::fromLatin1(button));
        // Tab is pressed on every button of the three except the last.
        if (qstrcmp(button, "LastButton") != 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Return on >> stores the entry and moves to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(d.counter(), QStringLiteral("6 of 6"));
    // Read back through a source of its own to check the stored record column by column.
    CustomerSource stored;
    stored.setDatabaseName(d.desk.file("db1.mdb"));
    QVERIFY(stored.Refresh());
    const QList<CustomerRecord> all = stored.readAll();
    QCOMPARE(all.size(), 6);
    // Each typed value went into the column of its box.
    QCOMPARE(QStringList(all.last().values.begin(), all.last().values.end()), typed);
}

void TestCustomers::importPreviewByKeyboard()
{
    CustomerDesk d(customers(1));
    d.open();
    d.desk.write("in.csv", "Name;ZIP\r\nAcme;AC1\r\n");
    d.desk.files.chooseNext(d.desk.file("in.csv"));
    QStringList chain;
    QStringList buttons;
    QString tableName;
    whenDialogShows("CustomerImportPreview", [&](QDialog* preview) {
        // The tab order is read while the preview is open.
        chain = keyboardaccess::tabChain(preview);
        // The platform orders the two buttons; Tab follows whichever order it shows.
        QWidget* ok = preview->findChild<QWidget*>("OkButton");
        QWidget* cancel = preview->findChild<QWidget*>("CancelButton");
        buttons = ok->x() < cancel->x() ? QStringList{"OkButton", "CancelButton"}
                                        : QStringList{"CancelButton", "OkButton"};
        tableName = keyboardaccess::announcedName(preview->findChild<QWidget*>("PreviewTable"));
        // Escape closes the preview without importing.
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    // The preview runs modally inside this click, so the callback above has run by the time it
    // returns.
    d.click("ImportButton");
    // Tab leaves the table for the buttons; Escape cancels the import.
    QCOMPARE(chain, QStringList{"PreviewTable"} + buttons);
    QCOMPARE(tableName, QStringLiteral("Customers to import"));
    QCOMPARE(storedNames(d.desk.file("db1.mdb")).size(), 1);
}

void TestCustomers::editSaveAndCancel()
{
    QFETCH(Kind, kind);
    // PostgreSQL rows need a running cluster.
    REQUIRE_STORE(kind);
    CustomerDesk d;
    // The Store is made before the screen opens so the desk uses the chosen store.
    const Store store(d, kind, customers(3));
    QWidget* screen = d.open();
    QVERIFY(d.desk.messages.texts().isEmpty());
    auto* edit = d.child<QPushButton>("EditButton");
    auto* save = d.child<QPushButton>("SaveEditButton");
    auto* cancel = d.child<QPushButton>("CancelEditButton");
    QCOMPARE(edit->text(), QStringLiteral("Edit"));
    QCOMPARE(save->text(), QStringLiteral("Save"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // On opening, only Edit is available.
    QVERIFY(edit->isEnabled() && !save->isEnabled() && !cancel->isEnabled());

    d.click("AddOneButton");
    d.click("EditButton");
    // Edit opens all boxes and puts the cursor in the name.
    QVERIFY(d.boxesEditable());
    QVERIFY(d.box(Column::Name)->hasFocus());
    QVERIFY(!edit->isEnabled() && save->isEnabled() && cancel->isEnabled());
    // Down the record, then to the buttons that store it or put it back.
    QStringList chain;
    for (int i = 1; i <= 8; ++i)
        chain << QStringLiteral("Text%1").arg(i);
    chain << "SaveEditButton"
          << "CancelEditButton";
    // Only the first ten stops are checked: the eight boxes, then Save and Cancel.
    QCOMPARE(keyboardaccess::tabChain(screen, d.box(Column::Name)).mid(0, 10), chain);

    // Cancel puts the stored values back.
    d.type("Text4", "Elsewhere");
    d.click("CancelEditButton");
    QVERIFY(!d.boxesEditable());
    // Cancel puts back Town 2 and writes nothing.
    QCOMPARE(d.box(Column::Town)->text(), QStringLiteral("Town 2"));
    QVERIFY(edit->isEnabled() && !save->isEnabled() && !cancel->isEnabled());
    // Focus returns to the Edit button.
    QVERIFY(edit->hasFocus());
    // The store is untouched by the cancelled edit.
    QCOMPARE(store.rows(), customers(3));

    // Save stores that row alone; the record stays where it was, and the lists follow.
    d.click("EditButton");
    d.type("Text1", "Harbour View Bakery");
    d.type("Text6", "MK9 1AA");
    // Text8, the Notes box, is emptied, and an empty value must be saved too.
    d.type("Text8", "");
    d.click("SaveEditButton");
    QCOMPARE(d.desk.messages.texts(), QStringList());
    QVERIFY(!d.boxesEditable());
    // Saving leaves the screen on the edited record, 2 of 3.
    QCOMPARE(d.counter(), QStringLiteral("2 of 3"));
    Rows expected = customers(3);
    expected[1][Column::Name] = "Harbour View Bakery";
    expected[1][Column::PostCode] = "MK9 1AA";
    expected[1][Column::Notes] = "";
    QCOMPARE(store.rows(), expected);
    // Customer 2's name is gone from the list, and Harbour View Bakery sorts in after Customer 3.
    QCOMPARE(screentools::items(d.child<QComboBox>("Combo2")),
             (QStringList{"Customer 1", "Customer 3", "Harbour View Bakery"}));
    // MK9 1AA replaces PC2 and sorts before PC1.
    QCOMPARE(screentools::items(d.child<QComboBox>("Combo3")),
             (QStringList{"MK9 1AA", "PC1", "PC3"}));
    // The list still shows its caption, not the saved name.
    QCOMPARE(d.child<QComboBox>("Combo2")->currentText(), QStringLiteral("Name"));
    d.click("FirstButton");
    d.click("AddOneButton");
    QCOMPARE(d.shownName(), QStringLiteral("Harbour View Bakery"));
    // Moving away and back shows the stored values, the Notes box empty.
    QCOMPARE(d.box(Column::Notes)->text(), QString());
    QCOMPARE(d.desk.messages.texts(), QStringList());
}

void TestCustomers::editThatCannotBeStoredKeepsTheTyped()
{
    QFETCH(Kind, kind);
    REQUIRE_STORE(kind);
    CustomerDesk d;
    const Store store(d, kind, customers(3));
    d.open();
    d.click("AddOneButton");
    // The refusal is installed after opening and before Edit, so only the save is refused.
    store.refuseChanges(true);
    d.click("EditButton");
    d.type("Text1", "Kept Ltd");
    d.type("Text4", "Leeds");
    d.click("SaveEditButton");
    // Exactly one message.
    QCOMPARE(d.desk.messages.shown().size(), 1);
    const QString said = d.desk.messages.texts().first();
    // It carries the store's own refusal text.
    QVERIFY2(said.startsWith("The changes to the customer could not be saved: ") &&
                 said.contains("no changes today") &&
                 said.endsWith(". They are still on the screen; try again, or press Cancel to "
                               "put back the stored values."),
             qPrintable(said));
    QCOMPARE(d.desk.messages.shown().last().icon, MessageService::Icon::Exclamation);
    QVERIFY(d.boxesEditable());
    QCOMPARE(d.shownName(), QStringLiteral("Kept Ltd"));
    QCOMPARE(d.box(Column::Town)->text(), QStringLiteral("Leeds"));
    // Save stays on so it can be tried again.
    QVERIFY(d.child<QPushButton>("SaveEditButton")->isEnabled());
    // The store still holds the three original customers.
    QCOMPARE(store.rows(), customers(3));

    // Once the store takes changes again, Save stores what is still typed.
    store.refuseChanges(false);
    d.desk.messages.clear();
    d.click("SaveEditButton");
    QCOMPARE(d.desk.messages.texts(), QStringList());
    QVERIFY(!d.boxesEditable());
    // After the trigger is dropped, the same typed values are saved into the second row.
    QCOMPARE(store.names(), (QStringList{"Customer 1", "Kept Ltd", "Customer 3"}));
    QCOMPARE(store.rows()[1][Column::Town], QStringLiteral("Leeds"));
}

void TestCustomers::leavingAnEditAsksFirst_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("save");     // OK to the question, else Cancel
    QTest::addColumn<QString>("after"); // the counter once saved; empty when the screen closed
    // Each way of leaving the edit, with the counter expected after saving; Command5, closing the
    // window and the hand-over close the screen, so their counter is empty.
    const QList<QPair<const char*, const char*>> ways = {
        {"LastButton", "3 of 3"},   {"FirstButton", "1 of 3"}, {"LessOneButton", "1 of 3"},
        {"AddOneButton", "3 of 3"}, {"#3", "3 of 3"},          {"Command4", "3 of 3"},
        {"Command6", "New record"}, {"Command5", ""},          {"window", ""},
        {"SaveDispatch", ""}};
    // Every way runs twice, once answered OK and once Cancel.
    for (const auto& [how, after] : ways) {
        QTest::addRow("%s, saved", how) << how << true << after;
        QTest::addRow("%s, kept", how) << how << false << after;
    }
    // Nothing can be asked then: stored, as a new customer is.
    QTest::newRow("program ends") << "program" << true << "";
}

void TestCustomers::leavingAnEditAsksFirst()
{
    QFETCH(QString, how);
    QFETCH(bool, save);
    QFETCH(QString, after);
    CustomerDesk d(customers(3));
    d.open();
    // Customer 3 is typed into the name list so that Find from record 2 finds record 3.
    d.type("Combo2", "Customer 3");
    d.click("AddOneButton");
    d.click("EditButton");
    d.type("Text1", "Renamed");
    // The one answer goes to the question leaving the edit asks.
    d.desk.messages.answerNext(save ? MessageService::Answer::Ok : MessageService::Answer::Cancel);
    if (how.startsWith(u'#'))
        d.jumpTo(how.mid(1).toInt());
    else if (how == "window")
        Screens::frameOf(d.screen)->close();
    else if (how == "program")
        d.desk.app.reset();
    else
        d.click(how);

    const QString path = d.desk.file("db1.mdb");
    // Ending the program asks nothing and saves the edit.
    if (how == "program") {
        QCOMPARE(d.desk.messages.texts(), QStringList());
        QCOMPARE(storedNames(path), (QStringList{"Customer 1", "Renamed", "Customer 3"}));
        return;
    }
    // Every other way asks the same question once, with OK and Cancel.
    QCOMPARE(d.desk.messages.texts(), QStringList{EditNotSaved});
    QCOMPARE(d.desk.messages.shown().first().buttons, MessageService::Buttons::OkCancel);
    // Cancel keeps the screen open on the edit, with nothing stored and no entry screen opened.
    if (!save) {
        QVERIFY(d.desk.screens().isOpen("Customer"));
        QVERIFY(!d.desk.screens().isOpen("Quick"));
        QCOMPARE(d.counter(), QStringLiteral("2 of 3"));
        QVERIFY(d.boxesEditable());
        QCOMPARE(d.shownName(), QStringLiteral("Renamed"));
        QVERIFY(d.child<QPushButton>("SaveEditButton")->isEnabled());
        QCOMPARE(storedNames(path), (QStringList{"Customer 1", "Customer 2", "Customer 3"}));
        return;
    }
    // OK saves the renamed customer before leaving.
    QCOMPARE(storedNames(path), (QStringList{"Customer 1", "Renamed", "Customer 3"}));
    if (after.isEmpty()) {
        QTRY_VERIFY(!d.desk.screens().isOpen("Customer"));
        // The hand-over takes the saved name to the entry screen.
        if (how == "SaveDispatch")
            QCOMPARE(d.desk.screens().ifOpen<Quick>()->field("del1")->text(),
                     QStringLiteral("Renamed"));
        return;
    }
    QCOMPARE(d.counter(), after);
    // Only Add leaves the boxes open, for the new entry.
    QCOMPARE(d.boxesEditable(), how == "Command6");
    QVERIFY(!d.child<QPushButton>("SaveEditButton")->isEnabled());
}

void TestCustomers::editOverAChangeMeanwhileIsSaid_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("deleted"); // else changed
    // Each store has a changed and a deleted row.
    for (const auto& [kind, name] :
         {std::pair{Kind::Sqlite, "sqlite"}, std::pair{Kind::Postgres, "postgresql"}}) {
        QTest::addRow("%s, changed meanwhile", name) << kind << false;
        QTest::addRow("%s, deleted meanwhile", name) << kind << true;
    }
}

void TestCustomers::editOverAChangeMeanwhileIsSaid()
{
    QFETCH(Kind, kind);
    QFETCH(bool, deleted);
    REQUIRE_STORE(kind);
    CustomerDesk d;
    const Store store(d, kind, customers(3));
    d.open();
    d.click("AddOneButton");
    d.click("EditButton");
    d.type("Text1", "Mine");

    // Another desk changes or deletes the same customer.
    {
        // Another desk's source, dropped at the end of this block before Save is pressed.
        auto other = store.source();
        other->setAbsolutePosition(1);
        // Record 2 is deleted, or renamed Theirs, while the screen is editing it.
        if (deleted) {
            QVERIFY(other->Delete());
        } else {
            CustomerRecord theirs = other->current();
            theirs[Column::Name] = QStringLiteral("Theirs");
            QCOMPARE(other->Update(other->current(), theirs),
                     CustomerRecordSource::UpdateResult::Stored);
        }
    }
    // Save finds the row no longer as it was loaded and stores nothing.
    d.click("SaveEditButton");
    QCOMPARE(d.desk.messages.texts(), QStringList{deleted ? DeletedMeanwhile : ChangedMeanwhile});
    // The typed values stay on the screen, still editable.
    QVERIFY(d.boxesEditable());
    QCOMPARE(d.shownName(), QStringLiteral("Mine"));
    const QStringList theirs = deleted ? QStringList{"Customer 1", "Customer 3"}
                                       : QStringList{"Customer 1", "Theirs", "Customer 3"};
    // The store holds the other desk's result.
    QCOMPARE(store.names(), theirs);

    // Cancel shows what is stored now.
    d.click("CancelEditButton");
    QVERIFY(!d.boxesEditable());
    // Cancel rereads: after a delete the screen shows 1 of 2 and Customer 1, after a change the
    // same 2 of 3 with Theirs.
    QCOMPARE(d.counter(), deleted ? QStringLiteral("1 of 2") : QStringLiteral("2 of 3"));
    QCOMPARE(d.shownName(), deleted ? QStringLiteral("Customer 1") : QStringLiteral("Theirs"));
    QCOMPARE(d.numbers(), counting(1, deleted ? 2 : 3));
    QCOMPARE(store.names(), theirs);
}

void TestCustomers::listsOfferAnyPartOfTheText_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offers");
    QTest::addColumn<bool>("mouse"); // the first entry picked with the mouse, else by keys
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("next"); // Find / Find Next after it; the same: no match
    // Record 2 and record 4 both hold this name.
    const QString harbour = "Harbour View Bakery";
    // Both Harbour entries are offered; picking the first finds record 2 and Find Next then record
    // 4.
    QTest::newRow("start of a name") << "Combo2"
                                     << "harb" << QStringList{harbour, harbour} << false << "2 of 6"
                                     << "4 of 6";
    // Caf begins the second word of Blue Café and the first of Café Nero; Blue Café sorts first
    // and stands at record 3, and as no other record has it Find Next says no match.
    QTest::newRow("start of a word, accent")
        << "Combo2"
        << "Caf" << QStringList{"Blue Café", "Café Nero"} << false << "3 of 6"
        << "3 of 6";
    // Capitals with an accent match the lower-case café.
    QTest::newRow("capitals and an accent")
        << "Combo2"
        << "CAFÉ" << QStringList{"Blue Café", "Café Nero"} << true << "3 of 6"
        << "3 of 6";
    // milton inside Hamilton is offered too; Hamilton & Sons is record 5.
    QTest::newRow("inside a word")
        << "Combo2"
        << "milton" << QStringList{"Hamilton & Sons", "Milton Stores"} << true << "5 of 6"
        << "5 of 6";
    QTest::newRow("end of a post code")
        << "Combo3"
        << "2cd" << QStringList{"AB1 2CD", "AB1 2CD"} << false << "2 of 6"
        << "4 of 6";
    // MK10 2BB sorts before MK9 1AA because the character 1 comes before 9; it is record 3, the
    // only one with that code.
    QTest::newRow("post code in other case")
        << "Combo3"
        << "mk" << QStringList{"MK10 2BB", "MK9 1AA", "MK9 1AA"} << false << "3 of 6"
        << "3 of 6";
}

void TestCustomers::listsOfferAnyPartOfTheText()
{
    QFETCH(QString, list);
    QFETCH(QString, typed);
    QFETCH(QStringList, offers);
    QFETCH(bool, mouse);
    QFETCH(QString, found);
    QFETCH(QString, next);
    CustomerDesk d({{"Café Nero", "", "", "", "", "MK9 1AA"},
                    {"Harbour View Bakery", "", "", "", "", "AB1 2CD"},
                    {"Blue Café", "", "", "", "", "MK10 2BB"},
                    {"Harbour View Bakery", "", "", "", "", "AB1 2CD"},
                    {"Hamilton & Sons", "", "", "", "", "SW1A 1AA"},
                    {"Milton Stores", "", "", "", "", "MK9 1AA"}});
    d.open();
    if (list == "Combo3")
        d.click("Option1(5)");
    d.jumpTo(3); // a pick finds its customer wherever it stands
    auto* combo = d.child<QComboBox>(list);
    d.type(list, typed);
    QCOMPARE(offered(combo), offers);
    QCOMPARE(combo->currentText(), typed); // nothing changed while offering

    // The completer's popup, which the pick below uses.
    QAbstractItemView* popup = combo->findChild<QCompleter*>()->popup();
    // A mouse click on the first entry, or Down and Return from the keyboard.
    if (mouse) {
        const QRect first = popup->visualRect(popup->model()->index(0, 0));
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, first.center());
    } else {
        // The first Down selects the first entry.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    }
    // The pick moves the screen to that customer, though it stood on record 3 already.
    QTRY_COMPARE(d.counter(), found);
    QVERIFY(!popup->isVisible());
    // The list then shows the picked entry, and so does the record's box.
    QCOMPARE(combo->currentText(), offers.first());
    QCOMPARE(d.box(list == "Combo2" ? Column::Name : Column::PostCode)->text(), offers.first());
    QCOMPARE(d.desk.messages.texts(), QStringList());

    // Find Next from the picked customer.
    d.click("Command4");
    QCOMPARE(d.counter(), next);
    // When the screen cannot move on, the no-match message is the only one shown.
    QCOMPARE(d.desk.messages.texts(), next == found ? QStringList{NoMatch} : QStringList());
}

void TestCustomers::addedCustomerJoinsTheLists_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("postCodes");
    QTest::newRow("empty table") << Rows{} << QStringList{"Harbour View Bakery"}
                                 << QStringList{"hv1"};
    // The stored harbour view bakery comes before the new Harbour View Bakery because equal
    // entries keep record order; HV1 and hv1 go the same way.
    QTest::newRow("in sorted place, duplicates kept")
        << Rows{{"Zeta", "", "", "", "", "ZZ1"}, {"harbour view bakery", "", "", "", "", "HV1"}}
        << QStringList{"harbour view bakery", "Harbour View Bakery", "Zeta"}
        << QStringList{"HV1", "hv1", "ZZ1"};
}

void TestCustomers::addedCustomerJoinsTheLists()
{
    QFETCH(Rows, rows);
    QFETCH(QStringList, names);
    QFETCH(QStringList, postCodes);
    // The new customer is added and stored by >>.
    CustomerDesk d(rows);
    d.open();
    d.click("Command6");
    QTest::keyClicks(d.box(Column::Name), QStringLiteral("Harbour View Bakery"));
    d.type("Text6", "hv1");
    d.click("LastButton");
    auto* nameList = d.child<QComboBox>("Combo2");
    // The new name joins the list in its sorted place without the screen being reopened.
    QCOMPARE(screentools::items(nameList), names);
    QCOMPARE(screentools::items(d.child<QComboBox>("Combo3")), postCodes);
    // The boxes keep their own text.
    QCOMPARE(nameList->currentText(), QStringLiteral("Name"));
    QCOMPARE(d.child<QComboBox>("Combo3")->currentText(), QStringLiteral("Post Code / ZIP"));
    d.type("Combo2", "view");
    // Typing view offers every name holding it: the new one alone in an empty table, or both
    // Harbour names but not Zeta, three names less one.
    QCOMPARE(offered(nameList).size(), names.size() - (rows.isEmpty() ? 0 : 1));
}

QTEST_MAIN(TestCustomers)
#include "test_customers.moc"
