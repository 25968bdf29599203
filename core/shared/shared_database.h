#pragma once

#include <array>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "core/shared/shared_settings.h"

// One connection to the shared PostgreSQL database, through Qt Sql's QPSQL driver.
//
// Use:
//     SharedDatabase db(SharedSettings::load(dataFolder));
//     if (!db.open()) { show db.errorString(); if (db.failure() == Unreachable) fall back; }
//     QSqlQuery q(db.database()); q.prepare("... WHERE name = ?"); q.addBindValue(v); ...
//
// open() gives up after 3 seconds when the server does not answer (connect_timeout), and a
// connection whose peer is gone fails in a few seconds (keepalives and a TCP user timeout); on
// first use creates the schema (tables customers and history, with a schema version), or
// brings an older one up to date. A database whose text is not in UTF8 is refused, naming its
// encoding. A database whose schema is newer than this program knows is
// refused: nothing is read from or written to it. No password is ever passed: libpq takes it
// from the standard password file (~/.pgpass) or service file. All SQL built on this
// connection binds its values.
// Each object has its own named connection, removed when the object goes; not copyable.
class SharedDatabase
{
public:
    // The schema this program creates and understands.
    static constexpr int SchemaVersion = 3;
    static constexpr int ConnectTimeoutSeconds = 3;
    // A peer that stopped acknowledging is given up after about four seconds.
    static constexpr int KeepaliveIdleSeconds = 2;
    static constexpr int KeepaliveIntervalSeconds = 1;
    static constexpr int KeepaliveCount = 2;
    static constexpr int UserTimeoutMs = 4000;

    enum Failure {
        None,
        NoDriver,      // Qt's PostgreSQL driver is not installed
        Unreachable,   // the server could not be reached or refused the login
        NewerSchema,   // set up by a newer program: refused
        WrongEncoding, // its text is not UTF8: refused
        Failed,        // a statement failed (rights, a broken table, a lost connection)
    };

    explicit SharedDatabase(const SharedSettings& settings);
    ~SharedDatabase();
    SharedDatabase(const SharedDatabase&) = delete;
    SharedDatabase& operator=(const SharedDatabase&) = delete;

    // Connects and makes sure the schema is there; true when the database can be used.
    bool open();
    bool isOpen() const;
    void close();
    // Open and still answering, or opened afresh: a server that went away and came back is
    // reached again (the driver does not notice a lost connection by itself). Clears the last
    // failure, so that failure() tells of the work that follows.
    bool ensureOpen();

    // The open connection (invalid before open() succeeded).
    QSqlDatabase database() const;
    const SharedSettings& settings() const { return m_settings; }

    // Why the last open() or statement failed, in plain words, with the server's own text.
    QString errorString() const { return m_error; }
    Failure failure() const { return m_failure; }
    // For a statement that failed on this connection: records its error, in the same words.
    bool fail(const QString& doing, const class QSqlError& error);
    // The server's own words for an error, on one line.
    static QString reasonOf(const class QSqlError& error);

    // The schema version the database carries; 0 when it has none (not yet set up).
    int storedSchemaVersion() const { return m_storedVersion; }

    // "database on host:port as user", for messages.
    QString describe() const;

    static bool driverAvailable();

    // Column names, in record order: customers' eight (CustomerRecord's order) and history's
    // seventeen (DispatchRecord's order; history also has "desk" and "written").
    static const QStringList& customerColumns();
    static const QStringList& historyColumns();

    // The SQL of the start of a value that the history's indexes hold for the searched
    // fields: whatever the length of the value, it fits a btree index. A search tests it
    // beside the whole value, so that the index finds the rows.
    static QString indexedStart(const QString& value);
    static constexpr int IndexedChars = 200;

    // The history columns the history screen's pick lists are made of, in the screen's order.
    // Each has a side table (pickTable()) of its distinct values, one row each in column
    // "value", which tells the new values from those known; and a table (pickBlocks()) of the
    // same values in blocks, each row values added together ("vals", PickSeparator between
    // them) and their count ("n"). A list is read from its blocks: a row each of a million
    // values would cost far more, and one text of them all makes the server and the driver
    // hold it whole, several times over.
    static const std::array<QString, 3>& pickColumns();
    static QString pickTable(int pick);
    static QString pickBlocks(int pick);
    // Between values in a block: no field holds it (the history file cannot), so a block whose
    // count of separators does not agree with its count of values was written by other means.
    static constexpr char PickSeparator = '"';
    // The most values a block holds; a block of fewer than half as many is small, and one of
    // more (an older program wrote a list as one block) is oversized. joinPickBlocks() takes
    // both kinds.
    static constexpr int PickBlockValues = 4096;
    static bool pickBlockIsSmall(qint64 n) { return n < PickBlockValues / 2; }
    static bool pickBlockIsOversized(qint64 n) { return n > PickBlockValues; }
    // Adds values to the pick lists' side tables (one list per pick column), within the
    // transaction that writes the history rows they come from: the new ones, once each, in
    // new blocks. False when the server refused, the reason in query.lastError().
    static bool keepPickValues(class QSqlQuery& query, std::array<QStringList, 3> values);
    // Joins a pick list's small blocks, and splits blocks holding more than PickBlockValues
    // (an older program wrote a list as one), into blocks of PickBlockValues, so that reading
    // them stays cheap as jobs add theirs. A block whose count disagrees with its separators
    // is left as it is. Nothing is lost when it cannot: the list is then read from the blocks
    // as they are.
    void joinPickBlocks(int pick);

private:
    bool createSchema();

    SharedSettings m_settings;
    QString m_connectionName;
    QString m_error;
    Failure m_failure = None;
    int m_storedVersion = 0;
};
