#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/shared/shared_database.h"
#include "core/shared/shared_settings.h"
#include "postgres_cluster.h"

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

QTEST_MAIN(TestShared)
#include "test_shared.moc"
