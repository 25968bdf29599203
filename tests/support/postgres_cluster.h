#pragma once

#include <memory>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "core/shared/shared_settings.h"

// A throw-away PostgreSQL server for the tests of the shared database: a cluster made by initdb
// in a temporary folder, run as the postgres user when the tests run as root, listening on a
// unix socket in that folder and on 127.0.0.1 at a free port, nothing else. Local socket logins
// need no password; logins over 127.0.0.1 need one (scram), so a test can prove the password
// file is what supplies it. Stopped and removed when the object goes.
//
// Use, in a test:
//     PostgresCluster& pg = PostgresCluster::instance();  // one per test program, started once
//     REQUIRE_POSTGRES(pg);                               // QSKIP, or QFAIL when CI=true
//     SharedSettings s = pg.newDatabase();                // a fresh, empty database
//     SharedDatabase db(s); QVERIFY(db.open());
// stop() and start() again keep the data, for tests of a server that goes away mid-job.
class PostgresCluster
{
public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // The test program's cluster, made and started on first use.
    static PostgresCluster& instance();

    // Makes the cluster on the first call; false with errorString() when it cannot run.
    bool start();
    bool stop();
    bool isRunning() const { return m_running; }
    QString errorString() const { return m_error; }

    QString socketFolder() const;
    int port() const { return m_port; }

    // A new, empty database with a name of its own; settings that reach it through the socket
    // as the postgres user, shared mode on.
    SharedSettings newDatabase();
    // The same database over 127.0.0.1 as a user who needs a password.
    SharedSettings overTcp(const SharedSettings& socketSettings, const QString& user) const;
    // Creates a login role with that password (its rights on every table of the database).
    bool createUser(const QString& database, const QString& user, const QString& password);

    // Runs SQL through psql as the postgres user; the output is the rows, unaligned, "|"
    // between fields. False (output holds psql's error) when it failed.
    bool psql(const QString& database, const QString& sql, QString* output = nullptr) const;

private:
    bool run(const QString& program, const QStringList& args, bool asServerUser,
             QString* output = nullptr) const;
    QString tool(const QString& name) const;

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_binaries;
    int m_port = 0;
    int m_databases = 0;
    bool m_running = false;
    QString m_error;
};

// With CI=true a missing server fails the test; elsewhere the test is skipped with the reason.
#define REQUIRE_POSTGRES(cluster)                                                                  \
    do {                                                                                           \
        if (!(cluster).isRunning() && !(cluster).start()) {                                        \
            const QByteArray reason =                                                              \
                ("no PostgreSQL server for the test: " + (cluster).errorString()).toUtf8();        \
            if (qgetenv("CI") == "true")                                                           \
                QFAIL(reason.constData());                                                         \
            QSKIP(reason.constData());                                                             \
        }                                                                                          \
    } while (false)
