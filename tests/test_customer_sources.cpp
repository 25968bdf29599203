/*
 * Runs each customer record source case twice from one data table, once on a SQLite file and once
 * on a fresh database from the PostgreSQL cluster, with the store chosen by the Kind column of the
 * row. init() copies the kind from the row, makes any Qt warning fail the case and prepares an
 * empty store. A test then calls open() to fill that store and get a fresh source on it, drives
 * the source with scripts played by run(), and checks positions, counts and current values.
 * stored() reads the store back through a separate source, so a check sees what was written rather
 * than what the tested source holds. cleanup() drops the source and requires every Qt Sql
 * connection to be gone, so a case must not leave any source alive.
 */
#include <functional>
#include <memory>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "core/customers/customer_source.h"
#include "core/customers/shared_customer_source.h"
#include "core/shared/shared_database.h"
#include "customer_moves.h"
#include "customer_rows.h"
#include "postgres_cluster.h"

// The customer behaviour on each store: db1.mdb on this desk and the shared database. Every
// case runs once per source, from the same table.
namespace
{

using Rows = QList<QStringList>;

// Which store a case runs on; it is declared as a metatype below so it can be a QTest data column.
enum class Kind { Sqlite, Postgres };

// The row arrives by value and may be padded freely; the caller's list is not touched.
CustomerRecord recordOf(QStringList row)
{
    // Pads short rows with empty strings so test tables can name only their leading columns;
    // {"Brown"} becomes Brown and then empty values up to ColumnCount, and values past ColumnCount
    // are never read.
    while (row.size() < CustomerRecord::ColumnCount)
        row << QString();
    CustomerRecord r;
    for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
        r.values[c] = row[c];
    return r;
}

// The reverse of recordOf: every column of the record in column order, so a record can be compared
// whole against a full QStringList.
QStringList rowOf(const CustomerRecord& r)
{
    return QStringList(r.values.begin(), r.values.end());
}

// Rows named c1 to cn with post codes P1 to Pn in column 5; the record at 0-based position p is
// therefore c(p+1) with P(p+1), which moves() uses to check what is current.
Rows numbered(int n)
{
    Rows rows;
    for (int i = 1; i <= n; ++i)
        rows << QStringList{QStringLiteral("c%1").arg(i), "", "", "", "",
                            QStringLiteral("P%1").arg(i)};
    return rows;
}

} // namespace

// Placed at global scope between the two anonymous namespaces because the macro specializes a Qt
// template; QTest::addColumn<Kind> and QFETCH(Kind, …) need it.
Q_DECLARE_METATYPE(Kind)

namespace
{

// Each case once per source: rows() adds the case's rows for one source.
void forEachKind(const std::function<void(Kind, const char*)>& rows)
{
    // The name becomes the prefix of each data tag, so a failing row reads like "postgresql: last"
    // and the two stores' rows never share a tag.
    rows(Kind::Sqlite, "sqlite");
    rows(Kind::Postgres, "postgresql");
}

// Data function for cases whose only column is the kind: one row per store, tagged "sqlite" and
// "postgresql".
void kinds()
{
    QTest::addColumn<Kind>("kind");
    forEachKind([](Kind k, const char* name) { QTest::newRow(name) << k; });
}

} // namespace

class TestCustomerSources : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Set from the data row in init(); newStore() and another() branch on it, so it must be set
    // before either is called.
    Kind kind = Kind::Sqlite;
    QString path;            // the SQLite file
    SharedSettings settings; // the shared database
    // Counts the stores made by this test object, so each SQLite case gets a file name of its own
    // in the temporary folder: db1.mdb, db2.mdb and so on.
    int made = 0;

    // A fresh, empty store of the kind under test.
    bool newStore()
    {
        // Incremented before the name is built, so the first store is db1.mdb.
        ++made;
        if (kind == Kind::Sqlite) {
            // Only a new file name is chosen; nothing is written here, so the store starts empty.
            path = dir.filePath(QStringLiteral("db%1.mdb").arg(made));
            return true;
        }
        PostgresCluster& pg = PostgresCluster::instance();
        // Returns false without touching settings when no cluster runs; init checks
        // REQUIRE_POSTGRES before calling this.
        if (!pg.isRunning())
            return false;
        // Each PostgreSQL case gets a new database, so rows from an earlier case never show up.
        settings = pg.newDatabase();
        return true;
    }

    // Another source on the same store, refreshed: a second screen, or a second desk.
    std::unique_ptr<CustomerRecordSource> another() const
    {
        // Every call makes a new source object on the current store; the flag picks the shared
        // database when the kind is PostgreSQL.
        return anotherSource(kind == Kind::Postgres, path, settings);
    }

    // The source under test; open() replaces it, tests use it directly after open() has returned a
    // reference to it, and cleanup() resets it.
    std::unique_ptr<CustomerRecordSource> source;

    // A new store holding rows, and a source on it.
    CustomerRecordSource& open(const Rows& rows)
    {
        // The first source only writes the rows; it is replaced below before the test sees
        // anything.
        source = another();
        QList<CustomerRecord> records;
        for (const QStringList& row : rows)
            records << recordOf(row);
        // An empty table skips appendAll. A failed append logs a warning, which failOnWarning set
        // in init turns into a failure of the case.
        if (!records.isEmpty() && !source->appendAll(records))
            qWarning("could not add the test rows: %s", qPrintable(source->errorString()));
        // A second new source starts from what the store now holds rather than from the state left
        // by appending; assigning it destroys the writing source and its connection.
        source = another();
        return *source;
    }

    // Reads everything through a fresh source, so it reports the store's contents and not the
    // tested source's view of them.
    Rows stored() const
    {
        Rows rows;
        // The temporary source lives only for this loop, so its connection is gone before
        // cleanup() checks the connection list.
        for (const CustomerRecord& r : another()->readAll())
            rows << rowOf(r);
        return rows;
    }

private slots:
    void init();
    void cleanup();
    void moves_data();
    void moves();
    void bookmarkLeadsBack_data() { kinds(); }
    void bookmarkLeadsBack();
    void newRecordIsStoredAtNextChange_data();
    void newRecordIsStoredAtNextChange();
    void emptyNewRecordIsNotStored_data() { kinds(); }
    void emptyNewRecordIsNotStored();
    void deleteRemovesCurrentRecord_data() { kinds(); }
    void deleteRemovesCurrentRecord();
    void findNextGoesForwardWithoutWrap_data();
    void findNextGoesForwardWithoutWrap();
    void findNextMatchesWholeValueWithoutCase_data();
    void findNextMatchesWholeValueWithoutCase();
    void searchListsAndWholeReadInRecordOrder_data() { kinds(); }
    void searchListsAndWholeReadInRecordOrder();
    void anotherDesksAdditionsAppearAtRefresh_data() { kinds(); }
    void anotherDesksAdditionsAppearAtRefresh();
    void updateWritesWhileTheRowIsAsLoaded_data();
    void updateWritesWhileTheRowIsAsLoaded();
};

void TestCustomerSources::init()
{
    // Any Qt Sql complaint (a connection still in use, a duplicate name) is a fault.
    QTest::failOnWarning(QRegularExpression(".*"));
    // QFETCH makes a local named kind that hides the member, hence the this-> below; every data
    // function must therefore provide a "kind" column.
    QFETCH(Kind, kind);
    this->kind = kind;
    if (kind == Kind::Postgres) {
        PostgresCluster& pg = PostgresCluster::instance();
        // Checked before newStore(), which asks the running cluster for a new database.
        REQUIRE_POSTGRES(pg);
    }
    QVERIFY(newStore());
}

void TestCustomerSources::cleanup()
{
    // Dropping the source closes its connection; any other source a case left alive would still
    // hold one and fail the check below.
    source.reset();
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestCustomerSources::moves_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("eof");
    // Scripts run on five records c1 to c5. Position is 0-based and is -1 both before the first
    // record and after the last; eof tells the two apart.
    forEachKind([](Kind k, const char* n) {
        QTest::addRow("%s: opens on the first", n) << k << "" << 0 << false;
        QTest::addRow("%s: next twice", n) << k << "next next" << 2 << false;
        QTest::addRow("%s: last", n) << k << "last" << 4 << false;
        // Moving past the last leaves no current record, position -1 with Eof set; a further next
        // changes nothing.
        QTest::addRow("%s: next past the last", n) << k << "last next" << -1 << true;
        QTest::addRow("%s: next past EOF stays", n) << k << "last next next" << -1 << true;
        QTest::addRow("%s: back from EOF", n) << k << "last next prev" << 4 << false;
        // Previous from the first leaves the source before the first record: position -1 without
        // Eof, and a next from there returns to position 0.
        QTest::addRow("%s: previous before the first", n) << k << "prev" << -1 << false;
        QTest::addRow("%s: next from BOF", n) << k << "prev prev next" << 0 << false;
        QTest::addRow("%s: first again", n) << k << "next next first" << 0 << false;
        QTest::addRow("%s: jump", n) << k << "jump:3" << 3 << false;
        // With five records only positions 0 to 4 exist, so jump:5 and jump:-1 are both ignored
        // and the source stays on 2.
        QTest::addRow("%s: jump out of range ignored", n)
            << k << "jump:2 jump:5 jump:-1" << 2 << false;
    });
}

void TestCustomerSources::moves()
{
    QFETCH(QString, script);
    QFETCH(int, position);
    QFETCH(bool, eof);
    // open() returns the tested source, so run() plays the script on the same object that the
    // checks below read through source.
    run(open(numbered(5)), script);
    QCOMPARE(source->RecordCount(), 5);
    QCOMPARE(source->AbsolutePosition(), position);
    QCOMPARE(source->Eof(), eof);
    // With no current record every field of current() is empty; otherwise position 3, for example,
    // shows c4 and P4.
    QCOMPARE(source->current()[CustomerRecord::Name],
             position < 0 ? QString() : QStringLiteral("c%1").arg(position + 1));
    QCOMPARE(source->current()[CustomerRecord::PostCode],
             position < 0 ? QString() : QStringLiteral("P%1").arg(position + 1));
}

void TestCustomerSources::bookmarkLeadsBack()
{
    // jump:3 makes the fourth record current, whose bookmark is then kept.
    run(open(numbered(5)), "jump:3");
    const qint64 mark = source->Bookmark();
    run(*source, "first next");
    // Restoring the bookmark after moving away returns to position 3 whatever came in between.
    source->setBookmark(mark);
    QCOMPARE(source->AbsolutePosition(), 3);
    source->setBookmark(-42); // no such record: stays
    QCOMPARE(source->AbsolutePosition(), 3);
}

void TestCustomerSources::newRecordIsStoredAtNextChange_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("position"); // after the change; the new record is number 6
    forEachKind([](Kind k, const char* n) {
        // The new record is entered while position 1 is current, so next stores it and then moves
        // from 1 to 2.
        QTest::addRow("%s: next", n) << k << "next" << 2;
        QTest::addRow("%s: previous", n) << k << "prev" << 0;
        // After storing, six records exist and the new one is last, at position 5.
        QTest::addRow("%s: last", n) << k << "last" << 5;
        QTest::addRow("%s: first", n) << k << "first" << 0;
        QTest::addRow("%s: jump to the new one", n) << k << "jump:5" << 5;
        QTest::addRow("%s: find the new one", n) << k << "find:NEW" << 5;
        // storeNew stores the entry and leaves the source on the record that was current before,
        // position 1.
        QTest::addRow("%s: storeNew", n) << k << "" << 1;
    });
}

void TestCustomerSources::newRecordIsStoredAtNextChange()
{
    QFETCH(QString, change);
    QFETCH(int, position);
    run(open(numbered(5)), "next");
    // AddNew starts an entry from position 1; fields are set one by one with setNewField and
    // nothing is written yet.
    source->AddNew();
    QVERIFY(source->isAdding());
    const QStringList typed{"New", "1 Road", "", "Town", "", "AB1 2CD", "Att", "0123"};
    for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
        source->setNewField(CustomerRecord::Column(c), typed[c]);
    // While it is entered the position and count are those of the record current before.
    QCOMPARE(source->AbsolutePosition(), 1);
    QCOMPARE(source->RecordCount(), 5);
    QCOMPARE(rowOf(source->current()), typed);
    // Five stored rows prove that entering alone writes nothing to the store.
    QCOMPARE(stored().size(), 5);

    // An empty change stands for storing directly; any other change is a move that must store the
    // entry first.
    if (change.isEmpty())
        QVERIFY(source->storeNew());
    else
        run(*source, change);
    QVERIFY(!source->isAdding());
    QCOMPARE(source->RecordCount(), 6);
    QCOMPARE(source->AbsolutePosition(), position);
    // The new record is appended after the five existing ones, with every typed column kept.
    QCOMPARE(stored().last(), typed);
    source->MoveLast();
    QCOMPARE(rowOf(source->current()), typed);
}

void TestCustomerSources::emptyNewRecordIsNotStored()
{
    // The entry holds only an empty name, so it counts as empty and the move below must not store
    // it.
    open(numbered(2)).AddNew();
    source->setNewField(CustomerRecord::Name, "");
    // MoveLast with the empty entry gives position 1, the last of the two stored records, and the
    // count stays 2.
    source->MoveLast();
    QCOMPARE(source->RecordCount(), 2);
    QCOMPARE(source->AbsolutePosition(), 1);
    // Closing stores a record being entered.
    source->AddNew();
    // Only Country is filled, which is enough for the entry to count as not empty.
    source->setNewField(CustomerRecord::Country, "Att");
    // Destroying the source is the close that stores the pending entry.
    source.reset();
    QCOMPARE(stored().size(), 3);
    QCOMPARE(stored().last()[CustomerRecord::Country], QStringLiteral("Att"));
}

void TestCustomerSources::deleteRemovesCurrentRecord()
{
    run(open(numbered(5)), "jump:2");
    // Position 2 is c3; deleting it leaves c1, c2, c4, c5.
    QVERIFY(source->Delete());
    QCOMPARE(source->RecordCount(), 4);
    // After a delete no record is current; the next move starts from where the deleted record
    // stood, so MoveNext lands on c4.
    QCOMPARE(source->AbsolutePosition(), -1);
    source->MoveNext();
    QCOMPARE(source->current()[CustomerRecord::Name], QStringLiteral("c4"));
    QStringList names;
    for (const QStringList& row : stored())
        names << row[0];
    QCOMPARE(names, QStringList({"c1", "c2", "c4", "c5"}));

    // Deleting while a record is entered throws that record away and nothing else.
    source->AddNew();
    source->setNewField(CustomerRecord::Name, "Typed");
    // Delete while adding succeeds and only ends the entry; the four stored rows are untouched.
    QVERIFY(source->Delete());
    QVERIFY(!source->isAdding());
    QCOMPARE(stored().size(), 4);
    source->MoveLast();
    QCOMPARE(source->RecordCount(), 4);
    QCOMPARE(source->current()[CustomerRecord::Name], QStringLiteral("c5"));

    // Refresh reopens on the first record with the count reread from the store.
    QVERIFY(source->Refresh());
    QCOMPARE(source->RecordCount(), 4);
    QCOMPARE(source->AbsolutePosition(), 0);
}

void TestCustomerSources::findNextGoesForwardWithoutWrap_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QList<int>>("found"); // positions in turn; then no match
    // Smith is in records 2 and 5 (positions 1 and 4).
    forEachKind([](Kind k, const char* n) {
        // Smith matches positions 1 and 4 whole and without case; Smithson at 3 does not, so from
        // 0 the finds are 1, then 4, then no match.
        QTest::addRow("%s: from the first", n) << k << "" << QList<int>{1, 4};
        // The current record is never a match: starting on Smith at 1 the first find is 4.
        QTest::addRow("%s: on a match finds the next", n) << k << "jump:1" << QList<int>{4};
        // From the last record there is nothing after it, so the first search already reports no
        // match.
        QTest::addRow("%s: from the last", n) << k << "last" << QList<int>{};
        QTest::addRow("%s: no wrap", n) << k << "jump:4" << QList<int>{};
        // From before the first record the search starts at position 0, giving the same finds as
        // from the first.
        QTest::addRow("%s: from BOF", n) << k << "prev" << QList<int>{1, 4};
        QTest::addRow("%s: from EOF", n) << k << "last next" << QList<int>{};
    });
}

void TestCustomerSources::findNextGoesForwardWithoutWrap()
{
    QFETCH(QString, start);
    QFETCH(QList<int>, found);
    // Single-value rows fill only the Name column; the rest is padded empty by recordOf.
    run(open({{"Brown"}, {"Smith"}, {"Jones"}, {"Smithson"}, {"smith"}, {"Jones"}}), start);
    for (const int position : found) {
        source->FindNext(CustomerRecord::Name, "Smith");
        QVERIFY(!source->NoMatch());
        QCOMPARE(source->AbsolutePosition(), position);
    }
    // One more search after the expected finds must report no match, which shows the search does
    // not wrap to the start.
    source->FindNext(CustomerRecord::Name, "Smith");
    QVERIFY(source->NoMatch());
}

void TestCustomerSources::findNextMatchesWholeValueWithoutCase_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("position"); // -1: no match
    forEachKind([](Kind k, const char* n) {
        // Name is column 0 and Town column 3, the fourth value of each row below; every search
        // starts from the first record, position 0.
        const int name = CustomerRecord::Name, town = CustomerRecord::Town;
        // The values test that the search compares literal text: quotes, percent, underscore,
        // dashes and backslashes must match only themselves.
        QTest::addRow("%s: quote", n) << k << name << "O'Brien" << 1;
        // A doubled quote is searched as two quote characters, so it matches nothing.
        QTest::addRow("%s: doubled quote is not a quote", n) << k << name << "O''Brien" << -1;
        // Percent is not a wildcard, so 100% matches nothing, while 50% Off matches its own row at
        // 2.
        QTest::addRow("%s: percent is no wildcard", n) << k << name << "100%" << -1;
        QTest::addRow("%s: percent itself", n) << k << name << "50% Off" << 2;
        // Underscore is literal: A_C finds position 4 and not ABC at 3.
        QTest::addRow("%s: underscore is no wildcard", n) << k << name << "A_C" << 4;
        QTest::addRow("%s: comment dashes", n) << k << name << "x' -- " << -1;
        QTest::addRow("%s: dashes and double quotes", n) << k << name << "\"Best\" -- Ltd" << 5;
        QTest::addRow("%s: backslash", n) << k << name << "back\\slash" << 11;
        QTest::addRow("%s: injection", n) << k << name << "' OR '1'='1" << -1;
        QTest::addRow("%s: acute", n) << k << name << "éCOLE" << 6;
        QTest::addRow("%s: caron", n) << k << name << "škoda" << 7;
        QTest::addRow("%s: y diaeresis and oe", n) << k << name << "ŸVES ŒUVRE" << 8;
        // žÞ matches Žþ at 10 ignoring case, but not ŽþÉ at 9, because the whole value must match.
        QTest::addRow("%s: z caron and thorn", n) << k << name << "žÞ" << 10;
        QTest::addRow("%s: other column, ASCII case", n) << k << town << "LEEDS" << 3;
        // Rows without a Town hold an empty one, so an empty value finds O'Brien at 1; start at 0
        // has Town x.
        QTest::addRow("%s: absent is empty", n) << k << town << "" << 1;
        QTest::addRow("%s: no prefix match", n) << k << town << "Lee" << -1;
        QTest::addRow("%s: trailing space counts", n) << k << town << "Leeds " << -1;
        QTest::addRow("%s: no such column", n)
            << k << int(CustomerRecord::ColumnCount) << "x" << -1;
        // With an out-of-range column, even a value that is a real Name does not match, so no
        // column is used in its place.
        QTest::addRow("%s: no such column, a name's value", n)
            << k << int(CustomerRecord::ColumnCount) << "start" << -1;
        // A negative column is treated like an out-of-range one: no match.
        QTest::addRow("%s: negative column", n) << k << -1 << "start" << -1;
    });
}

void TestCustomerSources::findNextMatchesWholeValueWithoutCase()
{
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(int, position);
    // Twelve records at positions 0 to 11; FindNext runs straight on the source open() returns.
    open({{"start", "", "", "x"},
          {"O'Brien"},
          {"50% Off", "", "", "y"},
          {"ABC", "", "", "Leeds"},
          {"A_C", "", "", "z"},
          {"\"Best\" -- Ltd", "", "", "z"},
          {"École", "", "", "z"},
          {"ŠKODA", "", "", "z"},
          {"ÿves œuvre", "", "", "z"},
          {"ŽþÉ", "", "", "z"},
          {"Žþ", "", "", "z"},
          {"BACK\\SLASH", "", "", "z"}})
        .FindNext(CustomerRecord::Column(column), value);
    // NoMatch must be set exactly when the row expects -1; the position is only checked for a
    // match.
    QCOMPARE(source->NoMatch(), position < 0);
    if (position >= 0)
        QCOMPARE(source->AbsolutePosition(), position);
    // A search writes nothing, so all twelve records remain.
    QCOMPARE(source->RecordCount(), 12);
}

void TestCustomerSources::searchListsAndWholeReadInRecordOrder()
{
    // Row 2 has no name and row 3 no post code; row 4 has all eight columns with an empty post
    // code, so each list skips the empty values.
    const Rows rows{{"Zed", "", "", "", "", "Z1"},
                    {"", "", "", "", "", "A1"},
                    {"Abe"},
                    {"Ménage 'à' 3 %_", "a\"b", "", "", "", "", "", "€ŠŒŽ"}};
    QStringList names, postCodes;
    // Both lists keep record order rather than sorting: Zed comes before Abe.
    QVERIFY(open(rows).readSearchLists(names, postCodes));
    // Three names from four rows, because the row with an empty name is left out.
    QCOMPARE(names, QStringList({"Zed", "Abe", "Ménage 'à' 3 %_"}));
    // Only rows 1 and 2 have post codes, giving Z1 and A1.
    QCOMPARE(postCodes, QStringList({"Z1", "A1"}));
    Rows whole;
    // Each row is copied and padded to ColumnCount so it compares equal to what readAll returns.
    for (QStringList row : rows) {
        while (row.size() < CustomerRecord::ColumnCount)
            row << QString();
        whole << row;
    }
    QCOMPARE(stored(), whole);
    // Read again as the table is opened, in the same pass.
    SearchList nameList, postCodeList;
    // Refresh given list pointers fills them while reopening; the lists must equal those from
    // readSearchLists and the source restarts on the first record, Zed.
    QVERIFY(source->Refresh(&nameList, &postCodeList));
    QCOMPARE(nameList.toStringList(), names);
    QCOMPARE(postCodeList.toStringList(), postCodes);
    QCOMPARE(source->RecordCount(), 4);
    QCOMPARE(source->current()[CustomerRecord::Name], QStringLiteral("Zed"));
}

void TestCustomerSources::anotherDesksAdditionsAppearAtRefresh()
{
    // The tested source sits on position 1 while the other source adds a fourth record.
    run(open(numbered(3)), "jump:1");
    auto other = another();
    other->AddNew();
    other->setNewField(CustomerRecord::Name, "From the other desk");
    // The other source stores at once, so the record is in the store before the tested source
    // looks.
    QVERIFY(other->storeNew());
    // Not before the screen is opened again; a search does not reach it either.
    QCOMPARE(source->RecordCount(), 3);
    source->FindNext(CustomerRecord::Name, "From the other desk");
    QVERIFY(source->NoMatch());
    // Refresh rereads the store, after which the count is 4 and the search finds the added record.
    QVERIFY(source->Refresh());
    QCOMPARE(source->RecordCount(), 4);
    source->FindNext(CustomerRecord::Name, "from the other DESK");
    QVERIFY(!source->NoMatch());
    // The added record went to the end, position 3 after the three existing ones; the search
    // ignored the change of case in its value.
    QCOMPARE(source->AbsolutePosition(), 3);
}

void TestCustomerSources::updateWritesWhileTheRowIsAsLoaded_data()
{
    using Result = CustomerRecordSource::UpdateResult;
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("meanwhile"); // what happens between loading and storing
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("second"); // the second record's name stored afterwards
    forEachKind([](Kind k, const char* n) {
        // Every row loads record 2 (position 1), lets meanwhile happen through another source,
        // then updates it from the loaded values; second is the name record 2 holds afterwards.
        QTest::addRow("%s: nothing", n) << k << "" << int(Result::Stored) << "O'Brien 100%_";
        QTest::addRow("%s: another record changed", n)
            << k << "change:0" << int(Result::Stored) << "O'Brien 100%_";
        // A change that is undone leaves the row as loaded again, so the update is stored.
        QTest::addRow("%s: changed and changed back", n)
            << k << "change:1 back:1" << int(Result::Stored) << "O'Brien 100%_";
        QTest::addRow("%s: changed elsewhere", n)
            << k << "change:1" << int(Result::ChangedMeanwhile) << "c2 Ltd";
        // A change of letter case alone counts as a change meanwhile.
        QTest::addRow("%s: changed elsewhere in letter case only", n)
            << k << "case:1" << int(Result::ChangedMeanwhile) << "C2";
        QTest::addRow("%s: deleted elsewhere", n)
            << k << "delete:1" << int(Result::DeletedMeanwhile) << "c3";
        // refuse installs a trigger that aborts every update, so the store itself refuses the
        // write.
        QTest::addRow("%s: refused by the store", n)
            << k << "refuse" << int(Result::Failed) << "c2";
        // prev leaves no current record, and the update fails without writing.
        QTest::addRow("%s: no record shown", n) << k << "prev" << int(Result::Failed) << "c2";
        // While a new record is being entered, updating a stored one fails.
        QTest::addRow("%s: a new record being entered", n)
            << k << "add" << int(Result::Failed) << "c2";
    });
}

void TestCustomerSources::updateWritesWhileTheRowIsAsLoaded()
{
    using Result = CustomerRecordSource::UpdateResult;
    QFETCH(QString, meanwhile);
    QFETCH(int, result);
    QFETCH(QString, second);
    run(open(numbered(3)), "jump:1");
    const CustomerRecord loaded = source->current();
    auto other = another();
    // Writes a new name into the record at position through the other source; each such write must
    // itself be stored.
    const auto theirs = [&](int position, const QString& name) {
        other->setAbsolutePosition(position);
        CustomerRecord r = other->current();
        r[CustomerRecord::Name] = name;
        // Both arguments come from current(), so the other source's write is checked against the
        // row as it loaded it.
        QCOMPARE(other->Update(other->current(), r), Result::Stored);
    };
    // Steps are separated by spaces; "change:1 back:1" is two steps on position 1.
    for (const QString& step : meanwhile.split(u' ', Qt::SkipEmptyParts)) {
        // The number after the colon; a step without one, such as prev, gives 0.
        const int position = step.section(u':', 1).toInt();
        // Position 0 is renamed c1 Ltd and any other position c2 Ltd; the data only uses 0 and 1.
        if (step.startsWith("change"))
            theirs(position, position ? "c2 Ltd" : "c1 Ltd");
        else if (step.startsWith("back"))
            theirs(position, "c2");
        else if (step.startsWith("case"))
            theirs(position, "C2");
        else if (step.startsWith("delete")) {
            other->setAbsolutePosition(position);
            QVERIFY(other->Delete());
        } else if (step == "prev") {
            // MovePrevious from the first record leaves the tested source with no current record.
            source->MoveFirst();
            source->MovePrevious();
        } else if (step == "add")
            source->AddNew();
        else if (kind == Kind::Sqlite) {
            // A connection of its own on the SQLite file, named so it cannot clash with the
            // sources' connections.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "refusal");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // Table1 is the table the trigger is installed on, and it aborts every update with the
            // text checked below.
            QVERIFY(QSqlQuery(db).exec("CREATE TRIGGER refuse BEFORE UPDATE ON Table1 BEGIN "
                                       "SELECT RAISE(ABORT, 'no changes today'); END"));
            // The handle is closed and cleared before removeDatabase, since Qt warns about a
            // connection still in use, and failOnWarning would fail the case.
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("refusal");
        } else {
            // The same refusal on PostgreSQL: a plpgsql function raising the text and a row
            // trigger on customers calling it, run through psql on this case's database.
            QVERIFY(PostgresCluster::instance().psql(
                settings.database, "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$$BEGIN RAISE EXCEPTION 'no changes today'; END$$; "
                                   "CREATE TRIGGER refuse BEFORE UPDATE ON customers FOR EACH ROW "
                                   "EXECUTE FUNCTION refuse()"));
        }
    }
    // The other source is dropped before the update, so only the tested source holds the store.
    other.reset();
    // The position before the update, which every result must leave unchanged.
    const int position = source->AbsolutePosition();
    // The new values carry quotes, percent and underscore so that they are written as literal
    // text.
    const QStringList changed{"O'Brien 100%_", "1 \"Quay\"", "", "Milton", "", "", "Jo", "0100"};
    // The update is given the values loaded before meanwhile, which is what it compares the stored
    // row against.
    QCOMPARE(int(source->Update(loaded, recordOf(changed))), result);
    QCOMPARE(source->AbsolutePosition(), position);
    // Every result other than Stored must come with an error text.
    if (result != int(Result::Stored))
        QVERIFY(!source->errorString().isEmpty());
    // The refusal's text from the trigger must reach errorString.
    if (meanwhile == "refuse")
        QVERIFY2(source->errorString().contains("no changes today"),
                 qPrintable(source->errorString()));

    // Only that row, and only when it was as loaded; the record shows what is stored.
    Rows rows = stored();
    // Only the delete rows remove a record; the others keep all three.
    QCOMPARE(rows.size(), meanwhile.startsWith("delete") ? 2 : 3);
    QCOMPARE(rows[1][CustomerRecord::Name], second);
    QCOMPARE(rows.last()[CustomerRecord::Name], QStringLiteral("c3"));
    // Record 1 changes only through change:0, never through the tested update.
    QCOMPARE(rows[0][CustomerRecord::Name],
             meanwhile.contains("change:0") ? QStringLiteral("c1 Ltd") : QStringLiteral("c1"));
    // A stored update writes every column, and the source then shows the new values.
    if (result == int(Result::Stored)) {
        QCOMPARE(rows[1], changed);
        QCOMPARE(rowOf(source->current()), changed);
    } else if (result == int(Result::ChangedMeanwhile)) {
        // After a change meanwhile the source shows the stored row, the other desk's name, and not
        // the values it tried to write.
        QCOMPARE(source->current()[CustomerRecord::Name], second);
    }
}

QTEST_MAIN(TestCustomerSources)
#include "test_customer_sources.moc"
