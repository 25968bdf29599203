/*
 * Tests the Access import, which covers recognising an Access file by its header, reading Table1,
 * and replacing the file with a customer database while keeping the original beside it under a new
 * name. Each test works in its own temporary folder. Besides the result, each checks the exact
 * bytes of the files and the sorted list of files left behind, so a failed or unreadable import
 * must leave the folder just as it was. The last test compares a real Access file with a
 * tab-separated list of expected rows.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/customers/access_import.h"
#include "customer_rows.h"
#include "file_size_limit.h"
#include "file_tools.h"

namespace
{

using Rows = QList<QStringList>;

// Four zero bytes, then the magic text without its terminator; "Standard Jet DB" gives 19 bytes.
QByteArray header(const char* magic)
{
    QByteArray bytes(4, '\0');
    bytes.append(magic);
    return bytes;
}

// Begins as an Access file does, then holds nothing a reader can use.
QByteArray fakeJet(int size = 8192)
{
    QByteArray bytes = header("Standard Jet DB");
    // size must be at least 19 so the filler length is not negative.
    bytes.append(QByteArray(size - bytes.size(), '\x5a'));
    return bytes;
}

// The file's mode: QFile's permissions add what the current user may do (root may write).
QFile::Permissions mode(const QString& path)
{
    // Keeps only the bits stored in the file, so the comparisons do not depend on who runs the
    // tests.
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

QStringList files(const QTemporaryDir& dir)
{
    // Hidden files are listed too, so a temporary file left behind by the import would make the
    // comparisons fail.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestAccessImport : public QObject
{
    Q_OBJECT

private slots:
    void recognisesAccessFiles_data();
    void recognisesAccessFiles();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void replacesKeepingTheOriginal_data();
    void replacesKeepingTheOriginal();
    void neverOverwritesAnEarlierCopy();
    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();
    void readsTheAccessFixture();
};

// The magic must stand at offset 4 and match case exactly; a 19-byte header with nothing after it
// is still accepted.
void TestAccessImport::recognisesAccessFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("access");
    QTest::newRow("Jet") << fakeJet() << true;
    QTest::newRow("ACE") << header("Standard ACE DB") + QByteArray(2048, '\0') << true;
    QTest::newRow("header alone") << header("Standard Jet DB") << true;
    QTest::newRow("cut short") << header("Standard Jet D") << false;
    QTest::newRow("magic at the start") << QByteArray("Standard Jet DB\0\0\0\0", 19) << false;
    QTest::newRow("SQLite") << QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\0') << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("lower case") << header("standard jet db") << false;
}

void TestAccessImport::recognisesAccessFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, access);
    QTemporaryDir dir;
    writeFile(dir.filePath("db1.mdb"), bytes);
    QCOMPARE(access_import::isAccessFile(dir.filePath("db1.mdb")), access);
    // A missing file yields false rather than an error.
    QVERIFY(!access_import::isAccessFile(dir.filePath("missing.mdb")));
}

void TestAccessImport::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Jet header, then filler") << fakeJet();
    QTest::newRow("ACE header, then zeros") << header("Standard ACE DB") + QByteArray(8192, '\0');
    QTest::newRow("header alone") << header("Standard Jet DB");
    QByteArray noise = fakeJet(16384);
    // Starts at 19, just past the header, so the header stays intact and only what follows is
    // varied.
    for (int i = 19; i < noise.size(); ++i)
        noise[i] = char((i * 7919) >> 3);
    QTest::newRow("Jet header, then noise") << noise;
}

void TestAccessImport::unreadableFileChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("db1.mdb");
    writeFile(path, bytes);

    QString error;
    QVERIFY(!access_import::readTable1(path, error));
    QVERIFY(!error.isEmpty());

    const access_import::Result result = access_import::importCustomers(path);
    QVERIFY(!result.imported);
    QVERIFY(!result.error.isEmpty());
    // Failure must leave the file byte for byte as it was, and no copy or temporary file beside
    // it.
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(files(dir), QStringList{"db1.mdb"});
}

void TestAccessImport::replacesKeepingTheOriginal_data()
{
    QTest::addColumn<QFile::Permissions>("permissions");
    using P = QFile::Permission;
    const QFile::Permissions readable = P::ReadOwner | P::ReadGroup | P::ReadOther;
    QTest::newRow("shared with the group") << (readable | P::WriteOwner | P::WriteGroup);
    // As copied from a CD or a read-only share.
    QTest::newRow("read-only") << readable;
    QTest::newRow("read-only, executable") << (readable | P::ExeOwner | P::ExeGroup | P::ExeOther);
}

void TestAccessImport::replacesKeepingTheOriginal()
{
    QFETCH(QFile::Permissions, permissions);
    QTemporaryDir dir;
    const QString path = dir.filePath("db1.mdb");
    const QByteArray original = fakeJet();
    writeFile(path, original);
    QVERIFY(QFile::setPermissions(path, permissions));
    // Making and removing a file shows the mode a new file gets here; db1.mdb is expected to end
    // up with it.
    QFile made(dir.filePath("made"));
    QVERIFY(made.open(QIODevice::WriteOnly));
    const QFile::Permissions asMade = mode(made.fileName());
    QVERIFY(made.remove());
    const Rows rows = {
        {"Zoë Ltd", "1 Rue de l'Église", "", "Łódź", "", "90-001", "Kraków office", "☎ 42"},
        {"東京商事", "", "", "", "", "", "", ""},
        {"", "", "", "", "", "", "", ""}, // kept: the rows stay as numbered in Access
        {"Last", "a", "b", "c", "d", "e", "f", "g"},
    };

    const access_import::Result result = access_import::replaceWith(path, customerRecords(rows));
    QVERIFY2(result.imported, qPrintable(result.error));
    // The all-empty row counts, so the four rows give 4.
    QCOMPARE(result.count, 4);
    QCOMPARE(result.keptAs, dir.filePath("db1-access.mdb"));
    QCOMPARE(readFile(result.keptAs), original);
    QCOMPARE(storedCustomers(path), rows);
    QCOMPARE(files(dir), (QStringList{"db1-access.mdb", "db1.mdb"}));
    // The replaced file no longer carries the Access magic at offset 4.
    QVERIFY(!access_import::isAccessFile(path));
    // The copy keeps the original's access; db1.mdb is the user's, as any new file, so that the
    // customer screen can write to it.
    QCOMPARE(mode(result.keptAs), permissions);
    QCOMPARE(mode(path), asMade);
    // Whatever the umask, the owner must still be able to read and write the new database.
    QVERIFY(mode(path).testFlags(QFile::ReadOwner | QFile::WriteOwner));
}

void TestAccessImport::neverOverwritesAnEarlierCopy()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("db1.mdb");
    writeFile(path, fakeJet());
    writeFile(dir.filePath("db1-access.mdb"), "first");
    writeFile(dir.filePath("db1-access-2.mdb"), "second");

    const access_import::Result result =
        access_import::replaceWith(path, customerRecords({{"Only"}}));
    QVERIFY2(result.imported, qPrintable(result.error));
    // db1-access.mdb and db1-access-2.mdb are taken, so the next free name, db1-access-3.mdb, is
    // used.
    QCOMPARE(result.keptAs, dir.filePath("db1-access-3.mdb"));
    QCOMPARE(readFile(result.keptAs), fakeJet());
    QCOMPARE(readFile(dir.filePath("db1-access.mdb")), QByteArray("first"));
    QCOMPARE(readFile(dir.filePath("db1-access-2.mdb")), QByteArray("second"));
    // A row given with one field is stored with all eight, the rest empty.
    QCOMPARE(storedCustomers(path), (Rows{{"Only", "", "", "", "", "", "", ""}}));
}

void TestAccessImport::failedWriteChangesNothing_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("new database cannot be written") << 100;
    // The new database fits, the copy of the larger Access file does not.
    QTest::newRow("original cannot be kept") << 64 * 1024;
}

void TestAccessImport::failedWriteChangesNothing()
{
    QFETCH(int, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath("db1.mdb");
    const QByteArray original = fakeJet(256 * 1024);
    writeFile(path, original);

    access_import::Result result;
    {
        // The limit holds only inside this block, so the reads and listings below are not affected
        // by it.
        FileSizeLimit full(limit);
        result = access_import::replaceWith(path, customerRecords({{"One"}, {"Two"}}));
    }
    QVERIFY(!result.imported);
    QVERIFY(!result.error.isEmpty());
    // Whichever write fails, the original stays and no new file or kept copy remains.
    QCOMPARE(readFile(path), original);
    QCOMPARE(files(dir), QStringList{"db1.mdb"});
}

// A real Access 2000 file (see the note beside it): Table1 with an extra column and a second
// table, both ignored; Windows-1252 letters, NULLs, an all-NULL row and a memo on a page of its
// own. The rows it must give are listed beside it, tab-separated, NULL as empty.
void TestAccessImport::readsTheAccessFixture()
{
    const QString fixture = QStringLiteral(TAVROLET_FIXTURES "/access/db1.mdb");
    const QString expectedFile = QStringLiteral(TAVROLET_FIXTURES "/access/db1-expected.tsv");
    QVERIFY(QFile::exists(fixture));
    // The first line must name the columns in CustomerRecord's order, separated by tabs.
    QStringList lines = QString::fromUtf8(readFile(expectedFile)).split(u'\n');
    const auto& names = CustomerRecord::columnNames();
    QCOMPARE(lines.takeFirst(), QStringList(names.begin(), names.end()).join(u'\t'));
    // A final newline leaves an empty last entry after the split, which is not a row.
    if (lines.last().isEmpty())
        lines.removeLast();
    Rows expected;
    for (const QString& line : lines)
        expected << line.split(u'\t');
    // These checks guard the expected file itself: 5 rows, with a 1000-character memo in the
    // third.
    QCOMPARE(expected.size(), 5);
    QCOMPARE(expected[2][CustomerRecord::Notes].size(), 1000);

    QTemporaryDir dir;
    const QString path = dir.filePath("db1.mdb");
    QVERIFY(QFile::copy(fixture, path));
    // Kept so the copy named in keptAs can be compared with the fixture's bytes.
    const QByteArray original = readFile(path);
    QVERIFY(access_import::isAccessFile(path));

    QString error;
    const auto read = access_import::readTable1(path, error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(customerRows(*read), expected);

    // The same file goes through the whole import, whose result carries both the count and the
    // kept copy.
    const access_import::Result result = access_import::importCustomers(path);
    QVERIFY2(result.imported, qPrintable(result.error));
    QCOMPARE(result.count, 5);
    QCOMPARE(readFile(result.keptAs), original);
    QCOMPARE(storedCustomers(path), expected);
}

// The tests need no GUI, so the application object is a QCoreApplication.
QTEST_GUILESS_MAIN(TestAccessImport)
#include "test_access_import.moc"
