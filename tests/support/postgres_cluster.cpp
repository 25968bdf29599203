/*
 * Runs a private PostgreSQL server for the tests. The first start() finds the newest installed
 * server programs, makes a temporary folder, runs initdb into its "data" subfolder and picks a
 * port; later starts reuse that folder, data and port and only relaunch the server through pg_ctl.
 * Every tool goes through run(), which wraps server tools in runuser as the postgres account when
 * the process is root. psql() reaches the server through the unix socket in the folder.
 * newDatabase() numbers its databases so each call gets a new name, and instance() keeps one
 * cluster per program.
 */
#include "postgres_cluster.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace
{

// The superuser role initdb creates, the role psql logs in as, and the account runuser switches
// to.
const QString ServerUser = QStringLiteral("postgres");

// A port nobody listens on now: the kernel's pick for a socket bound to port 0.
int freePort()
{
    // Returns 0 when the socket cannot be made, bound or read back.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    // Binding to port 0 lets the kernel choose a port; getsockname reads the choice back in
    // network byte order, hence ntohs.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

// The newest installed server's programs folder, e.g. /usr/lib/postgresql/15/bin.
QString serverBinaries()
{
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    // Numeric collation orders "9" before "15", so the reverse walk below tries the highest
    // version first and skips any without initdb; empty when none has it.
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = root.filePath(*it + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return {};
}

QString sqlLiteral(QString text)
{
    // Doubles each single quote inside the quotes, e.g. it's becomes 'it''s'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

PostgresCluster::PostgresCluster() = default;

PostgresCluster::~PostgresCluster()
{
    stop();
}

PostgresCluster& PostgresCluster::instance()
{
    // Made on first call and destroyed at program exit, which stops the server.
    static PostgresCluster cluster;
    // A start that failed left an error, so later calls do not retry it.
    if (!cluster.isRunning() && cluster.errorString().isEmpty())
        cluster.start();
    return cluster;
}

QString PostgresCluster::tool(const QString& name) const
{
    return m_binaries + QLatin1Char('/') + name;
}

QString PostgresCluster::socketFolder() const
{
    return m_folder ? m_folder->path() : QString();
}

bool PostgresCluster::run(const QString& program, const QStringList& args, bool asServerUser,
                          QString* output) const
{
    QProcess p;
    // Merged channels put the tools' error messages into the output too.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The server refuses to run as root: the tests do, so it runs as the postgres user.
    if (asServerUser && ::geteuid() == 0)
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), ServerUser, QStringLiteral("--"), program} +
                    args);
    else
        p.start(program, args);
    // Ten seconds to launch and two minutes to finish; on either failure the output becomes the
    // program name and QProcess's error, and the process is killed.
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
        if (output)
            *output = program + QStringLiteral(": ") + p.errorString();
        p.kill();
        p.waitForFinished();
        return false;
    }
    const QString text = QString::fromUtf8(p.readAll()).trimmed();
    if (output)
        *output = text;
    // A crash counts as failure even when the tool printed something.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool PostgresCluster::start()
{
    if (m_running)
        return true;
    // A folder means the cluster already exists, so only the server launch below runs again, on
    // the kept data and port.
    if (!m_folder) {
        m_binaries = serverBinaries();
        if (m_binaries.isEmpty()) {
            m_error = QStringLiteral("the PostgreSQL server is not installed (Debian package "
                                     "postgresql)");
            return false;
        }
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pg-XXXXXX"));
        if (!m_folder->isValid()) {
            m_error = QStringLiteral("no temporary folder: ") + m_folder->errorString();
            m_folder.reset();
            return false;
        }
        // Under root the folder must belong to postgres, because initdb and the server run as that
        // account and write into it.
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (!user) {
                m_error = QStringLiteral("there is no postgres user to run the server");
                m_folder.reset();
                return false;
            }
            if (::chown(QFile::encodeName(m_folder->path()).constData(), user->pw_uid,
                        user->pw_gid) != 0) {
                m_error = QStringLiteral("cannot hand the temporary folder to postgres");
                m_folder.reset();
                return false;
            }
        }
        QString out;
        // Socket logins are trusted and TCP logins need a scram password; --no-sync skips flushing
        // the new files to disk.
        if (!run(tool(QStringLiteral("initdb")),
                 {QStringLiteral("-D"), m_folder->filePath(QStringLiteral("data")),
                  QStringLiteral("-U"), ServerUser, QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--no-locale"), QStringLiteral("--no-sync"),
                  QStringLiteral("--auth-local=trust"),
                  QStringLiteral("--auth-host=scram-sha-256")},
                 true, &out)) {
            m_error = QStringLiteral("initdb failed: ") + out;
            m_folder.reset();
            return false;
        }
        // Chosen once, so after stop() and start() the server listens where earlier settings
        // point.
        m_port = freePort();
    }
    // -k puts the socket in the temporary folder; fsync and full-page writes are off for speed.
    const QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                           "-c full_page_writes=off -c max_connections=60")
                                .arg(m_folder->path())
                                .arg(m_port);
    QString out;
    // -w waits up to 60 seconds for the server to accept connections; on failure the last 2000
    // bytes of its log join the message.
    if (!run(tool(QStringLiteral("pg_ctl")),
             {QStringLiteral("-D"), m_folder->filePath(QStringLiteral("data")),
              QStringLiteral("-l"), m_folder->filePath(QStringLiteral("server.log")),
              QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"),
              QStringLiteral("60"), QStringLiteral("start")},
             true, &out)) {
        QFile log(m_folder->filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("the server did not start: ") + out + QLatin1Char(' ') +
                  QString::fromUtf8(log.readAll().right(2000));
        // The folder and data are kept, so a later start retries only the launch.
        return false;
    }
    m_running = true;
    m_error.clear();
    return true;
}

bool PostgresCluster::stop()
{
    if (!m_running)
        return true;
    QString out;
    // Immediate mode ends the server without a clean shutdown; the data stays for the next start.
    const bool stopped =
        run(tool(QStringLiteral("pg_ctl")),
            {QStringLiteral("-D"), m_folder->filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
            true, &out);
    if (!stopped)
        m_error = QStringLiteral("the server did not stop: ") + out;
    // When pg_ctl fails the cluster still counts as running.
    m_running = !stopped;
    return stopped;
}

bool PostgresCluster::psql(const QString& database, const QString& sql, QString* output) const
{
    // -X skips the user's psqlrc, -q -A -t leave bare unaligned rows, and ON_ERROR_STOP turns an
    // SQL error into a non-zero exit; a folder given to -h means its unix socket. This runs as the
    // calling user, not through runuser.
    return run(tool(QStringLiteral("psql")),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), socketFolder(), QStringLiteral("-p"), QString::number(m_port),
                QStringLiteral("-U"), ServerUser, QStringLiteral("-d"), database,
                QStringLiteral("-c"), sql},
               false, output);
}

SharedSettings PostgresCluster::newDatabase()
{
    SharedSettings s;
    s.shared = true;
    s.host = socketFolder();
    s.port = m_port;
    s.user = ServerUser;
    // Process id and counter give names such as desk4321_1, then desk4321_2.
    s.database = QStringLiteral("desk%1_%2").arg(::getpid()).arg(++m_databases);
    QString out;
    // A failed creation only warns; the settings are returned anyway.
    if (!psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + s.database, &out))
        qWarning("could not create a test database: %s", qPrintable(out));
    return s;
}

SharedSettings PostgresCluster::overTcp(const SharedSettings& socketSettings,
                                        const QString& user) const
{
    SharedSettings s = socketSettings;
    s.host = QStringLiteral("127.0.0.1");
    s.user = user;
    return s;
}

bool PostgresCluster::createUser(const QString& database, const QString& user,
                                 const QString& password)
{
    // Double quotes keep the name as given; the password goes in as a quoted literal.
    const QString role = QLatin1Char('"') + user + QLatin1Char('"');
    return psql(database,
                QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2; GRANT ALL ON SCHEMA public TO "
                               "%1; GRANT ALL ON ALL TABLES IN SCHEMA public TO %1;")
                    .arg(role, sqlLiteral(password)));
}
