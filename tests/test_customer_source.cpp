#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/customers/customer_source.h"
#include "customer_moves.h"
#include "file_size_limit.h"
#include "file_tools.h"

namespace
{

using Rows = QList<QStringList>;

// A second, plain SQLite connection to the same file: sets up tables and reads back what the
// source wrote, as another program would.
class Sqlite
{
public:
    explicit Sqlite(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db); }
    ~Sqlite() { sqlite3_close(db); }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == 0; }

    // Runs sql with values bound as text (a null string binds NULL); returns the result rows.
    Rows query(const char* sql, const QStringList& values = {})
    {
        Rows rows;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            return {{QStringLiteral("error: %1").arg(sqlite3_errmsg(db))}};
        for (int i = 0; i < values.size(); ++i) {
            const QByteArray v = values[i].toUtf8();
            if (values[i].isNull())
                sqlite3_bind_null(s, i + 1);
            else
                sqlite3_bind_text(s, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
            rows << row;
        }
        sqlite3_finalize(s);
        return rows;
    }

private:
    sqlite3* db = nullptr;
};

const char* const CreateTable = "CREATE TABLE Table1 (Name TEXT, Address1 TEXT, Address2 TEXT, "
                                "Town TEXT, County TEXT, PostCode TEXT, Country TEXT, Notes TEXT)";
const char* const Insert = "INSERT INTO Table1 VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
const char* const SelectAll = "SELECT Name, Address1, Address2, Town, County, PostCode, "
                              "Country, Notes FROM Table1 ORDER BY rowid";

// Table1 with one record per row; missing values are left absent (NULL).
void makeTable(const QString& path, const Rows& rows)
{
    Sqlite db(path);
    QVERIFY(db.exec("BEGIN"));
    QVERIFY(db.exec(CreateTable));
    for (QStringList row : rows) {
        while (row.size() < CustomerRecord::ColumnCount)
            row << QString();
        QVERIFY(db.query(Insert, row).isEmpty());
    }
    QVERIFY(db.exec("COMMIT"));
}

// Records named "c1" to "cN", post codes "P1" to "PN".
Rows numbered(int n)
{
    Rows rows;
    for (int i = 1; i <= n; ++i)
        rows << QStringList{QStringLiteral("c%1").arg(i), "", "", "", "",
                            QStringLiteral("P%1").arg(i)};
    return rows;
}

// The journal SQLite leaves when a program stops halfway through a large write; whoever opens
// the file beside it next plays it back into that file.
QByteArray hotJournal()
{
    QTemporaryDir other;
    const QString db = other.filePath("x.db");
    Sqlite s(db);
    s.exec("PRAGMA cache_size = 1; CREATE TABLE t(x); INSERT INTO t VALUES (zeroblob(200000))");
    s.exec("BEGIN; UPDATE t SET x = randomblob(200000)"); // spills, so the journal is complete
    const QByteArray journal = readFile(db + "-journal");
    s.exec("ROLLBACK");
    return journal;
}

// The bytes of a database made by another program with the given statements.
QByteArray databaseMadeWith(const char* sql)
{
    QTemporaryDir other;
    const QString db = other.filePath("made.db");
    if (!Sqlite(db).exec(sql))
        qFatal("cannot make the test database");
    return readFile(db);
}

// The first part of a database of 300 customers, as a copy cut short leaves it.
QByteArray truncatedDatabase()
{
    const QByteArray whole = databaseMadeWith(
        "CREATE TABLE Table1 (Name TEXT, Address1 TEXT, Address2 TEXT, Town TEXT, County TEXT, "
        "PostCode TEXT, Country TEXT, Notes TEXT);"
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 300) "
        "INSERT INTO Table1 (Name, Address1) SELECT 'c' || x, hex(randomblob(40)) FROM n");
    return whole.left(whole.size() / 3);
}

// A file the user may read but not write. Root writes whatever the mode says, so as root the
// file and its folder go to "nobody" and this thread's file access is checked as nobody's
// (setfsuid drops root's override of permissions for the calling thread, where SQLite runs).
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString& path)
        : file(QFile::encodeName(path)), folder(QFile::encodeName(QFileInfo(path).path()))
    {
        if (root && (chown(folder, Nobody, Nobody) != 0 || chown(file, Nobody, Nobody) != 0))
            qFatal("cannot hand the test file to another user");
        chmod(file, 0444);
        if (root)
            setfsuid(Nobody);
    }
    ~ReadOnlyFile()
    {
        if (root) {
            setfsuid(0);
            (void)!chown(file, 0, 0);
            (void)!chown(folder, 0, 0);
        }
        chmod(file, 0644);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    const bool root = geteuid() == 0;
    QByteArray file, folder;
};

} // namespace

class TestCustomerSource : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<CustomerSource> source;

    // A source on path, refreshed.
    CustomerSource& open()
    {
        source = std::make_unique<CustomerSource>();
        source->setDatabaseName(path);
        source->Refresh();
        return *source;
    }

private slots:
    void init();
    void cleanup();
    void missingFileIsCreatedAndGetsRecords();
    void databaseLackingTableOrColumnsIsCompleted();
    void unusableFileHasNoRecordAndStaysUntouched_data();
    void unusableFileHasNoRecordAndStaysUntouched();
    void lockedWhileOpeningIsToldAndTriedAgain();
    void refusedRecordIsKept_data();
    void refusedRecordIsKept();
    void emptyTableMovesHarmlessly();
    void searchListsInRecordOrder();
    void searchListSortsAsASortedListBox_data();
    void searchListSortsAsASortedListBox();
    void lockedDatabaseLosesNothing();
};

void TestCustomerSource::init()
{
    // Any Qt Sql complaint (a connection still in use, a duplicate name) is a fault.
    QTest::failOnWarning(QRegularExpression(".*"));
    QVERIFY(dir.isValid());
    path = dir.filePath(QStringLiteral("%1.mdb").arg(QTest::currentDataTag()).replace(u' ', u'_'));
    QFile::remove(path);
}

void TestCustomerSource::cleanup()
{
    source.reset();
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestCustomerSource::missingFileIsCreatedAndGetsRecords()
{
    QVERIFY(open().Refresh());
    QVERIFY(QFile::exists(path));
    QCOMPARE(source->RecordCount(), 0);
    source->AddNew();
    source->setNewField(CustomerRecord::Name, "First");
    source->setNewField(CustomerRecord::Notes, "0123");
    QVERIFY(source->storeNew());
    // Each value lands in its own column, as another program reads the file.
    const QStringList typed{"New", "1 Road", "", "Town", "", "AB1 2CD", "Att", "0123"};
    source->AddNew();
    for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
        source->setNewField(CustomerRecord::Column(c), typed[c]);
    QVERIFY(source->storeNew());
    QCOMPARE(Sqlite(path).query(SelectAll),
             Rows({{"First", "", "", "", "", "", "", "0123"}, typed}));
}

void TestCustomerSource::databaseLackingTableOrColumnsIsCompleted()
{
    {
        Sqlite db(path);
        QVERIFY(db.exec("CREATE TABLE Other (x); INSERT INTO Other VALUES (7)"));
    }
    QVERIFY(open().Refresh());
    QCOMPARE(source->RecordCount(), 0);
    QCOMPARE(Sqlite(path).query("SELECT x FROM Other"), Rows({{"7"}}));

    // A Table1 of some other make: its rows and extra columns stay, missing columns are added.
    source.reset();
    QFile::remove(path);
    {
        Sqlite db(path);
        QVERIFY(db.exec("CREATE TABLE Table1 (ID INTEGER PRIMARY KEY, Name TEXT, Extra TEXT);"
                        "INSERT INTO Table1 (Name, Extra) VALUES ('Kept', 'e')"));
    }
    QVERIFY(open().Refresh());
    QCOMPARE(source->RecordCount(), 1);
    QCOMPARE(source->Fields("Name"), QStringLiteral("Kept"));
    QCOMPARE(source->Fields("Notes"), QString());
    QCOMPARE(Sqlite(path).query("SELECT Extra, Notes FROM Table1"), Rows({{"e", ""}}));
}

void TestCustomerSource::unusableFileHasNoRecordAndStaysUntouched_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("reason");
    const QByteArray access = QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(8192, 'x');
    const QString notOurs = QStringLiteral("the file is not a customer database");
    const QString notATable = QStringLiteral("its Table1 is not an ordinary table");
    QByteArray random(8192, '\0');
    QRandomGenerator(19).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    QTest::newRow("text") << QByteArray("Name,Town\r\nAcme,Leeds\r\n") << QByteArray() << false
                          << notOurs;
    QTest::newRow("access file") << access << QByteArray() << false << notOurs;
    QTest::newRow("short sqlite header")
        << QByteArray("SQLite format") << QByteArray() << false << notOurs;
    QTest::newRow("beside a journal") << access << hotJournal() << false << notOurs;
    QTest::newRow("random bytes") << random << QByteArray() << false << notOurs;
    QTest::newRow("truncated") << truncatedDatabase() << QByteArray() << false
                               << "the file is damaged";
    QTest::newRow("Table1 a view")
        << databaseMadeWith("CREATE TABLE t (Name, Address1, Address2, Town, County, PostCode, "
                            "Country, Notes); INSERT INTO t (Name) VALUES ('a');"
                            "CREATE VIEW Table1 AS SELECT * FROM t")
        << QByteArray() << false << notATable;
    QTest::newRow("Table1 without rowid")
        << databaseMadeWith("CREATE TABLE Table1 (Name PRIMARY KEY, Address1, Address2, Town, "
                            "County, PostCode, Country, Notes) WITHOUT ROWID;"
                            "INSERT INTO Table1 (Name) VALUES ('a')")
        << QByteArray() << false << notATable;
    QTest::newRow("folder") << QByteArray() << QByteArray() << true << "it is a folder, not a file";
}

void TestCustomerSource::unusableFileHasNoRecordAndStaysUntouched()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, journal);
    QFETCH(bool, folder);
    QFETCH(QString, reason);
    for (const auto& [name, content] :
         {std::pair(path, bytes), std::pair(path + "-journal", journal)}) {
        QFile f(name);
        if (!content.isEmpty())
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    }
    if (folder)
        QVERIFY(QDir().mkpath(path));
    QVERIFY(!open().Refresh());
    QCOMPARE(source->errorString(), reason);
    QVERIFY(!source->isOpen());
    SearchList nameList, postCodeList;
    QVERIFY(!source->Refresh(&nameList, &postCodeList));
    QVERIFY(nameList.isEmpty() && postCodeList.isEmpty());
    run(*source, "first last next prev jump:0 find:Acme");
    source->setBookmark(1);
    QStringList names, postCodes;
    QVERIFY(!source->readSearchLists(names, postCodes));
    QVERIFY(names.isEmpty() && postCodes.isEmpty());
    bool whole = true;
    QVERIFY(source->readAll(&whole).isEmpty());
    QVERIFY(!whole);
    QCOMPARE(source->RecordCount(), 0);
    QCOMPARE(source->AbsolutePosition(), -1);
    QCOMPARE(source->current().values, CustomerRecord().values);
    QVERIFY(source->NoMatch());
    QVERIFY(!source->Delete());

    // A customer typed meanwhile is kept, not thrown away; the file is tried again, not touched.
    source->AddNew();
    source->setNewField(CustomerRecord::Name, "Typed");
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(!source->storeNew());
        QCOMPARE(source->errorString(), QStringLiteral("the customer list %1 cannot be opened (%2)")
                                            .arg(QFileInfo(path).fileName(), reason));
        run(*source, "last");
        QVERIFY(source->isAdding());
        QCOMPARE(source->Fields("Name"), QStringLiteral("Typed"));
    }
    QVERIFY(source->Delete()); // drops it
    QVERIFY(!source->isAdding());
    source.reset();
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(QFileInfo(path).isDir(), folder);
    QCOMPARE(QFile::exists(path + "-journal"), !journal.isEmpty());
}

void TestCustomerSource::lockedWhileOpeningIsToldAndTriedAgain()
{
    makeTable(path, numbered(2));
    const QByteArray before = readFile(path);
    {
        // Another program holds the file past the wait for it.
        Sqlite other(path);
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        QVERIFY(!open().Refresh());
        QCOMPARE(source->errorString(), QStringLiteral("another program is using the file"));
        source->AddNew();
        source->setNewField(CustomerRecord::Name, "Waiting");
        QVERIFY(!source->storeNew());
        QCOMPARE(source->errorString(),
                 QStringLiteral("the customer list %1 cannot be opened (another program is using "
                                "the file)")
                     .arg(QFileInfo(path).fileName()));
        QVERIFY(source->isAdding());
        QVERIFY(other.exec("COMMIT"));
    }
    QCOMPARE(readFile(path), before);
    // The other program is done: the next try opens the list and stores the customer last.
    QVERIFY(source->storeNew());
    QVERIFY(source->isOpen());
    QCOMPARE(source->RecordCount(), 3);
    source->MoveLast();
    QCOMPARE(source->Fields("Name"), QStringLiteral("Waiting"));
    QCOMPARE(Sqlite(path).query("SELECT group_concat(Name) FROM Table1"),
             Rows({{"c1,c2,Waiting"}}));
}

void TestCustomerSource::refusedRecordIsKept_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QString>("obstacle"); // what stands in the way while the store is tried
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("storedOnRetry"); // once the obstacle is gone and the name changed
    const QByteArray rows = "; INSERT INTO Table1 (Name) VALUES ('c1'), ('c2'), ('c3')";
    QTest::newRow("check constraint")
        << "CREATE TABLE Table1 (Name TEXT CHECK (Name IS NOT 'Refused'), Address1, Address2, "
           "Town, County, PostCode, Country, Notes)" +
               rows
        << ""
        << "the database refused it (CHECK constraint failed: Name IS NOT 'Refused')" << true;
    QTest::newRow("trigger") << CreateTable + rows +
                                    "; CREATE TRIGGER refuse BEFORE INSERT ON Table1 WHEN "
                                    "NEW.Name = 'Refused' BEGIN SELECT RAISE(ABORT, 'no such "
                                    "names here'); END"
                             << ""
                             << "the database refused it (no such names here)" << true;
    QTest::newRow("full disk") << CreateTable + rows << "full"
                               << "the file could not be read or written (disk I/O error)" << true;
    // The file stays read-only to the connection that opened it so.
    QTest::newRow("read-only file") << CreateTable + rows << "read-only"
                                    << "the file is read-only" << false;
}

void TestCustomerSource::refusedRecordIsKept()
{
    QFETCH(QByteArray, setup);
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    QFETCH(bool, storedOnRetry);
    QVERIFY(Sqlite(path).exec(setup.constData()));
    const Rows before = Sqlite(path).query(SelectAll);
    {
        std::optional<ReadOnlyFile> readOnly;
        if (obstacle == "read-only")
            readOnly.emplace(path);
        run(open(), "jump:1");
        QCOMPARE(source->RecordCount(), 3);
        source->AddNew();
        source->setNewField(CustomerRecord::Name, "Refused");
        source->setNewField(CustomerRecord::Town, "Leeds");
        std::optional<FileSizeLimit> full;
        if (obstacle == "full")
            full.emplace(QFileInfo(path).size() / 4);
        QVERIFY(!source->storeNew());
        QCOMPARE(source->errorString(), reason);
        // Nothing moves while it is kept: the record stays the one being entered.
        run(*source, "last first jump:2 find:c3");
        QVERIFY(source->isAdding());
        QCOMPARE(source->Fields("Name"), QStringLiteral("Refused"));
        QCOMPARE(source->Fields("Town"), QStringLiteral("Leeds"));
        QCOMPARE(source->AbsolutePosition(), 1);
        QCOMPARE(source->RecordCount(), 3);
        QVERIFY(!source->appendAll({CustomerRecord()}));
    }
    QCOMPARE(Sqlite(path).query(SelectAll), before);

    source->setNewField(CustomerRecord::Name, "Accepted");
    QCOMPARE(source->storeNew(), storedOnRetry);
    QCOMPARE(source->isAdding(), !storedOnRetry);
    QCOMPARE(Sqlite(path).query("SELECT group_concat(Name) FROM Table1"),
             Rows({{storedOnRetry ? "c1,c2,c3,Accepted" : "c1,c2,c3"}}));
    QCOMPARE(source->RecordCount(), storedOnRetry ? 4 : 3);
}

void TestCustomerSource::emptyTableMovesHarmlessly()
{
    makeTable(path, {});
    QVERIFY(open().Refresh());
    for (const char* step : {"", "first", "last", "next", "prev", "jump:0", "find:x"}) {
        run(*source, step);
        QCOMPARE(source->RecordCount(), 0);
        QCOMPARE(source->AbsolutePosition(), -1);
        QVERIFY(source->Eof());
    }
    QVERIFY(source->NoMatch());
    QVERIFY(!source->Delete());
    QCOMPARE(source->Bookmark(), -1);
}

// Another program may leave an empty name as empty text rather than absent: not listed either.
void TestCustomerSource::searchListsInRecordOrder()
{
    makeTable(path, {{"Zed", "", "", "", "", "Z1"}, {"", "", "", "", "", "A1"}, {"Abe"}});
    QStringList names, postCodes;
    open().readSearchLists(names, postCodes);
    QCOMPARE(names, QStringList({"Zed", "Abe"}));
    QCOMPARE(postCodes, QStringList({"Z1", "A1"}));
    // Read again as the table is opened, in the same pass.
    SearchList nameList, postCodeList;
    QVERIFY(source->Refresh(&nameList, &postCodeList));
    QCOMPARE(nameList.toStringList(), names);
    QCOMPARE(postCodeList.toStringList(), postCodes);
    QCOMPARE(source->RecordCount(), 3);
    QCOMPARE(source->Fields("Name"), QStringLiteral("Zed"));
}

// Letter case aside, entries differing in case alone in the order they came; read as text or
// as the UTF-8 SQLite hands over, alike.
void TestCustomerSource::searchListSortsAsASortedListBox_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("case aside, ties in their order")
        << QStringList{"b", "Alpha", "a", "alpha", "ALPHA", "B"}
        << QStringList{"a", "Alpha", "alpha", "ALPHA", "b", "B"};
    QTest::newRow("shorter first")
        << QStringList{"abcd", "ab", "abc", "a"} << QStringList{"a", "ab", "abc", "abcd"};
    QTest::newRow("same beginning")
        << QStringList{"Johnson Motors", "johnson logistics", "Johnson M", "JOHNSON MOTORS",
                       "Johnson Motor"}
        << QStringList{"johnson logistics", "Johnson M", "Johnson Motor", "Johnson Motors",
                       "JOHNSON MOTORS"};
    QTest::newRow("same first sixteen letters")
        << QStringList{"Northern Parcels Ltd South", "northern parcels ltd north",
                       "NORTHERN PARCELS LTD", "Northern Parcels Ltd North"}
        << QStringList{"NORTHERN PARCELS LTD", "northern parcels ltd north",
                       "Northern Parcels Ltd North", "Northern Parcels Ltd South"};
    const QString nul = QStringView(u"ab\0", 3).toString(); // its head ties with "ab"
    QTest::newRow("a zero in the text")
        << QStringList{nul, "ab", "ab c"} << QStringList{"ab", nul, "ab c"};
    QTest::newRow("beyond ASCII") << QStringList{"Émile",  "emile", "Zoë",   "éclair",
                                                 "Eclair", "ÉMILE", "Œuvre", "œuf"}
                                  << QStringList{"Eclair", "emile", "Zoë", "éclair",
                                                 "Émile",  "ÉMILE", "œuf", "Œuvre"};
    QStringList many;
    QStringList manySorted;
    for (int i = 0; i < 3000; ++i) {
        many << QStringLiteral("N%1").arg(2999 - i, 4, 10, QLatin1Char('0'));
        manySorted.prepend(many.last());
    }
    QTest::newRow("many, one of each") << many << manySorted;
    // Texts that repeat are sorted as groups of equal text.
    QStringList repeating;
    QStringList repeatingSorted;
    for (int i = 0; i < 1000; ++i) {
        repeating << "Leeds Depot"
                  << "Acme"
                  << "ab" << QStringView(u"ab\0", 3).toString() << "ACME";
    }
    for (int i = 0; i < 1000; ++i)
        repeatingSorted << "ab";
    for (int i = 0; i < 1000; ++i)
        repeatingSorted << QStringView(u"ab\0", 3).toString();
    for (int i = 0; i < 1000; ++i)
        repeatingSorted << "Acme"
                        << "ACME";
    for (int i = 0; i < 1000; ++i)
        repeatingSorted << "Leeds Depot";
    QTest::newRow("many, repeating") << repeating << repeatingSorted;
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestCustomerSource::searchListSortsAsASortedListBox()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, sorted);
    SearchList text;
    SearchList utf8;
    for (const QString& entry : std::as_const(entries)) {
        text.append(entry);
        utf8.appendUtf8(entry.toUtf8());
    }
    QCOMPARE(text.toStringList(), entries);
    QCOMPARE(utf8.toStringList(), entries);
    text.sort();
    utf8.sort();
    QCOMPARE(text.toStringList(), sorted);
    QCOMPARE(utf8.toStringList(), sorted);
}

void TestCustomerSource::lockedDatabaseLosesNothing()
{
    makeTable(path, numbered(3));
    run(open(), "jump:1");
    QStringList names, postCodes;
    source->readSearchLists(names, postCodes);
    QCOMPARE(source->Fields("Name"), QStringLiteral("c2"));
    // Open and read, the source holds no lock: another program writes without waiting.
    QVERIFY(Sqlite(path).exec("INSERT INTO Table1 (Name) VALUES ('x'); DELETE FROM Table1 "
                              "WHERE Name = 'x'"));
    {
        // Another program is writing: it holds the write lock throughout.
        Sqlite other(path);
        QVERIFY(other.exec("BEGIN IMMEDIATE; INSERT INTO Table1 (Name) VALUES ('Other')"));
        QVERIFY(!source->Delete());
        QCOMPARE(source->AbsolutePosition(), 1);
        source->AddNew();
        source->setNewField(CustomerRecord::Name, "Mine");
        QVERIFY(!source->storeNew());
        QCOMPARE(source->errorString(), QStringLiteral("another program is using the file"));
        QCOMPARE(source->RecordCount(), 3);
        QVERIFY(other.exec("ROLLBACK"));
    }
    QCOMPARE(Sqlite(path).query("SELECT group_concat(Name) FROM Table1"), Rows({{"c1,c2,c3"}}));
    // The customer typed while the other program wrote is still there to be stored.
    QVERIFY(source->isAdding());
    QCOMPARE(source->Fields("Name"), QStringLiteral("Mine"));
    QVERIFY(source->storeNew());
    QCOMPARE(source->Fields("Name"), QStringLiteral("c2"));
    QCOMPARE(Sqlite(path).query("SELECT group_concat(Name) FROM Table1"),
             Rows({{"c1,c2,c3,Mine"}}));
    QVERIFY(source->Delete());
    QCOMPARE(source->RecordCount(), 3);
}

QTEST_MAIN(TestCustomerSource)
#include "test_customer_source.moc"
