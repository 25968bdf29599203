/*
 * Tests the desk program's shared database mode from end to end: the SharedDatabase section of
 * Settings.ini, opening and versioning the schema on a PostgreSQL server, the customer screen
 * working on the shared list, the Shared Database dialog reached from the menu bar, copying a
 * desk's own files into the shared database, and two desks adding customers at once. The helpers
 * below drive the real screens through TestDesk. whenDialogShows takes over the modal dialog, and
 * desk.messages records each message box and can answer the next ones. Tests that need a live
 * server get it from PostgresCluster and are guarded by REQUIRE_POSTGRES; tests that need only the
 * Qt driver skip when it is absent. SilentServer gives either a port that accepts connections but
 * never answers or, when destroyed at once, a port just freed that nothing listens on.
 */
#include <random>

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/customers/customer_source.h"
#include "core/customers/shared_customer_source.h"
#include "core/dispatch/record_line.h"
#include "core/history/history_outbox.h"
#include "core/history/shared_history.h"
#include "core/shared/desk_copy.h"
#include "core/shared/shared_database.h"
#include "core/shared/shared_settings.h"
#include "dialog_hook.h"
#include "keyboard_access.h"
#include "postgres_cluster.h"
#include "screen_tools.h"
#include "screens/shell/mdi_form1.h"
#include "test_desk.h"

namespace
{

// An empty array stands for a file that cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY here returns from this helper only. The failure is recorded, but the calling test
// carries on past the call.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A TCP port that takes connections and never answers, like a server that hangs.
class SilentServer
{
public:
    // The address is zeroed, so sin_port is 0 and the kernel picks a free loopback port, which
    // getsockname then reads back. If socket, bind, listen or getsockname fails, m_port stays 0.
    SilentServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        // Connections complete in the kernel's listen queue (backlog 4) but are never accept()ed,
        // so a client connects and then waits for an answer that never comes.
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(m_socket, 4) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            m_port = ntohs(a.sin_port);
    }
    // Closing frees the port. A SilentServer made and dropped in one expression therefore yields a
    // port that nothing listens on any more.
    ~SilentServer() { ::close(m_socket); }
    int port() const { return m_port; }

private:
    // The listening socket, kept open for the object's whole life.
    int m_socket = -1;
    // The port the kernel gave, or 0 when setting up the socket failed.
    int m_port = 0;
};

// Opens the database once, so that its tables are made; true when they are there as this
// program makes them.
bool setUp(const SharedSettings& s)
{
    // Opening is what makes the tables. A failure is logged, and the result is then false.
    SharedDatabase db(s);
    if (!db.open())
        qWarning("%s", qPrintable(db.errorString()));
    // A schema stored under any other version also counts as not set up.
    return db.isOpen() && db.storedSchemaVersion() == SharedDatabase::SchemaVersion;
}

// The customer screen of a running desk.
struct CustomerScreen {
    // The desk whose screens are driven; it has to outlive this object.
    TestDesk& desk;
    // Null when the Customer screen did not open. Callers QVERIFY it before use.
    QWidget* screen = nullptr;

    // Starts the desk only if it is not yet running, and waits for its main window (the wait's
    // result is ignored). Messages are cleared just before opening, so the tests see only what
    // opening the screen said.
    explicit CustomerScreen(TestDesk& d) : desk(d)
    {
        if (!desk.app)
            desk.start();
        (void)QTest::qWaitForWindowActive(desk.app->mainWindow());
        desk.messages.clear();
        desk.screens().openMaximized(QStringLiteral("Customer"));
        screen = desk.screens().ifOpen(QStringLiteral("Customer"));
    }
    // A missing control ends the whole run with qFatal rather than leaving a null pointer for the
    // test to dereference.
    template <class T> T* child(const char* name) const
    {
        T* w = screen->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // The column index is zero-based and the boxes are named from 1, so column 0 is "Text1". The
    // result is null when there is no such box.
    QLineEdit* box(int column) const
    {
        return screen->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(column + 1));
    }
    // Clicks with the mouse as a user would, so the button's normal click path runs.
    void click(const char* name) const
    {
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
    }
    // The tests read the database only after this call.
    void close() { desk.screens().closeIfOpen(QStringLiteral("Customer")); }
};

// Opens "Shared Database" from the menu bar as a user does, runs work on it, then closes it.
void withDialog(TestDesk& desk, const std::function<void(QDialog*)>& work)
{
    // Start-up messages are cleared only when this call starts the desk. A desk that is already
    // running keeps what it has recorded.
    if (!desk.app) {
        desk.start();
        desk.messages.clear(); // what start-up said about its own files
    }
    QAction* entry = nullptr;
    // Only the top-level menu bar actions are searched. If two match, the last one wins.
    for (QAction* a : desk.app->mainWindow()->menuBar()->actions())
        if (a->objectName() == QStringLiteral("mnuShared"))
            entry = a;
    QVERIFY(entry);
    // The caption is compared with its mnemonic ampersand, so the keyboard shortcut is checked
    // too.
    QCOMPARE(entry->text(), QStringLiteral("&Shared Database..."));
    bool ran = false;
    // The callback runs while the dialog is shown, and reject() closes it so that control returns
    // to the trigger below. The flag proves that the dialog actually appeared.
    whenDialogShows([&](QDialog* dialog) {
        ran = true;
        work(dialog);
        dialog->reject();
    });
    // ran is checked as soon as trigger returns, so the dialog must have been shown and handled
    // before then.
    entry->trigger();
    QVERIFY(ran);
}

// Replaces a box's text by typing, as a user does.
void retype(QDialog* dialog, const char* box, const QString& text)
{
    // Selecting all and pressing Delete empties the box, and the text is then typed key by key, so
    // the box sees the same edits as from a user.
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(box));
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    screentools::keyClicks(edit, text);
}

// A missing button fails the check and returns, leaving the click undone.
void press(QDialog* dialog, const char* button)
{
    auto* b = dialog->findChild<QAbstractButton*>(QString::fromLatin1(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Reads customer names from the desk's own customer file at path, in the order readAll gives them.
// Refresh's result is not checked.
QStringList localNames(const QString& path)
{
    CustomerSource source;
    source.setDatabaseName(path);
    source.Refresh();
    QStringList names;
    for (const CustomerRecord& r : source.readAll())
        names << r[CustomerRecord::Name];
    return names;
}

} // namespace

// One slot per behaviour. Each _data slot feeds rows to the slot of the same name without the
// suffix.
class TestShared : public QObject
{
    Q_OBJECT

private slots:
    void settingsKeptBesideOtherSections();
    void settingsMissingOrDamagedMeanOwnFiles_data();
    void settingsMissingOrDamagedMeanOwnFiles();
    void settingsSaveChangesOnlyItsKeys_data();
    void settingsSaveChangesOnlyItsKeys();
    void portOutOfRangeIsSaidAndNotTried();

    void schemaCreatedOnceWithItsVersion();
    void newerSchemaRefused();
    void unreachableServerSaysSo_data();
    void unreachableServerSaysSo();
    void passwordComesFromThePasswordFile();

    void customerScreenWorksOnTheSharedList();
    void unreachableSharedListOffersLocalCustomersReadOnly();

    void dialogFromTheMenuInVisualOrder();
    void dialogTestsSwitchesAndKeepsNoPassword();
    void useSharedWithNoServerAsksFirst();
    void copyAddsOnlyWhatIsNotThere();
    void deskCopyCancelledThenRunAgain();
    void deskCopySetsAsideWhatTheServerRefuses();
    void deskCopyKeepsEachPickValueOnce();
    void switchToOwnFilesKeepsWaitingConsignments_data();
    void switchToOwnFilesKeepsWaitingConsignments();
    void serverStoppedKeepsTheTypedCustomer();
    void twoDesksAddCustomersAtOnce();
};

// The file starts with an unrelated section and an old SharedDatabase entry, so saving has to
// replace one section while keeping the other.
void TestShared::settingsKeptBesideOtherSections()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(SharedSettings::fileName());
    writeFile(path, "[Other]\nKeep=this\n[SharedDatabase]\nHost=old\n");

    SharedSettings s;
    s.shared = true;
    // A comma, double quotes, an apostrophe, non-ASCII letters and spaces all have to survive the
    // INI format unchanged; the round-trip compare checks every field.
    s.host = QStringLiteral("db.example, \"quoted\"");
    s.port = 6543;
    s.database = QStringLiteral("desk's data");
    s.user = QStringLiteral("Renée");
    s.desk = QStringLiteral("Packing bench 2");
    QString error;
    QVERIFY2(s.save(dir.path(), &error), qPrintable(error));
    QCOMPARE(SharedSettings::load(dir.path()), s);
    // The other section must be kept byte for byte, not just be readable again.
    QVERIFY(readFile(path).contains("[Other]\nKeep=this\n"));

    // Saving with shared off must still keep the connection fields.
    s.shared = false;
    QVERIFY(s.save(dir.path(), &error));
    const SharedSettings back = SharedSettings::load(dir.path());
    QVERIFY(!back.shared);
    QCOMPARE(back.host, s.host); // switching back keeps what was typed for next time
}

// Columns: the file's bytes, the mode and port expected after loading, and the problem text. 5432
// is the port expected whenever the file gives none or an unusable one.
void TestShared::settingsMissingOrDamagedMeanOwnFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("problem");
    const QString notAPort =
        QStringLiteral("The port in Settings.ini, %1, is not a port number (1 to 65535).");
    // An empty array means the file is not written at all, so this row tests a missing file rather
    // than an empty one.
    QTest::newRow("missing") << QByteArray() << false << 5432 << QString();
    // Shared mode without a Database key falls back to the desk's own files and reports no
    // problem.
    QTest::newRow("shared without a database")
        << QByteArray("[SharedDatabase]\nMode=shared\nHost=h\n") << false << 5432 << QString();
    // A bad port keeps shared on, leaves the port at 5432 and reports the value exactly as
    // written.
    QTest::newRow("port not a number")
        << QByteArray("[SharedDatabase]\nMode=shared\nDatabase=d\nPort=abc\n") << true << 5432
        << notAPort.arg("abc");
    QTest::newRow("port out of range")
        << QByteArray("[SharedDatabase]\nMode=shared\nDatabase=d\nPort=70000\n") << true << 5432
        << notAPort.arg("70000");
    // A value far beyond int16 range must also be reported as written, not wrapped to some other
    // number.
    QTest::newRow("port far out of range")
        << QByteArray("[SharedDatabase]\nMode=shared\nDatabase=d\nPort=99999999\n") << true << 5432
        << notAPort.arg("99999999");
    // An unrecognised Mode means own files, but the valid Port=7 is still read.
    QTest::newRow("unknown mode") << QByteArray("[SharedDatabase]\nMode=yes\nDatabase=d\nPort=7\n")
                                  << false << 7 << QString();
    // Bytes that are not INI at all mean own files, with no problem reported.
    QTest::newRow("junk") << QByteArray("\x01\x02 not ini\n") << false << 5432 << QString();
}

// Each row loads from a fresh directory, so no row sees another row's file.
void TestShared::settingsMissingOrDamagedMeanOwnFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, shared);
    QFETCH(int, port);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    if (!file.isEmpty())
        writeFile(dir.filePath(SharedSettings::fileName()), file);
    const SharedSettings s = SharedSettings::load(dir.path());
    QCOMPARE(s.shared, shared);
    QCOMPARE(s.port, port);
    QCOMPARE(s.problem, problem);
}

// Columns: the file before saving and the exact bytes expected after saving. An empty "saved"
// means the save must fail and leave the file as it was.
void TestShared::settingsSaveChangesOnlyItsKeys_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved"); // empty: the file is refused and stays
    // With no file, a new section is written with its keys in the order Mode, Host, Port,
    // Database, User, Desk.
    QTest::newRow("missing") << QByteArray()
                             << QByteArray("[SharedDatabase]\nMode=shared\nHost=h\nPort=6543\n"
                                           "Database=d\nUser=u\nDesk=Bench\n");
    // Existing keys are rewritten in place and the unknown Timeout key is kept. The duplicate
    // Port=1, Port=2 becomes a single Port=6543 at the first one's place. Mode, Database, User and
    // Desk, which the section lacked, are added at its end, before the blank line that precedes
    // [Last]. Comments starting with ; and # are kept.
    QTest::newRow("comments, other sections and keys kept")
        << QByteArray("; written by hand\n[Other]\nKeep=this\n\n[SharedDatabase]\n# the old "
                      "server\nHost=old\nTimeout=9\nPort=1\nPort=2\n\n[Last]\nA=b\n")
        << QByteArray("; written by hand\n[Other]\nKeep=this\n\n[SharedDatabase]\n# the old "
                      "server\nHost=h\nTimeout=9\nPort=6543\nMode=shared\nDatabase=d\nUser=u\n"
                      "Desk=Bench\n\n[Last]\nA=b\n");
    // A file with CRLF line ends keeps them, and the new section, also in CRLF, follows after a
    // blank line.
    QTest::newRow("line ends of the file kept")
        << QByteArray("[Other]\r\nKeep=this\r\n")
        << QByteArray("[Other]\r\nKeep=this\r\n\r\n[SharedDatabase]\r\nMode=shared\r\nHost=h\r\n"
                      "Port=6543\r\nDatabase=d\r\nUser=u\r\nDesk=Bench\r\n");
    // This row and the ones below are refused: binary bytes, binary bytes on a key=value line, a
    // line that is neither key, section nor comment, and an unclosed section header.
    QTest::newRow("binary junk") << QByteArray("\x01\x02 not ini\n") << QByteArray();
    QTest::newRow("binary junk with an equals sign")
        << QByteArray("[Other]\nKeep=this\n\x02\x01=\xff\xfe\n") << QByteArray();
    QTest::newRow("a line that is no setting")
        << QByteArray("[SharedDatabase]\nHost=old\njust words\n") << QByteArray();
    QTest::newRow("a section not closed")
        << QByteArray("[SharedDatabase\nHost=old\n") << QByteArray();
    // A 2 MiB comment line, meant to be larger than the settings loader reads whole, so saving
    // must refuse rather than rewrite a truncated copy.
    QTest::newRow("longer than any settings file")
        << QByteArray("[Other]\n") + QByteArray(2 * 1024 * 1024, ';') + '\n'
        << QByteArray();
}

// Saving the shared database's settings changes its keys and nothing else; a file that is
// damaged or too long to read whole is not overwritten with what could be read of it.
void TestShared::settingsSaveChangesOnlyItsKeys()
{
    // The save's result must match whether the row expects bytes. A refused save must leave the
    // file untouched and give an error naming the path with native separators.
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(SharedSettings::fileName());
    if (!file.isEmpty())
        writeFile(path, file);
    SharedSettings s;
    s.shared = true;
    s.host = QStringLiteral("h");
    s.port = 6543;
    s.database = QStringLiteral("d");
    s.user = QStringLiteral("u");
    s.desk = QStringLiteral("Bench");
    QString error;
    QCOMPARE(s.save(dir.path(), &error), !saved.isEmpty());
    if (saved.isEmpty()) {
        // Every refusing row writes a file first, so this compares the bytes that were there.
        QCOMPARE(readFile(path), file);
        QCOMPARE(error, QStringLiteral("%1 was not changed: it could not be read whole or holds "
                                       "lines that are not settings. Removing the file resets "
                                       "the settings it keeps.")
                            .arg(QDir::toNativeSeparators(path)));
    } else {
        QCOMPARE(readFile(path), saved);
        // The bytes matching is not enough; loading them back must also give the same settings.
        QCOMPARE(SharedSettings::load(dir.path()), s);
    }
}

// A port the file gives out of range is said, and no server is tried on another port instead.
void TestShared::portOutOfRangeIsSaidAndNotTried()
{
    // 99999999 is out of range; the test checks that open() reports it as the file's problem.
    QTemporaryDir dir;
    writeFile(dir.filePath(SharedSettings::fileName()),
              "[SharedDatabase]\nMode=shared\nHost=127.0.0.1\nDatabase=d\nPort=99999999\n");
    SharedDatabase db(SharedSettings::load(dir.path()));
    QVERIFY(!db.open());
    QCOMPARE(db.errorString(), QStringLiteral("The port in Settings.ini, 99999999, is not a port "
                                              "number (1 to 65535)."));
}

// The schema is made once by setUp; a row inserted by hand then shows whether the second open
// rebuilt anything.
void TestShared::schemaCreatedOnceWithItsVersion()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    const SharedSettings s = pg.newDatabase();
    QVERIFY(setUp(s));
    QVERIFY(pg.psql(s.database, QStringLiteral("INSERT INTO customers (name) VALUES ('kept')")));
    // A second desk opening it finds the schema and the row; nothing is made again.
    SharedDatabase again(s);
    QVERIFY2(again.open(), qPrintable(again.errorString()));
    QString out;
    // psql returns the columns joined by '|'. Expected here: one row in the schema version table,
    // its version equal to SchemaVersion, and the hand-inserted customer still present.
    QVERIFY(pg.psql(s.database,
                    QStringLiteral("SELECT (SELECT count(*) FROM tavrolet_schema), "
                                   "(SELECT max(version) FROM tavrolet_schema), "
                                   "(SELECT string_agg(name, ',') FROM customers)"),
                    &out));
    QCOMPARE(out, QStringLiteral("1|%1|kept").arg(SharedDatabase::SchemaVersion));
}

// The stored version is raised one above what this build knows, as if a later program had upgraded
// the database.
void TestShared::newerSchemaRefused()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    const SharedSettings s = pg.newDatabase();
    QVERIFY(setUp(s));
    const int newer = SharedDatabase::SchemaVersion + 1;
    QVERIFY(
        pg.psql(s.database, QStringLiteral("UPDATE tavrolet_schema SET version = %1").arg(newer)));

    SharedDatabase db(s);
    // Opening must fail as NewerSchema and leave nothing open. The message names the stored
    // version.
    QVERIFY(!db.open());
    QCOMPARE(db.failure(), SharedDatabase::NewerSchema);
    QVERIFY(!db.isOpen());
    QVERIFY2(db.errorString().contains(QStringLiteral("newer version of Tavrolet")),
             qPrintable(db.errorString()));
    QVERIFY(db.errorString().contains(QString::number(newer)));
    QString out;
    // The refusal must not touch the version table: it still holds the newer number.
    QVERIFY(pg.psql(s.database, QStringLiteral("SELECT version FROM tavrolet_schema"), &out));
    QCOMPARE(out, QString::number(newer));
}

// Four ways of not reaching a server, each expected to be reported as Unreachable. A host starting
// with '/' is taken by libpq as a Unix socket directory, here one that does not exist. The last
// row has no database name.
void TestShared::unreachableServerSaysSo_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("database");
    QTest::newRow("nothing listening")
        << QStringLiteral("127.0.0.1") << false << QStringLiteral("d");
    QTest::newRow("server that never answers")
        << QStringLiteral("127.0.0.1") << true << QStringLiteral("d");
    QTest::newRow("no such socket")
        << QStringLiteral("/nonexistent-folder") << false << QStringLiteral("d");
    QTest::newRow("no database named") << QStringLiteral("127.0.0.1") << false << QString();
}

// A server is made for every row, but only the silent row uses its port. The other rows take a
// port from a SilentServer freed at once.
void TestShared::unreachableServerSaysSo()
{
    QFETCH(QString, host);
    QFETCH(bool, silent);
    QFETCH(QString, database);
    if (!SharedDatabase::driverAvailable())
        QSKIP("no PostgreSQL driver for Qt");
    SilentServer server;
    SharedSettings s;
    s.shared = true;
    s.host = host;
    s.database = database;
    // A port just freed: nothing listens there.
    s.port = silent ? server.port() : [] {
        SilentServer once;
        return once.port();
    }();
    SharedDatabase db(s);
    QVERIFY(!db.open());
    QCOMPARE(db.failure(), SharedDatabase::Unreachable);
    // A missing database name gets its own wording; every other failure says the database cannot
    // be reached.
    QVERIFY2(db.errorString().contains(database.isEmpty() ? QStringLiteral("No shared database")
                                                          : QStringLiteral("cannot be reached")),
             qPrintable(db.errorString()));
    // One sentence, whatever lines the server's text came in.
    const QString said = db.errorString();
    // The server's text can span lines; the shown message must still be one line ending in '.' or
    // '?', and joining it with the desk's own sentence must not double the punctuation.
    QVERIFY2(!said.contains(u'\n') && !said.contains(u'\t'), qPrintable(said));
    QVERIFY2(said.endsWith(u'.') || said.endsWith(u'?'), qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("?.")) && !said.contains(QStringLiteral("..")),
             qPrintable(said));
}

// A role with a password is made, and overTcp gives settings that log in as that role over TCP.
// These are saved as a desk's Settings.ini, which has no password field.
void TestShared::passwordComesFromThePasswordFile()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SharedSettings local = pg.newDatabase();
    const QString password = QStringLiteral("s3cret-Pässword");
    QVERIFY(pg.createUser(local.database, QStringLiteral("desk"), password));
    QTemporaryDir desk;
    const SharedSettings tcp = pg.overTcp(local, QStringLiteral("desk"));
    QString error;
    QVERIFY(tcp.save(desk.path(), &error));

    // Without the password file the login is refused, and that is said in plain words.
    QTemporaryDir home;
    // PGPASSFILE points libpq at a file that does not exist yet, so the first login has no
    // password at all.
    const QString pgpass = home.filePath(QStringLiteral("pgpass"));
    qputenv("PGPASSFILE", pgpass.toUtf8());
    {
        SharedDatabase db(SharedSettings::load(desk.path()));
        QVERIFY(!db.open());
        QCOMPARE(db.failure(), SharedDatabase::Unreachable);
        QVERIFY2(db.errorString().contains(QStringLiteral("password")),
                 qPrintable(db.errorString()));
    }
    // One line in libpq's host:port:database:user:password format. The first arg() fills %1 with
    // the port, and the two-argument arg() then fills %2 and %3.
    writeFile(pgpass, QStringLiteral("127.0.0.1:%1:%2:desk:%3\n")
                          .arg(tcp.port)
                          .arg(tcp.database, password)
                          .toUtf8());
    // libpq ignores a password file that group or others can read, so it is made owner-only.
    QFile::setPermissions(pgpass, QFile::ReadOwner | QFile::WriteOwner);
    {
        SharedDatabase db(SharedSettings::load(desk.path()));
        QVERIFY2(db.open(), qPrintable(db.errorString()));
    }
    // Unset so that later tests do not pick up this file.
    qunsetenv("PGPASSFILE");
    QVERIFY(!readFile(desk.filePath(SharedSettings::fileName())).contains("s3cret"));
}

// Both desks point at one new database, so what one desk types must be read by the other.
void TestShared::customerScreenWorksOnTheSharedList()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    const SharedSettings s = pg.newDatabase();
    TestDesk one;
    TestDesk two;
    QString error;
    QVERIFY(s.save(one.folder.path(), &error));
    QVERIFY(s.save(two.folder.path(), &error));

    CustomerScreen first(one);
    QVERIFY(first.screen);
    QVERIFY(one.messages.texts().isEmpty());
    // Command6 starts a new customer. The name contains a quote, an ampersand, non-ASCII letters,
    // and % and _, which are wildcards in SQL LIKE patterns.
    first.click("Command6");
    screentools::keyClicks(first.box(CustomerRecord::Name), QStringLiteral("O'Neil & Søn 100%_"));
    screentools::keyClicks(first.box(CustomerRecord::Town), QStringLiteral("Zürich"));
    first.close();
    // No message box may have appeared while adding.
    QCOMPARE(one.messages.texts(), QStringList());
    QString out;
    QVERIFY(pg.psql(s.database, QStringLiteral("SELECT name, town FROM customers"), &out));
    QCOMPARE(out, QStringLiteral("O'Neil & Søn 100%_|Zürich"));
    // The desk's own customer file must stay empty: the customer went only to the server.
    QVERIFY(localNames(one.file(QStringLiteral("db1.mdb"))).isEmpty());

    // The other desk sees it when its screen opens, and finds it whatever the case.
    CustomerScreen second(two);
    QVERIFY(second.screen);
    QCOMPARE(second.box(CustomerRecord::Name)->text(), QStringLiteral("O'Neil & Søn 100%_"));
    // The second desk's position label shows the single shared record.
    QCOMPARE(second.child<QLabel>("Label2")->text(), QStringLiteral("1 of 1"));
}

// The desk's own file gets two customers with the same name, so the test can tell that the
// read-only list comes from that file.
void TestShared::unreachableSharedListOffersLocalCustomersReadOnly()
{
    if (!SharedDatabase::driverAvailable())
        QSKIP("no PostgreSQL driver for Qt");
    TestDesk desk;
    {
        CustomerSource local;
        local.setDatabaseName(desk.file(QStringLiteral("db1.mdb")));
        QVERIFY(local.Refresh());
        CustomerRecord r;
        r[CustomerRecord::Name] = QStringLiteral("Local One");
        QVERIFY(local.appendAll({r, r}));
    }
    SharedSettings s;
    s.shared = true;
    s.host = QStringLiteral("127.0.0.1");
    // A freed port: the connection is refused at once rather than timing out.
    s.port = SilentServer().port(); // nothing listens there any more
    s.database = QStringLiteral("tavrolet");
    QString error;
    QVERIFY(s.save(desk.folder.path(), &error));

    CustomerScreen screen(desk);
    QVERIFY(screen.screen);
    // Exactly one message while the screen opens.
    QCOMPARE(desk.messages.shown().size(), 1);
    // Said once, with the server's reason and its hint as one sentence.
    const QString said = desk.messages.texts().first();
    QVERIFY2(said.startsWith(QStringLiteral("The shared database (database \"tavrolet\" on "
                                            "127.0.0.1, port %1) cannot be reached: ")
                                 .arg(s.port)),
             qPrintable(said));
    // The server's reason is embedded without repeating the "cannot be reached" phrase.
    QCOMPARE(said.count(QStringLiteral("cannot be reached")), 1);
    QVERIFY2(said.endsWith(QStringLiteral("Connection refused; is the server running on that "
                                          "host and accepting TCP/IP connections? This desk's "
                                          "own customers are shown, read-only.")),
             qPrintable(said));
    QCOMPARE(screen.box(CustomerRecord::Name)->text(), QStringLiteral("Local One"));
    // The buttons that would change the list are disabled. Command6 is the Add button.
    for (const char* name : {"Command6", "Command3", "ImportButton"})
        QVERIFY2(!screen.child<QAbstractButton>(name)->isEnabled(), name);
    QVERIFY(screen.child<QAbstractButton>("AddOneButton")->isEnabled());
    // AddOneButton stays enabled. Clicking it moves the label to 2 of 2, and the local file still
    // holds just the two records afterwards.
    screen.click("AddOneButton");
    QCOMPARE(screen.child<QLabel>("Label2")->text(), QStringLiteral("2 of 2"));
    // Enter on the focused Add button does nothing either.
    QTest::keyClick(screen.child<QAbstractButton>("Command6"), Qt::Key_Return);
    screen.close();
    QCOMPARE(localNames(desk.file(QStringLiteral("db1.mdb"))),
             QStringList({"Local One", "Local One"}));
}

// Checks the dialog against how a user meets it: tab order, unique control names, top-to-bottom
// layout and the note about the password file.
void TestShared::dialogFromTheMenuInVisualOrder()
{
    TestDesk desk;
    withDialog(desk, [&](QDialog* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("SharedDb"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Shared Database"));
        const QStringList order{"HostText",       "PortText",   "DatabaseText",
                                "UserText",       "TestButton", "UseSharedButton",
                                "UseLocalButton", "CopyButton", "CloseButton"};
        QCOMPARE(keyboardaccess::tabChain(dialog), order);
        QStringList names;
        // Names starting with qt_ belong to Qt's internal widgets and are left out; equal sizes of
        // set and list mean no name is used twice.
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_"))
                names << w->objectName();
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        // Laid out from top to bottom in that order.
        for (qsizetype i = 1; i < order.size(); ++i)
            QVERIFY(dialog->findChild<QWidget*>(order[i - 1])->y() <
                    dialog->findChild<QWidget*>(order[i])->y());
        // The dialog has no password box; it only points to the password file.
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("PasswordNote"))
                    ->text()
                    .contains(QStringLiteral("password file")));
    });
}

// The password holds a quote, %, _ and non-ASCII letters. The environment is set before the desk
// starts, so that its connection tests read this password file.
void TestShared::dialogTestsSwitchesAndKeepsNoPassword()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    const SharedSettings local = pg.newDatabase();
    const QString password = QStringLiteral("Pa55-wörd'%_");
    QVERIFY(pg.createUser(local.database, QStringLiteral("clerk"), password));
    QTemporaryDir home;
    const QString pgpass = home.filePath(QStringLiteral("pgpass"));
    writeFile(pgpass, QStringLiteral("127.0.0.1:%1:%2:clerk:%3\n")
                          .arg(pg.port())
                          .arg(local.database, password)
                          .toUtf8());
    QFile::setPermissions(pgpass, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("PGPASSFILE", pgpass.toUtf8());

    TestDesk desk;
    withDialog(desk, [&](QDialog* dialog) {
        retype(dialog, "HostText", QStringLiteral("127.0.0.1"));
        retype(dialog, "PortText", QString::number(pg.port()));
        retype(dialog, "DatabaseText", local.database);
        retype(dialog, "UserText", QStringLiteral("clerk"));
        // Test connects and reports; exactly one message so far.
        press(dialog, "TestButton");
        QCOMPARE(desk.messages.shown().size(), 1);
        QVERIFY2(desk.messages.texts().last().startsWith(QStringLiteral("Connected to the ")),
                 qPrintable(desk.messages.texts().last()));
        // Pressing UseSharedButton is what saves shared mode.
        press(dialog, "UseSharedButton");
        QVERIFY(SharedSettings::load(desk.folder.path()).shared);
        // A server that answers is switched to without a question.
        QCOMPARE(desk.messages.shown().size(), 2);
        QCOMPARE(desk.messages.shown().last().icon, MessageService::Icon::Information);
        // A wrong user is told in the server's words.
        retype(dialog, "UserText", QStringLiteral("nobody"));
        press(dialog, "TestButton");
        QCOMPARE(desk.messages.shown().last().icon, MessageService::Icon::Exclamation);
        QVERIFY2(desk.messages.texts().last().contains(QStringLiteral("cannot be reached")),
                 qPrintable(desk.messages.texts().last()));
    });
    qunsetenv("PGPASSFILE");
    // Read after the dialog has closed: the values the last button saved.
    const SharedSettings kept = SharedSettings::load(desk.folder.path());
    QCOMPARE(kept.user, QStringLiteral("clerk")); // only what a button saved
    QCOMPARE(kept.port, pg.port());

    // The dialog is opened a second time on the same running desk.
    withDialog(desk, [&](QDialog* dialog) { press(dialog, "UseLocalButton"); });
    QVERIFY(!SharedSettings::load(desk.folder.path()).shared);
    // No file the program wrote holds the password.
    for (const QFileInfo& f : QDir(desk.folder.path()).entryInfoList(QDir::Files))
        QVERIFY2(!readFile(f.filePath()).contains("Pa55"), qPrintable(f.fileName()));
}

// With no server at that address, UseSharedButton must ask first and save nothing when refused.
void TestShared::useSharedWithNoServerAsksFirst()
{
    if (!SharedDatabase::driverAvailable())
        QSKIP("no PostgreSQL driver for Qt");
    const int port = SilentServer().port(); // nothing listens there any more
    TestDesk desk;
    withDialog(desk, [&](QDialog* dialog) {
        retype(dialog, "HostText", QStringLiteral("127.0.0.1"));
        retype(dialog, "PortText", QString::number(port));
        retype(dialog, "DatabaseText", QStringLiteral("tavrolet"));
        // The mode label's text before any switch, to compare against after each answer.
        const QString own = dialog->findChild<QLabel*>("ModeLabel")->text();

        // answerNext queues the reply to the next question box that the desk shows.
        desk.messages.answerNext(MessageService::Answer::No);
        press(dialog, "UseSharedButton");
        QCOMPARE(desk.messages.shown().size(), 1);
        const auto asked = desk.messages.shown().last();
        QCOMPARE(asked.buttons, MessageService::Buttons::YesNo);
        QCOMPARE(asked.icon, MessageService::Icon::Exclamation);
        QVERIFY2(asked.text.startsWith(QStringLiteral("The shared database (database "
                                                      "\"tavrolet\" on 127.0.0.1, port %1) "
                                                      "cannot be reached: ")
                                           .arg(port)),
                 qPrintable(asked.text));
        // The question follows the server's reason, which ends in '?' here, and tells that history
        // waits on this desk meanwhile.
        QVERIFY2(asked.text.contains(QStringLiteral("? Use the shared database anyway? Until it "
                                                    "can be reached, the history of each print "
                                                    "job waits on this desk")),
                 qPrintable(asked.text));
        // The answer No keeps own files and leaves the label as it was.
        QVERIFY(!SharedSettings::load(desk.folder.path()).shared);
        QCOMPARE(dialog->findChild<QLabel*>("ModeLabel")->text(), own);

        desk.messages.answerNext(MessageService::Answer::Yes);
        press(dialog, "UseSharedButton");
        // Three boxes in all: the first question, the second question and the confirmation of the
        // switch.
        QCOMPARE(desk.messages.shown().size(), 3);
        QVERIFY(desk.messages.texts().last().startsWith(
            QStringLiteral("This desk now keeps its customers and history in the shared")));
        QVERIFY(dialog->findChild<QLabel*>("ModeLabel")->text() != own);
    });
    // The typed port was saved together with the switch.
    const SharedSettings kept = SharedSettings::load(desk.folder.path());
    QVERIFY(kept.shared);
    QCOMPARE(kept.port, port);
}

void TestShared::copyAddsOnlyWhatIsNotThere()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SharedSettings s = pg.newDatabase();
    // Builds a customer with only name and town set.
    auto customer = [](const QString& name, const QString& town) {
        CustomerRecord r;
        r[CustomerRecord::Name] = name;
        r[CustomerRecord::Town] = town;
        return r;
    };
    // Builds a consignment with only fields 0 and 1 set; the history query below shows them as the
    // columns no and deliverto.
    auto consignment = [](const QString& no, const QString& to) {
        QStringList f(DispatchRecord::FieldCount);
        f[0] = no;
        f[1] = to;
        return DispatchRecord::fromFields(f);
    };
    // Fills one desk's own customer file and history.txt, then saves the shared settings under
    // that desk's name. s is captured by reference, so each call changes s.desk first.
    auto prepare = [&](TestDesk& desk, const QString& name, const QList<CustomerRecord>& customers,
                       const QList<DispatchRecord>& history) {
        CustomerSource local;
        local.setDatabaseName(desk.file(QStringLiteral("db1.mdb")));
        QVERIFY(local.Refresh());
        QVERIFY(local.appendAll(customers));
        for (const DispatchRecord& r : history)
            recordline::append(desk.file(QStringLiteral("history.txt")), r);
        s.desk = name;
        QString error;
        QVERIFY(s.save(desk.folder.path(), &error));
    };
    TestDesk one;
    TestDesk two;
    prepare(one, QStringLiteral("Desk 1"),
            {customer("Åsa's \"Shop\"", "Leeds"), customer("100% _Cotton", "York"),
             customer("Åsa's \"Shop\"", "Leeds")},
            {consignment("1", "Åsa"), consignment("2", "Bob"), consignment("2", "Bob")});
    prepare(
        two, QStringLiteral("Desk 2"),
        {customer("100% _Cotton", "York"), customer("100% _cotton", "York"), customer("Zed", "")},
        {consignment("1", "Åsa")});
    // Desk one's own files as bytes, to prove that copying leaves them unchanged.
    const QByteArray db1 = readFile(one.file(QStringLiteral("db1.mdb")));
    const QByteArray history1 = readFile(one.file(QStringLiteral("history.txt")));

    // Runs the dialog's copy on a desk and returns every message it showed, joined by '|'.
    const auto copy = [&](TestDesk& desk) {
        desk.messages.clear();
        withDialog(desk, [&](QDialog* dialog) { press(dialog, "CopyButton"); });
        return desk.messages.texts().join(u'|');
    };
    // The expected text has no '|', so the copy shows one message of three lines. Desk one's two
    // equal customers count once (2 of 3), while its repeated "2/Bob" consignment is added both
    // times (3 of 3).
    QCOMPARE(copy(one), QStringLiteral("Customers: 2 of 3 added (the others were there already).\n"
                                       "History: 3 of 3 consignments added (the others were there "
                                       "already).\nThis desk's own files are unchanged."));
    // A second copy of the same desk adds nothing.
    QCOMPARE(copy(one), QStringLiteral("Customers: 0 of 3 added (the others were there already).\n"
                                       "History: 0 of 3 consignments added (the others were there "
                                       "already).\nThis desk's own files are unchanged."));
    // "100% _Cotton" from desk two is already there, but "100% _cotton" differs in case and is
    // added, as is Zed: 2 of 3. Its consignment equal to desk one's is still added, since it comes
    // from another desk.
    QVERIFY(copy(two).startsWith(QStringLiteral("Customers: 2 of 3 added (the others were there "
                                                "already).\nHistory: 1 of 1 consignments added")));
    QCOMPARE(readFile(one.file(QStringLiteral("db1.mdb"))), db1);
    QCOMPARE(readFile(one.file(QStringLiteral("history.txt"))), history1);
    QString out;
    QVERIFY(pg.psql(s.database,
                    QStringLiteral("SELECT string_agg(name || '/' || town, ',' ORDER BY id) FROM "
                                   "customers"),
                    &out));
    // In id order, the order of adding; Zed's empty town leaves nothing after the slash.
    QCOMPARE(out, QStringLiteral("Åsa's \"Shop\"/Leeds,100% _Cotton/York,100% _cotton/York,Zed/"));
    QVERIFY(pg.psql(s.database,
                    QStringLiteral("SELECT string_agg(desk || ':' || no || deliverto, ',' ORDER BY "
                                   "id) FROM history"),
                    &out));
    QCOMPARE(out, QStringLiteral("Desk 1:1Åsa,Desk 1:2Bob,Desk 1:2Bob,Desk 2:1Åsa"));
    // The copied consignments are in the history screen's pick lists.
    SharedHistory history(s, SharedHistory::outboxPath(two.folder.path()));
    const historysearch::PickLists lists = history.pickLists();
    QCOMPARE(history.error(), QString());
    // Each deliver-to value appears once even though "2/Bob" is stored twice. The lists for
    // postcode and consignment number, fields these records leave empty, hold a single empty item.
    QCOMPARE(screentools::items(lists.deliverTo), (QStringList{"Bob", "Åsa"}));
    QCOMPARE(screentools::items(lists.postCode), QStringList{""});
    QCOMPARE(screentools::items(lists.consigNo), QStringList{""});
}

// A desk copy of a long history cancelled half-way leaves what it copied; run again, it adds
// the rest, each record once, and the pick lists hold each value once.
void TestShared::deskCopyCancelledThenRunAgain()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SharedSettings s = pg.newDatabase();
    s.desk = QStringLiteral("Copy desk");
    QTemporaryDir folder;
    // A million records, so the progress callback is called many times before the copy ends.
    constexpr int Records = 1000000;
    {
        QFile file(folder.filePath(QStringLiteral("history.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray block;
        for (int i = 0; i < Records; ++i) {
            // Each arg() fills the lowest remaining marker, and %4 is padded to seven digits. For
            // example, i = 42 gives "Firm 42 Ltd", "42 Station Road", "LS12 1AB", "C0000042" and
            // "INV0000042". There are 5000 firm names, and every consignment number is unique.
            block +=
                QStringLiteral("\"1\",\"Firm %1 Ltd\",\"%2 Station Road\",\"\",\"Leeds\",\"W "
                               "Yorks\",\"LS%3 1AB\",\"\",\"2\",\"3.5\",\"Box\",\"C%4\",\"Next "
                               "Day\",\"14/12/2026\",\"255\",\"\",\"INV%4\"\r\n")
                    .arg(i % 5000)
                    .arg(i % 200)
                    .arg(i % 30)
                    .arg(i, 7, 10, QChar('0'))
                    .toLatin1();
            // Written about every MiB, so the whole file is never held in memory.
            if (block.size() > (1 << 20)) {
                QCOMPARE(file.write(block), block.size());
                block.clear();
            }
        }
        QCOMPARE(file.write(block), block.size());
    }
    DeskCopy::Counts counts;
    QString error;
    // The callback says go on only while under half is done, so the copy is cancelled once past
    // half and must still report success.
    QVERIFY2(DeskCopy::history(folder.path(), s, counts, &error,
                               [](qint64 done, qint64 total) { return done < total / 2; }),
             qPrintable(error));
    QVERIFY(counts.cancelled);
    // Cancelling must leave a real share of the records copied, neither almost none nor almost
    // all.
    QVERIFY2(counts.added > Records / 4 && counts.added < Records * 3 / 4,
             qPrintable(QString::number(counts.added)));
    QString out;
    QVERIFY(pg.psql(s.database, QStringLiteral("SELECT count(*) FROM history"), &out));
    // What the server holds equals what the counts say was added: nothing is lost or rolled back.
    QCOMPARE(out, QString::number(counts.added));
    const int first = counts.added;

    // counts is passed again; the second run's added must be exactly the part the first run left.
    QVERIFY2(DeskCopy::history(folder.path(), s, counts, &error), qPrintable(error));
    QVERIFY(!counts.cancelled);
    QCOMPARE(counts.read, Records);
    QCOMPARE(counts.added, Records - first);
    QVERIFY(pg.psql(s.database,
                    QStringLiteral("SELECT count(*), count(DISTINCT consigno), min(consigno), "
                                   "max(consigno), (SELECT count(*) FROM pick_consigno), (SELECT "
                                   "sum(n) FROM pick_consigno_blocks), (SELECT count(*) FROM "
                                   "pick_deliverto) FROM history"),
                    &out));
    // One million distinct numbers from C0000000 to C0999999, each in the consignment pick list
    // once (the block sums agree), and the 5000 firm names in the deliver-to list.
    QCOMPARE(out, QStringLiteral("1000000|1000000|C0000000|C0999999|1000000|1000000|5000"));
    // In the order history.txt holds them.
    QVERIFY(pg.psql(s.database,
                    QStringLiteral("SELECT count(*) FROM (SELECT consigno < lag(consigno) OVER "
                                   "(ORDER BY id) AS back FROM history) o WHERE back"),
                    &out));
    QCOMPARE(out, QStringLiteral("0"));
}

// The desk copy takes a value of any length; a record the table refuses for good is set aside
// with the server's reason and said, and the others are copied.
void TestShared::deskCopySetsAsideWhatTheServerRefuses()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SharedSettings s = pg.newDatabase();
    QVERIFY(setUp(s));
    // A check constraint that refuses R2 for good, so that one record fails while the other two
    // succeed.
    QVERIFY(pg.psql(s.database, "ALTER TABLE history ADD CONSTRAINT refuse CHECK (consigno <> "
                                "'R2')"));
    s.desk = QStringLiteral("Desk 1");
    TestDesk desk;
    QString error;
    QVERIFY(s.save(desk.folder.path(), &error));
    // Letters that do not compress, too long for a btree index as they are.
    std::mt19937 random(31);
    QString longName;
    for (int i = 0; i < 10000; ++i)
        longName += QChar('a' + int(random() % 26));
    // Each const char* is converted to a QString per pass; R1 gets the long name and the others
    // "Short".
    for (const QString number : {"R1", "R2", "R3"}) {
        QStringList f(DispatchRecord::FieldCount);
        f[recordfield::ConsigNo] = number;
        f[recordfield::DeliverTo] = number == "R1" ? longName : QStringLiteral("Short");
        recordline::append(desk.file("history.txt"), DispatchRecord::fromFields(f));
    }
    withDialog(desk, [&](QDialog* dialog) { press(dialog, "CopyButton"); });
    const QString said = desk.messages.texts().join(u'|');
    // Two of three are added, and the message says a record was refused.
    QVERIFY2(said.contains("History: 2 of 3 consignments added"), qPrintable(said));
    QVERIFY2(said.contains("The shared database refused a consignment for good"), qPrintable(said));
    QCOMPARE(desk.messages.shown().last().icon, MessageService::Icon::Exclamation);
    QString out;
    QVERIFY(pg.psql(s.database,
                    "SELECT string_agg(consigno || ':' || length(deliverto), ',' ORDER BY id) "
                    "FROM history",
                    &out));
    // R1 is stored with all 10000 characters and R3 with its 5, and R2 is missing.
    QCOMPARE(out, QStringLiteral("R1:10000,R3:5"));
    const QByteArray aside = readFile(DeskCopy::refusedPath(desk.folder.path()));
    // The set-aside file holds R2's line (an empty first field, then "Short") and the server's
    // reason for refusing it.
    QVERIFY2(aside.startsWith("\"\",\"Short\"") && aside.contains("\"R2\"") &&
                 aside.contains("violates check constraint"),
             aside.constData());
}

// A desk copy over several batches puts each value of history in its pick list once, as the
// table holds it: values seen in an earlier batch, numbers printed again in a later one, and
// characters COPY escapes; and a second run adds nothing to them.
void TestShared::deskCopyKeepsEachPickValueOnce()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SharedSettings s = pg.newDatabase();
    s.desk = QStringLiteral("Pick desk");
    QTemporaryDir folder;
    constexpr int Records = 12000;
    // A backslash and a tab are the characters COPY's text format escapes; the euro sign and é go
    // outside Latin-1.
    const QStringList names = {QStringLiteral("Bob's \\ Shop"), QStringLiteral("Caf\u00e9\tBar"),
                               QStringLiteral("\u20acuro Ltd"), QStringLiteral("Plain")};
    std::vector<DispatchRecord> records;
    for (int i = 0; i < Records; ++i) {
        QStringList f(DispatchRecord::FieldCount);
        f[recordfield::DeliverTo] = names[i % names.size()];
        // Half the records have a postcode, so the empty value is one of that list's two values.
        f[recordfield::PostCode] = i % 2 ? QStringLiteral("LS1 1AA") : QString();
        // The last thousand are numbers of the first thousand printed again.
        const int number = i < Records - 1000 ? i : i - (Records - 1000);
        // Every consignment number also holds é and a backslash.
        f[recordfield::ConsigNo] = QStringLiteral("N\u00e9\\%1").arg(number);
        records.push_back(DispatchRecord::fromFields(f));
    }
    recordline::append(folder.filePath(QStringLiteral("history.txt")), records);
    // Per list: values, the values its blocks hold, those distinct in history, and values
    // history does not hold.
    QString lists;
    // Four numbers per pick list: its values, the sum its blocks hold, the distinct values in
    // history, and values that history does not hold.
    for (const char* c : {"deliverto", "postcode", "consigno"})
        lists += QStringLiteral(", (SELECT count(*) FROM pick_%1), (SELECT sum(n) FROM "
                                "pick_%1_blocks), (SELECT count(DISTINCT %1) FROM history), "
                                "(SELECT count(*) FROM pick_%1 p WHERE NOT EXISTS (SELECT 1 FROM "
                                "history h WHERE h.%1 = p.value))")
                     .arg(QLatin1String(c));
    // deliverto 4|4|4|0, postcode 2|2|2|0 and consigno 11000|11000|11000|0 after the total of
    // 12000. count(DISTINCT postcode) counting 2 means the empty postcode is stored as an empty
    // string, not NULL.
    const QString expected = QStringLiteral("12000|4|4|4|0|2|2|2|0|11000|11000|11000|0");
    // The first run adds all records and the second adds none; the counts must be the same after
    // both.
    for (const int added : {Records, 0}) {
        DeskCopy::Counts counts;
        QString error;
        QVERIFY2(DeskCopy::history(folder.path(), s, counts, &error), qPrintable(error));
        QCOMPARE(counts.added, added);
        QString out;
        QVERIFY(
            pg.psql(s.database, QStringLiteral("SELECT count(*)") + lists + " FROM history", &out));
        QCOMPARE(out, expected);
    }
    SharedHistory history(s, SharedHistory::outboxPath(folder.path()));
    const historysearch::PickLists picks = history.pickLists();
    QCOMPARE(history.error(), QString());
    // Sorted on both sides, since only which values come back is compared, not their order.
    QStringList shown = screentools::items(picks.deliverTo);
    shown.sort();
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(shown, sorted);
}

// Consignments waiting for the shared database when the desk switches to its own files are
// never lost from its history: sent first when the user asks and the server takes them, else
// added to history.txt once the user still switches, and said; or the desk stays as it was.
void TestShared::switchToOwnFilesKeepsWaitingConsignments_data()
{
    // Columns: whether the server answers, the button pressed in each box in turn, whether the
    // desk ends on its own files, the consignment numbers on the server, and how many lines
    // history.txt gets.
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QStringList>("pressed"); // in the boxes asked, in turn
    QTest::addColumn<bool>("switched");
    QTest::addColumn<QString>("onServer");
    QTest::addColumn<int>("inFile");
    // A reachable server takes both waiting consignments, and the desk's file gets none.
    QTest::newRow("sent now") << true << QStringList{"&Send them now"} << true << "W1,W2" << 0;
    QTest::newRow("added to the desk's file")
        << true << QStringList{"&Add them to this desk's history"} << true << "" << 2;
    // When sending fails, a second box says so; choosing Add writes both to the file.
    QTest::newRow("cannot be sent, added all the same")
        << false << QStringList{"&Send them now", "&Add them to this desk's history"} << true << ""
        << 2;
    // Cancelling after a failed send leaves the desk shared, with both still waiting.
    QTest::newRow("cannot be sent, stays")
        << false << QStringList{"&Send them now", "Cancel"} << false << "" << 0;
    QTest::newRow("cancelled") << true << QStringList{"Cancel"} << false << "" << 0;
}

// The schema is made on the live server before the port may be swapped, so the rows can still be
// queried through pg when the desk cannot reach them.
void TestShared::switchToOwnFilesKeepsWaitingConsignments()
{
    QFETCH(bool, reachable);
    QFETCH(QStringList, pressed);
    QFETCH(bool, switched);
    QFETCH(QString, onServer);
    QFETCH(int, inFile);
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    SharedSettings s = pg.newDatabase();
    QVERIFY(setUp(s));
    if (!reachable)
        s.port = SilentServer().port(); // nothing listens there any more
    TestDesk desk;
    QString error;
    QVERIFY(s.save(desk.folder.path(), &error));
    std::vector<HistoryOutbox::Entry> waiting;
    for (const char* number : {"W1", "W2"}) {
        QStringList f(DispatchRecord::FieldCount);
        f[recordfield::ConsigNo] = QString::fromLatin1(number);
        waiting.push_back({DispatchRecord::fromFields(f), QString::fromLatin1(number) + "-id"});
    }
    // The outbox is filled only after start-up, so the send that start-up makes cannot take these
    // entries first.
    desk.start();
    QTest::qWait(50); // start-up sends what waits then
    desk.messages.clear();
    const QString outbox = SharedHistory::outboxPath(desk.folder.path());
    HistoryOutbox(outbox).append(waiting);

    // chooseNext queues the buttons in the order the boxes come.
    for (const QString& button : pressed)
        desk.messages.chooseNext(button);
    withDialog(desk, [&](QDialog* dialog) { press(dialog, "UseLocalButton"); });
    // One box per pressed button, plus one more that confirms the switch when it happens.
    QCOMPARE(desk.messages.shown().size(), pressed.size() + (switched ? 1 : 0));
    const auto asked = desk.messages.shown().first();
    QVERIFY2(asked.text.startsWith("2 consignments printed at this desk have not yet reached the "
                                   "shared database."),
             qPrintable(asked.text));
    if (pressed.size() > 1)
        QVERIFY2(desk.messages.shown()[1].text.contains("cannot be reached"),
                 qPrintable(desk.messages.shown()[1].text));
    // After the switch, shared must be off; otherwise it must still be on.
    QCOMPARE(!SharedSettings::load(desk.folder.path()).shared, switched);
    QString rows;
    QVERIFY(
        pg.psql(s.database, "SELECT string_agg(consigno, ',' ORDER BY id) FROM history", &rows));
    QCOMPARE(rows, onServer);
    // Each record in history.txt ends in CRLF, so counting "\r\n" counts records.
    QCOMPARE(readFile(desk.file("history.txt")).count("\r\n"), inFile);
    // The outbox is emptied only when the desk switched; otherwise both entries still wait.
    QCOMPARE(SharedHistory::waiting(outbox), qsizetype(switched ? 0 : 2));
    if (inFile > 0)
        QVERIFY2(desk.messages.texts().last().contains("The 2 consignments that were waiting for "
                                                       "the shared database were added to this "
                                                       "desk's history.txt."),
                 qPrintable(desk.messages.texts().last()));
}

// A customer is typed while the server runs and stored after the server has stopped, then again
// after it restarts.
void TestShared::serverStoppedKeepsTheTypedCustomer()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    const SharedSettings s = pg.newDatabase();
    SharedCustomerSource source(s);
    QVERIFY(source.Refresh());
    source.AddNew();
    source.setNewField(CustomerRecord::Name, QStringLiteral("Typed while down"));
    QVERIFY(pg.stop());
    // A failed store keeps the source adding, with a reason and the typed name still current.
    QVERIFY(!source.storeNew());
    QVERIFY(source.isAdding());
    QVERIFY2(!source.errorString().isEmpty(), "no reason given");
    QCOMPARE(source.current()[CustomerRecord::Name], QStringLiteral("Typed while down"));
    QVERIFY(pg.start());
    // Stored once the server is back, once.
    QVERIFY2(source.storeNew(), qPrintable(source.errorString()));
    QVERIFY(source.storeNew());
    QString out;
    QVERIFY(pg.psql(s.database, QStringLiteral("SELECT count(*), max(name) FROM customers"), &out));
    QCOMPARE(out, QStringLiteral("1|Typed while down"));
}

void TestShared::twoDesksAddCustomersAtOnce()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    const SharedSettings s = pg.newDatabase();
    // Made once beforehand, so the two workers do not both start by creating the schema.
    QVERIFY(setUp(s)); // made before the desks start, as the first desk would
    QProcess desks[2];
    for (int i = 0; i < 2; ++i) {
        // The workers' error output is passed on to this test's own, so their failures can be
        // read.
        desks[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each worker gets host, port, database, user, a name prefix and the count 200. The prefix
        // has a quote, % and _ and a trailing space, and is followed by the numbers 1 to 200.
        desks[i].start(QStringLiteral(TAVROLET_SHARED_WORKER),
                       {s.host, QString::number(s.port), s.database, s.user,
                        QStringLiteral("Desk%1 'Ltd' %_ ").arg(i + 1), QStringLiteral("200")});
    }
    for (QProcess& desk : desks) {
        // Up to 240 seconds per worker; each must exit with code 0.
        QVERIFY(desk.waitForFinished(240000));
        QCOMPARE(desk.exitCode(), 0);
    }
    QString out;
    QVERIFY(pg.psql(s.database,
                    QStringLiteral("SELECT count(*), count(DISTINCT name), count(DISTINCT id) FROM "
                                   "customers"),
                    &out));
    // 400 rows, with no name and no id given twice.
    QCOMPARE(out, QStringLiteral("400|400|400"));
    // Each desk's customers in the order it added them.
    SharedCustomerSource source(s);
    QVERIFY(source.Refresh());
    QStringList desk1;
    // Names starting "Desk1" are only desk one's; the first and last must be its first and last
    // added.
    for (const CustomerRecord& r : source.readAll())
        if (r[CustomerRecord::Name].startsWith(QStringLiteral("Desk1")))
            desk1 << r[CustomerRecord::Name];
    QCOMPARE(desk1.size(), 200);
    QCOMPARE(desk1.first(), QStringLiteral("Desk1 'Ltd' %_ 1"));
    QCOMPARE(desk1.last(), QStringLiteral("Desk1 'Ltd' %_ 200"));
}

// Creates the application that the screens need and runs the slots in order. The moc include below
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestShared)
#include "test_shared.moc"
