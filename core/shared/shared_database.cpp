#include "core/shared/shared_database.h"

#include <algorithm>
#include <atomic>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "core/common/sentence.h"
#include "core/shared/connection_watch.h"

namespace
{

const QString Driver = QStringLiteral("QPSQL");

// Every desk that opens a database not yet set up takes this lock first, so two desks
// starting together create the schema once.
constexpr qint64 SchemaLock = 0x54617672; // "Tavr"

QString newConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("tavrolet-shared-%1").arg(++counter);
}

// The server's text without the driver's "QPSQL: Unable to connect" prefix, on one line.
QString serverText(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    // libpq indents a hint on a line of its own ("Connection refused", then "Is the server
    // running...?"), and a long one wrapped onto lines starting in lower case: each of its
    // sentences becomes a clause of one sentence.
    QStringList clauses;
    for (const QString& line : text.split(u'\n')) {
        QString clause = line.simplified();
        if (clause.isEmpty())
            continue;
        const bool indented = line.front().isSpace();
        if (!clauses.isEmpty() && indented && clause[0].isLower()) {
            clauses.last() += u' ' + clause;
            continue;
        }
        if (!clauses.isEmpty()) {
            if (clauses.last().endsWith(u'.'))
                clauses.last().chop(1);
            if (clause.size() > 1 && clause[0].isUpper() && clause[1].isLower())
                clause[0] = clause[0].toLower();
        }
        clauses << clause;
    }
    return clauses.join(QStringLiteral("; "));
}

// The statements that take a database from one version to the next; entry i makes version
// i + 1. A later version appends its own entry and never changes one before it.
const QList<QStringList>& schemaSteps()
{
    static const QList<QStringList> steps = [] {
        QStringList first;
        QStringList customers;
        for (const QString& c : SharedDatabase::customerColumns())
            customers << QStringLiteral("%1 text NOT NULL DEFAULT ''").arg(c);
        first << QStringLiteral("CREATE TABLE customers (id bigint GENERATED ALWAYS AS IDENTITY "
                                "PRIMARY KEY, %1)")
                     .arg(customers.join(QStringLiteral(", ")));
        QStringList history;
        for (const QString& c : SharedDatabase::historyColumns())
            history << QStringLiteral("\"%1\" text NOT NULL DEFAULT ''").arg(c);
        first << QStringLiteral("CREATE TABLE history (id bigint GENERATED ALWAYS AS IDENTITY "
                                "PRIMARY KEY, %1, desk text NOT NULL DEFAULT '', written "
                                "timestamptz NOT NULL DEFAULT now())")
                     .arg(history.join(QStringLiteral(", ")));
        // The history screen searches these fields and lists the first three.
        for (const char* c : {"deliverto", "postcode", "consigno", "items", "date"})
            first << QStringLiteral("CREATE INDEX history_%1 ON history (\"%1\")")
                         .arg(QLatin1String(c));
        QStringList second;
        // Rows another desk writes while the lists are filled would be missing from them.
        second << QStringLiteral("LOCK TABLE history IN SHARE MODE");
        for (int p = 0; p < int(SharedDatabase::pickColumns().size()); ++p) {
            const QString values = SharedDatabase::pickTable(p);
            const QString blocks = SharedDatabase::pickBlocks(p);
            second << QStringLiteral("CREATE TABLE %1 (value text PRIMARY KEY)").arg(values)
                   << QStringLiteral("INSERT INTO %1 (value) SELECT DISTINCT \"%2\" FROM history")
                          .arg(values, SharedDatabase::pickColumns()[p])
                   << QStringLiteral("CREATE TABLE %1 (n integer NOT NULL, vals text NOT NULL)")
                          .arg(blocks)
                   // Read whole every time: not worth compressing.
                   << QStringLiteral("ALTER TABLE %1 ALTER vals SET STORAGE EXTERNAL").arg(blocks)
                   << QStringLiteral("INSERT INTO %1 (n, vals) SELECT count(*), string_agg(value, "
                                     "'%2') FROM %3 HAVING count(*) > 0")
                          .arg(blocks, QString(QLatin1Char(SharedDatabase::PickSeparator)), values);
        }
        QStringList third;
        // The record's identity, made by the desk that printed it: a resend of rows already
        // stored adds nothing. Rows written before it have none and stay as they are. Each step
        // is safe on a database a later step already reached.
        third << QStringLiteral("ALTER TABLE history ADD COLUMN IF NOT EXISTS ident text")
              << QStringLiteral(
                     "CREATE UNIQUE INDEX IF NOT EXISTS history_ident ON history (ident)");
        // A whole value in a btree index cannot be longer than about 2.7 KB, and the history
        // file holds longer ones: the searched fields are indexed by their start, and the
        // searches check the whole value on the rows it finds.
        for (const char* c : {"deliverto", "postcode", "consigno", "items", "date"})
            third << QStringLiteral("DROP INDEX IF EXISTS history_%1").arg(QLatin1String(c))
                  << QStringLiteral("CREATE INDEX IF NOT EXISTS history_%1_start ON history (%2)")
                         .arg(QLatin1String(c),
                              SharedDatabase::indexedStart(
                                  QStringLiteral("\"%1\"").arg(QLatin1String(c))));
        // The pick lists' values are told apart by their hash, for the same reason.
        for (int p = 0; p < int(SharedDatabase::pickColumns().size()); ++p)
            third << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT IF EXISTS %1_pkey")
                         .arg(SharedDatabase::pickTable(p))
                  << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1_hash ON %1 (md5(value))")
                         .arg(SharedDatabase::pickTable(p));
        return QList<QStringList>{first, second, third};
    }();
    return steps;
}

} // namespace

static_assert(SharedDatabase::SchemaVersion >= 1);

QString SharedDatabase::indexedStart(const QString& value)
{
    return QStringLiteral("left(%1, %2)").arg(value).arg(IndexedChars);
}

namespace
{

// Values per INSERT into a side table.
constexpr qsizetype PickValuesPerInsert = 1000;
// An empty text as a value: the driver would bind a null QString as NULL.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Held while a desk joins a pick list's blocks (one lock per list, from this number on).
constexpr qint64 PickBlocksLock = 0x54617680;

} // namespace

SharedDatabase::SharedDatabase(const SharedSettings& settings)
    : m_settings(settings), m_connectionName(newConnectionName())
{
}

SharedDatabase::~SharedDatabase()
{
    close();
}

const QStringList& SharedDatabase::customerColumns()
{
    static const QStringList names = {QStringLiteral("name"),     QStringLiteral("address1"),
                                      QStringLiteral("address2"), QStringLiteral("town"),
                                      QStringLiteral("county"),   QStringLiteral("postcode"),
                                      QStringLiteral("country"),  QStringLiteral("notes")};
    return names;
}

const QStringList& SharedDatabase::historyColumns()
{
    static const QStringList names = {
        QStringLiteral("no"),       QStringLiteral("deliverto"), QStringLiteral("address1"),
        QStringLiteral("address2"), QStringLiteral("town"),      QStringLiteral("county"),
        QStringLiteral("postcode"), QStringLiteral("att"),       QStringLiteral("items"),
        QStringLiteral("kgs"),      QStringLiteral("pack"),      QStringLiteral("consigno"),
        QStringLiteral("serv"),     QStringLiteral("date"),      QStringLiteral("colour"),
        QStringLiteral("cod"),      QStringLiteral("invno")};
    return names;
}

const std::array<QString, 3>& SharedDatabase::pickColumns()
{
    static const std::array<QString, 3> names = {
        QStringLiteral("deliverto"), QStringLiteral("postcode"), QStringLiteral("consigno")};
    return names;
}

QString SharedDatabase::pickTable(int pick)
{
    return QStringLiteral("pick_") + pickColumns()[pick];
}

QString SharedDatabase::pickBlocks(int pick)
{
    return pickTable(pick) + QStringLiteral("_blocks");
}

bool SharedDatabase::keepPickValues(QSqlQuery& query, std::array<QStringList, 3> values)
{
    // Two desks adding the same new values wait for each other on them. Every desk takes them in
    // one order, table by table and value by value, so neither can hold one the other waits
    // for while waiting itself: no deadlock.
    for (int p = 0; p < int(values.size()); ++p) {
        QStringList& v = values[p];
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        QStringList added;
        for (qsizetype from = 0; from < v.size(); from += PickValuesPerInsert) {
            const qsizetype n = std::min(PickValuesPerInsert, v.size() - from);
            if (!query.prepare(
                    QStringLiteral("INSERT INTO %1 (value) VALUES %2 ON CONFLICT DO "
                                   "NOTHING RETURNING value")
                        .arg(pickTable(p),
                             QStringList(n, QStringLiteral("(?)")).join(QLatin1Char(',')))))
                return false;
            for (qsizetype i = from; i < from + n; ++i)
                query.addBindValue(notNull(v[i]));
            if (!query.exec())
                return false;
            while (query.next())
                added << query.value(0).toString();
        }
        for (qsizetype from = 0; from < added.size(); from += PickBlockValues) {
            const qsizetype n = std::min<qsizetype>(PickBlockValues, added.size() - from);
            if (!query.prepare(
                    QStringLiteral("INSERT INTO %1 (n, vals) VALUES (?, ?)").arg(pickBlocks(p))))
                return false;
            query.addBindValue(int(n));
            query.addBindValue(
                notNull(QStringList(added.sliced(from, n)).join(QLatin1Char(PickSeparator))));
            if (!query.exec())
                return false;
        }
    }
    return true;
}

void SharedDatabase::joinPickBlocks(int pick)
{
    QSqlDatabase db = database();
    if (!db.transaction())
        return;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT pg_try_advisory_xact_lock(?)"));
    q.addBindValue(PickBlocksLock + pick);
    // Another desk joining them now does the same work: leave it to that one.
    if (!q.exec() || !q.next() || !q.value(0).toBool() ||
        !q.exec(QStringLiteral(
                    // A separator put first keeps an empty value: string_to_array('') has none.
                    "WITH gone AS (DELETE FROM %1 WHERE (n < %3 OR n > %4) AND n = length(vals) "
                    "- length(replace(vals, '%2', '')) + 1 RETURNING vals), "
                    "v AS (SELECT u.v, row_number() OVER () - 1 AS i FROM gone, "
                    "unnest(string_to_array('%2' || gone.vals, '%2')) WITH ORDINALITY AS u(v, k) "
                    "WHERE u.k > 1) "
                    "INSERT INTO %1 (n, vals) SELECT count(*), string_agg(v, '%2') FROM v "
                    "GROUP BY i / %4")
                    .arg(pickBlocks(pick), QString(QLatin1Char(PickSeparator)))
                    .arg(PickBlockValues / 2)
                    .arg(PickBlockValues)) ||
        !db.commit())
        db.rollback();
}

bool SharedDatabase::driverAvailable()
{
    return QSqlDatabase::isDriverAvailable(Driver);
}

QString SharedDatabase::describe() const
{
    const QString host =
        m_settings.host.isEmpty() ? QStringLiteral("this computer") : m_settings.host;
    QString text = QStringLiteral("database \"%1\" on %2, port %3")
                       .arg(m_settings.database, host)
                       .arg(m_settings.port);
    if (!m_settings.user.isEmpty())
        text += QStringLiteral(", as user \"%1\"").arg(m_settings.user);
    return text;
}

bool SharedDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase SharedDatabase::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void SharedDatabase::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        connectionwatch::closing(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool SharedDatabase::ensureOpen()
{
    // A new piece of work: what failed before it is no longer the news.
    m_error.clear();
    m_failure = None;
    if (isOpen()) {
        QSqlQuery probe(database());
        if (probe.exec(QStringLiteral("SELECT 1")))
            return true;
    }
    return open();
}

QString SharedDatabase::reasonOf(const QSqlError& error)
{
    // The server's first line says why; its detail repeats the row, which may be long.
    QString text = error.databaseText().trimmed().section(u'\n', 0, 0).trimmed();
    if (text.isEmpty())
        return serverText(error);
    for (const char* level : {"ERROR:", "FATAL:"})
        if (text.startsWith(QLatin1String(level)))
            text = text.mid(int(qstrlen(level))).trimmed();
    constexpr int Longest = 300;
    return text.size() > Longest ? text.left(Longest) + QStringLiteral("...") : text;
}

bool SharedDatabase::fail(const QString& doing, const QSqlError& error)
{
    m_failure = Failed;
    m_error = QStringLiteral("%1 failed in the shared database: %2").arg(doing, serverText(error));
    // A connection that broke under a statement is gone: say so as an unreachable server.
    if (!database().isOpen() || error.type() == QSqlError::ConnectionError)
        m_failure = Unreachable;
    return false;
}

bool SharedDatabase::open()
{
    close();
    m_error.clear();
    m_failure = None;
    m_storedVersion = 0;
    if (!driverAvailable()) {
        m_failure = NoDriver;
        m_error = QStringLiteral("The PostgreSQL driver for Qt (libqt6sql6-psql) is not "
                                 "installed, so the shared database cannot be used.");
        return false;
    }
    if (m_settings.database.isEmpty()) {
        m_failure = Unreachable;
        m_error = QStringLiteral("No shared database is named.");
        return false;
    }
    if (!m_settings.problem.isEmpty()) {
        m_failure = Unreachable;
        m_error = m_settings.problem;
        return false;
    }
    if (!connectionwatch::mayConnect()) {
        m_failure = Unreachable;
        m_error = QStringLiteral("The shared database (%1) stopped answering.").arg(describe());
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(Driver, m_connectionName);
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        db.setDatabaseName(m_settings.database);
        db.setUserName(m_settings.user);
        // The server's statement_timeout cannot help once the server or the network is gone:
        // keepalives find a dead peer while the connection idles, the user timeout while
        // sent bytes wait for an acknowledgement, in a few seconds either way.
        db.setConnectOptions(
            QStringLiteral("connect_timeout=%1;application_name=Tavrolet;keepalives=1;"
                           "keepalives_idle=%2;keepalives_interval=%3;keepalives_count=%4;"
                           "tcp_user_timeout=%5")
                .arg(ConnectTimeoutSeconds)
                .arg(KeepaliveIdleSeconds)
                .arg(KeepaliveIntervalSeconds)
                .arg(KeepaliveCount)
                .arg(UserTimeoutMs));
        if (!db.open()) {
            m_failure = Unreachable;
            m_error = asSentence(QStringLiteral("The shared database (%1) cannot be reached: %2")
                                     .arg(describe(), serverText(db.lastError())));
            db = QSqlDatabase();
            close();
            return false;
        }
        connectionwatch::opened(db);
    }
    if (!createSchema()) {
        close();
        return false;
    }
    return true;
}

bool SharedDatabase::createSchema()
{
    QSqlDatabase db = database();
    const auto readVersion = [&](bool& ok) {
        ok = false;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT to_regclass('tavrolet_schema') IS NOT NULL")) ||
            !q.next())
            return fail(QStringLiteral("Reading the schema version"), q.lastError()), 0;
        if (!q.value(0).toBool())
            return ok = true, 0;
        if (!q.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM tavrolet_schema")) ||
            !q.next())
            return fail(QStringLiteral("Reading the schema version"), q.lastError()), 0;
        ok = true;
        return q.value(0).toInt();
    };
    const auto newer = [&](int version) {
        m_failure = NewerSchema;
        m_error = QStringLiteral("The shared database (%1) was set up by a newer version of "
                                 "Tavrolet (schema version %2; this program knows version %3). "
                                 "It is not used: update Tavrolet on this desk.")
                      .arg(describe())
                      .arg(version)
                      .arg(SchemaVersion);
        return false;
    };

    // Text this database cannot hold would be refused record by record, or stored as other
    // letters: a database in another encoding is not used at all.
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT current_setting('server_encoding')")) || !q.next())
            return fail(QStringLiteral("Reading the database's encoding"), q.lastError());
        const QString encoding = q.value(0).toString();
        if (encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0) {
            m_failure = WrongEncoding;
            m_error = QStringLiteral("The shared database (%1) keeps its text in the encoding %2, "
                                     "which cannot hold every letter a label may carry. It is "
                                     "not used: create the database with the encoding UTF8.")
                          .arg(describe(), encoding);
            return false;
        }
    }

    bool ok = false;
    m_storedVersion = readVersion(ok);
    if (!ok)
        return false;
    if (m_storedVersion > SchemaVersion)
        return newer(m_storedVersion);
    if (m_storedVersion == SchemaVersion)
        return true;

    if (!db.transaction())
        return fail(QStringLiteral("Setting up the tables"), db.lastError());
    QSqlQuery q(db);
    const auto run = [&](const QString& sql) {
        if (q.exec(sql))
            return true;
        fail(QStringLiteral("Setting up the tables"), q.lastError());
        db.rollback();
        return false;
    };
    if (!run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(SchemaLock)) ||
        !run(QStringLiteral("CREATE TABLE IF NOT EXISTS tavrolet_schema (version integer NOT "
                            "NULL)")))
        return false;
    // Another desk may have set it up while this one waited for the lock.
    m_storedVersion = readVersion(ok);
    if (!ok) {
        db.rollback();
        return false;
    }
    if (m_storedVersion > SchemaVersion) {
        db.rollback();
        return newer(m_storedVersion);
    }
    for (int v = m_storedVersion; v < SchemaVersion; ++v)
        for (const QString& sql : schemaSteps()[v])
            if (!run(sql))
                return false;
    if (!run(QStringLiteral("DELETE FROM tavrolet_schema")))
        return false;
    q.prepare(QStringLiteral("INSERT INTO tavrolet_schema (version) VALUES (?)"));
    q.addBindValue(SchemaVersion);
    if (!q.exec()) {
        fail(QStringLiteral("Setting up the tables"), q.lastError());
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        fail(QStringLiteral("Setting up the tables"), db.lastError());
        db.rollback();
        return false;
    }
    m_storedVersion = SchemaVersion;
    return true;
}
