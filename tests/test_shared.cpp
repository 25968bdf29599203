#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/customers/customer_source.h"
#include "core/customers/shared_customer_source.h"
#include "core/shared/shared_database.h"
#include "core/shared/shared_settings.h"
#include "postgres_cluster.h"
#include "screen_tools.h"
#include "screens/shell/mdi_form1.h"
#include "test_desk.h"

namespace
{

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
    SilentServer()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(m_socket, 4) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(m_socket); }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// The customer screen of a running desk.
struct CustomerScreen {
    TestDesk& desk;
    QWidget* screen = nullptr;

    explicit CustomerScreen(TestDesk& d) : desk(d)
    {
        if (!desk.app)
            desk.start();
        (void)QTest::qWaitForWindowActive(desk.app->mainWindow());
        desk.messages.clear();
        desk.screens().openMaximized(QStringLiteral("Customer"));
        screen = desk.screens().ifOpen(QStringLiteral("Customer"));
    }
    template <class T> T* child(const char* name) const
    {
        T* w = screen->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QLineEdit* box(int column) const
    {
        return screen->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(column + 1));
    }
    void click(const char* name) const
    {
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
    }
    void close() { desk.screens().closeIfOpen(QStringLiteral("Customer")); }
};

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

class TestShared : public QObject
{
    Q_OBJECT

private slots:
    void settingsKeptBesideOtherSections();
    void settingsMissingOrDamagedMeanOwnFiles_data();
    void settingsMissingOrDamagedMeanOwnFiles();

    void schemaCreatedOnceWithItsVersion();
    void newerSchemaRefused();
    void unreachableServerSaysSo_data();
    void unreachableServerSaysSo();
    void passwordComesFromThePasswordFile();

    void customerScreenWorksOnTheSharedList();
    void unreachableSharedListOffersLocalCustomersReadOnly();
};

void TestShared::settingsKeptBesideOtherSections()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(SharedSettings::fileName());
    writeFile(path, "[Other]\nKeep=this\n[SharedDatabase]\nHost=old\n");

    SharedSettings s;
    s.shared = true;
    s.host = QStringLiteral("db.example, \"quoted\"");
    s.port = 6543;
    s.database = QStringLiteral("desk's data");
    s.user = QStringLiteral("Renée");
    QString error;
    QVERIFY2(s.save(dir.path(), &error), qPrintable(error));
    QCOMPARE(SharedSettings::load(dir.path()), s);
    QVERIFY(readFile(path).contains("[Other]\nKeep=this\n"));

    s.shared = false;
    QVERIFY(s.save(dir.path(), &error));
    const SharedSettings back = SharedSettings::load(dir.path());
    QVERIFY(!back.shared);
    QCOMPARE(back.host, s.host); // switching back keeps what was typed for next time
}

void TestShared::settingsMissingOrDamagedMeanOwnFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<int>("port");
    QTest::newRow("missing") << QByteArray() << false << 5432;
    QTest::newRow("shared without a database")
        << QByteArray("[SharedDatabase]\nMode=shared\nHost=h\n") << false << 5432;
    QTest::newRow("port not a number")
        << QByteArray("[SharedDatabase]\nMode=shared\nDatabase=d\nPort=abc\n") << true << 5432;
    QTest::newRow("port out of range")
        << QByteArray("[SharedDatabase]\nMode=shared\nDatabase=d\nPort=70000\n") << true << 5432;
    QTest::newRow("unknown mode") << QByteArray("[SharedDatabase]\nMode=yes\nDatabase=d\nPort=7\n")
                                  << false << 7;
    QTest::newRow("junk") << QByteArray("\x01\x02 not ini\n") << false << 5432;
}

void TestShared::settingsMissingOrDamagedMeanOwnFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, shared);
    QFETCH(int, port);
    QTemporaryDir dir;
    if (!file.isEmpty())
        writeFile(dir.filePath(SharedSettings::fileName()), file);
    const SharedSettings s = SharedSettings::load(dir.path());
    QCOMPARE(s.shared, shared);
    QCOMPARE(s.port, port);
}

void TestShared::schemaCreatedOnceWithItsVersion()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    const SharedSettings s = pg.newDatabase();
    {
        SharedDatabase db(s);
        QVERIFY2(db.open(), qPrintable(db.errorString()));
        QCOMPARE(db.storedSchemaVersion(), SharedDatabase::SchemaVersion);
        QSqlQuery q(db.database());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO customers (name) VALUES ('kept')")));
    }
    // A second desk opening it finds the schema and the row; nothing is made again.
    SharedDatabase again(s);
    QVERIFY2(again.open(), qPrintable(again.errorString()));
    QString out;
    QVERIFY(pg.psql(s.database,
                    QStringLiteral("SELECT (SELECT count(*) FROM tavrolet_schema), "
                                   "(SELECT max(version) FROM tavrolet_schema), "
                                   "(SELECT string_agg(name, ',') FROM customers)"),
                    &out));
    QCOMPARE(out, QStringLiteral("1|%1|kept").arg(SharedDatabase::SchemaVersion));
}

void TestShared::newerSchemaRefused()
{
    PostgresCluster& pg = PostgresCluster::instance();
    REQUIRE_POSTGRES(pg);
    const SharedSettings s = pg.newDatabase();
    {
        SharedDatabase db(s);
        QVERIFY2(db.open(), qPrintable(db.errorString()));
    }
    const int newer = SharedDatabase::SchemaVersion + 1;
    QVERIFY(
        pg.psql(s.database, QStringLiteral("UPDATE tavrolet_schema SET version = %1").arg(newer)));

    SharedDatabase db(s);
    QVERIFY(!db.open());
    QCOMPARE(db.failure(), SharedDatabase::NewerSchema);
    QVERIFY(!db.isOpen());
    QVERIFY2(db.errorString().contains(QStringLiteral("newer version of Tavrolet")),
             qPrintable(db.errorString()));
    QVERIFY(db.errorString().contains(QString::number(newer)));
    QString out;
    QVERIFY(pg.psql(s.database, QStringLiteral("SELECT version FROM tavrolet_schema"), &out));
    QCOMPARE(out, QString::number(newer));
}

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
    QVERIFY2(db.errorString().contains(database.isEmpty() ? QStringLiteral("No shared database")
                                                          : QStringLiteral("cannot be reached")),
             qPrintable(db.errorString()));
}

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
    const QString pgpass = home.filePath(QStringLiteral("pgpass"));
    qputenv("PGPASSFILE", pgpass.toUtf8());
    {
        SharedDatabase db(SharedSettings::load(desk.path()));
        QVERIFY(!db.open());
        QCOMPARE(db.failure(), SharedDatabase::Unreachable);
        QVERIFY2(db.errorString().contains(QStringLiteral("password")),
                 qPrintable(db.errorString()));
    }
    writeFile(pgpass, QStringLiteral("127.0.0.1:%1:%2:desk:%3\n")
                          .arg(tcp.port)
                          .arg(tcp.database, password)
                          .toUtf8());
    QFile::setPermissions(pgpass, QFile::ReadOwner | QFile::WriteOwner);
    {
        SharedDatabase db(SharedSettings::load(desk.path()));
        QVERIFY2(db.open(), qPrintable(db.errorString()));
    }
    qunsetenv("PGPASSFILE");
    QVERIFY(!readFile(desk.filePath(SharedSettings::fileName())).contains("s3cret"));
}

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
    first.click("Command6");
    screentools::keyClicks(first.box(CustomerRecord::Name), QStringLiteral("O'Neil & Søn 100%_"));
    screentools::keyClicks(first.box(CustomerRecord::Town), QStringLiteral("Zürich"));
    first.close();
    QCOMPARE(one.messages.texts(), QStringList());
    QString out;
    QVERIFY(pg.psql(s.database, QStringLiteral("SELECT name, town FROM customers"), &out));
    QCOMPARE(out, QStringLiteral("O'Neil & Søn 100%_|Zürich"));
    QVERIFY(localNames(one.file(QStringLiteral("db1.mdb"))).isEmpty());

    // The other desk sees it when its screen opens, and finds it whatever the case.
    CustomerScreen second(two);
    QVERIFY(second.screen);
    QCOMPARE(second.box(CustomerRecord::Name)->text(), QStringLiteral("O'Neil & Søn 100%_"));
    QCOMPARE(second.child<QLabel>("Label2")->text(), QStringLiteral("1 of 1"));
}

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
    s.port = SilentServer().port(); // nothing listens there any more
    s.database = QStringLiteral("tavrolet");
    QString error;
    QVERIFY(s.save(desk.folder.path(), &error));

    CustomerScreen screen(desk);
    QVERIFY(screen.screen);
    QCOMPARE(desk.messages.shown().size(), 1);
    QVERIFY2(desk.messages.texts().first().startsWith(
                 QStringLiteral("The shared database cannot be reached: ")),
             qPrintable(desk.messages.texts().first()));
    QVERIFY(desk.messages.texts().first().endsWith(
        QStringLiteral("This desk's own customers are shown, read-only.")));
    QCOMPARE(screen.box(CustomerRecord::Name)->text(), QStringLiteral("Local One"));
    for (const char* name : {"Command6", "Command3", "ImportButton"})
        QVERIFY2(!screen.child<QAbstractButton>(name)->isEnabled(), name);
    QVERIFY(screen.child<QAbstractButton>("AddOneButton")->isEnabled());
    screen.click("AddOneButton");
    QCOMPARE(screen.child<QLabel>("Label2")->text(), QStringLiteral("2 of 2"));
    // Enter on the focused Add button does nothing either.
    QTest::keyClick(screen.child<QAbstractButton>("Command6"), Qt::Key_Return);
    screen.close();
    QCOMPARE(localNames(desk.file(QStringLiteral("db1.mdb"))),
             QStringList({"Local One", "Local One"}));
}

QTEST_MAIN(TestShared)
#include "test_shared.moc"
