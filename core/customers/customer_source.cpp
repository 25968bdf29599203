#include "core/customers/customer_source.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <dlfcn.h>
#include <sqlite3.h>

#include "core/common/caseless.h"

const std::array<QString, CustomerRecord::ColumnCount>& CustomerRecord::columnNames()
{
    static const std::array<QString, ColumnCount> names = {
        QStringLiteral("Name"),    QStringLiteral("Address1"), QStringLiteral("Address2"),
        QStringLiteral("Town"),    QStringLiteral("County"),   QStringLiteral("PostCode"),
        QStringLiteral("Country"), QStringLiteral("Notes")};
    return names;
}

namespace
{

const QString Collation = QStringLiteral("CASELESS");
// Another program may hold the file for a moment; wait that long before a write gives up.
const QString ConnectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000");

// One code point of UTF-8. A malformed byte stands for itself, above every code point, so
// that text another program wrote badly still compares, and only equal to itself.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    const char32_t malformed = 0x110000 + lead;
    if (extra < 0 || lead > 0xF4 || end - p < extra)
        return malformed;
    char32_t c = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return malformed;
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return c;
}

// SQLite's NOCASE folds ASCII only; this is the pick lists' caseless order (É and é, Š and
// š, Œ and œ, Ÿ and ÿ alike), comparing the folded code points in turn.
int compareCaseless(void*, int size1, const void* text1, int size2, const void* text2)
{
    auto p = static_cast<const unsigned char*>(text1);
    auto q = static_cast<const unsigned char*>(text2);
    const auto* end1 = p + size1;
    const auto* end2 = q + size2;
    while (p < end1 && q < end2) {
        const char32_t a = caseless::folded(nextCodePoint(p, end1));
        const char32_t b = caseless::folded(nextCodePoint(q, end2));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return int(p < end1) - int(q < end2);
}

// SQLite as Qt's driver loaded it when it opened the file: the handles these calls take are
// that library's. The program does not link SQLite itself, so that start-up does not load it.
#define DRIVER_SQLITE_CALLS(X)                                                                     \
    X(create_collation_v2)                                                                         \
    X(prepare_v2)                                                                                  \
    X(finalize)                                                                                    \
    X(step)                                                                                        \
    X(errmsg)                                                                                      \
    X(column_int64)                                                                                \
    X(column_text)                                                                                 \
    X(column_bytes)                                                                                \
    X(bind_null)                                                                                   \
    X(bind_text16)                                                                                 \
    X(reset)                                                                                       \
    X(extended_errcode)

struct Sqlite {
#define DECLARE_SQLITE_CALL(name) decltype(&sqlite3_##name) name = nullptr;
    DRIVER_SQLITE_CALLS(DECLARE_SQLITE_CALL)
#undef DECLARE_SQLITE_CALL

    bool whole() const
    {
#define FOUND_SQLITE_CALL(name) &&name
        return true DRIVER_SQLITE_CALLS(FOUND_SQLITE_CALL);
#undef FOUND_SQLITE_CALL
    }
};

const Sqlite& sqlite()
{
    static const Sqlite calls = [] {
        Sqlite c;
        // Kept open for the rest of the run; empty when the driver brought no SQLite of its own.
        void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return c;
#define TAKE_SQLITE_CALL(name)                                                                     \
    c.name = reinterpret_cast<decltype(c.name)>(dlsym(library, "sqlite3_" #name));
        DRIVER_SQLITE_CALLS(TAKE_SQLITE_CALL)
#undef TAKE_SQLITE_CALL
        return c;
    }();
    return calls;
}
#undef DRIVER_SQLITE_CALLS

sqlite3* handleOf(const QSqlDatabase& db)
{
    // Without the driver's SQLite calls the handle is of no use: the file does not open.
    if (!sqlite().whole())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool registerCollation(sqlite3* connection)
{
    return connection &&
           sqlite().create_collation_v2(connection, Collation.toUtf8().constData(), SQLITE_UTF8,
                                        nullptr, compareCaseless, nullptr) == SQLITE_OK;
}

// What went wrong, in the words the user reads after "cannot be opened:" or "could not be
// saved:". The code may be an extended one.
QString reasonFor(int code, const QString& message)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program is using the file");
    case SQLITE_READONLY:
        return QStringLiteral("the file is read-only");
    case SQLITE_FULL:
        return QStringLiteral("the disk is full");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("the file is damaged");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("the database refused it (%1)").arg(message);
    case SQLITE_IOERR:
        return QStringLiteral("the file could not be read or written (%1)").arg(message);
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return QStringLiteral("access to the file was refused (%1)").arg(message);
    default:
        return message.isEmpty() ? QStringLiteral("error %1").arg(code) : message;
    }
}

// A statement run straight on the connection's handle, for the two reads that go over every
// row: Qt's driver fetches each value as UTF-16 into a row of QVariants, which costs several
// times the scan itself at 100,000 customers.
class Scan
{
public:
    Scan(sqlite3* connection, const char* sql) : connection(connection)
    {
        if (connection)
            result = sqlite().prepare_v2(connection, sql, -1, &statement, nullptr);
    }
    ~Scan()
    {
        if (statement)
            sqlite().finalize(statement);
    }
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;

    bool next() { return statement && (result = sqlite().step(statement)) == SQLITE_ROW; }
    bool complete() const { return result == SQLITE_DONE; } // every row read, no error
    QString reason() const
    {
        return reasonFor(result,
                         connection ? QString::fromUtf8(sqlite().errmsg(connection)) : QString());
    }
    qint64 integer(int column) const { return sqlite().column_int64(statement, column); }
    QString text(int column) const { return QString::fromUtf8(utf8(column)); }
    QByteArrayView utf8(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite().column_text(statement, column));
        return QByteArrayView(text, sqlite().column_bytes(statement, column));
    }

private:
    sqlite3* connection = nullptr;
    sqlite3_stmt* statement = nullptr;
    int result = SQLITE_ERROR;
};

// A record's Name and PostCode, in the columns from the one given, onto the search lists;
// an empty value adds nothing.
void listed(const Scan& scan, int column, SearchList& names, SearchList& postCodes)
{
    if (const QByteArrayView name = scan.utf8(column); !name.isEmpty())
        names.appendUtf8(name);
    if (const QByteArrayView postCode = scan.utf8(column + 1); !postCode.isEmpty())
        postCodes.appendUtf8(postCode);
}

// Why the file may not be opened; empty when it may. A file that exists is opened only when
// it starts as an SQLite database does (an empty file is a new database): SQLite would
// otherwise play a stale journal into it or write its own pages over whatever it holds.
QString refusal(const QString& path)
{
    if (QFileInfo(path).isDir())
        return QStringLiteral("it is a folder, not a file");
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read (%1)").arg(file.errorString());
    const QByteArray head = file.read(16);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("the file cannot be read (%1)").arg(file.errorString());
    if (head.isEmpty() && file.size() == 0)
        return {};
    if (head == QByteArray("SQLite format 3\0", 16))
        return {};
    return QStringLiteral("the file is not a customer database");
}

QString columnList()
{
    QStringList names;
    for (const QString& name : CustomerRecord::columnNames())
        names << name;
    return names.join(QStringLiteral(", "));
}

bool isEmpty(const CustomerRecord& record)
{
    return std::all_of(record.values.begin(), record.values.end(),
                       [](const QString& v) { return v.isEmpty(); });
}

} // namespace

struct CustomerSource::State {
    QString path;
    QString connectionName;
    QSqlDatabase db;
    sqlite3* handle = nullptr;              // db's own, for the collation and the whole-table reads
    mutable std::optional<QSqlQuery> fetch; // one record by rowid, prepared once

    // Every record's rowid in record order: position, count and jumps without a query.
    std::vector<qint64> rowids;
    // The index of the current record; -1 before the first (BOF), rowids.size() past the last
    // (EOF). After Delete it is the index the deleted record had, now its follower's.
    qsizetype cursor = -1;
    bool onDeleted = false;
    bool noMatch = false;

    bool adding = false;
    CustomerRecord pending;

    QString error;     // why the last operation that failed did
    QString openError; // why the database could not be opened, while it is not

    mutable std::optional<std::pair<qint64, CustomerRecord>> shown; // the last record fetched

    qsizetype count() const { return qsizetype(rowids.size()); }
    bool hasCurrent() const { return !onDeleted && cursor >= 0 && cursor < count(); }

    bool open(SearchList* names = nullptr, SearchList* postCodes = nullptr);
    bool reopen();
    void close();
    QString closedReason() const;
    bool fail(const QString& reason)
    {
        error = reason;
        return false;
    }
    bool fail(const QSqlError& e)
    {
        return fail(reasonFor(e.nativeErrorCode().toInt(), e.databaseText()));
    }
    bool fail(const Scan& scan) { return fail(handle ? scan.reason() : closedReason()); }
    bool prepareTable();
    bool loadRowids(SearchList* names = nullptr, SearchList* postCodes = nullptr);
    CustomerRecord record(qint64 rowid) const;
    std::optional<qsizetype> indexOf(qint64 rowid) const;
    bool inTransaction(const std::function<bool(QSqlQuery&)>& work);
    bool write(const QString& sql, const QVariantList& values, QVariant* insertedId = nullptr);
};

bool CustomerSource::State::open(SearchList* names, SearchList* postCodes)
{
    if (const QString refused = refusal(path); !refused.isEmpty())
        return fail(refused);
    static QAtomicInteger<quint64> connections;
    connectionName =
        QStringLiteral("customers %1 %2").arg(connections.fetchAndAddRelaxed(1)).arg(path);
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(ConnectOptions);
    if (!db.open())
        return fail(db.lastError());
    handle = handleOf(db);
    if (!registerCollation(handle))
        return fail(QStringLiteral("the database driver cannot compare customers' names"));
    if (!prepareTable() || !loadRowids(names, postCodes))
        return false;
    fetch.emplace(db);
    if (!fetch->prepare(QStringLiteral("SELECT %1 FROM Table1 WHERE rowid = ?").arg(columnList())))
        return fail(fetch->lastError());
    openError.clear();
    return true;
}

// Opens a database that could not be opened before (another program held it a moment ago),
// with no record current.
bool CustomerSource::State::reopen()
{
    if (open()) {
        cursor = -1;
        return true;
    }
    openError = error;
    close();
    return fail(closedReason());
}

QString CustomerSource::State::closedReason() const
{
    const QString file = QFileInfo(path).fileName();
    return openError.isEmpty()
               ? QStringLiteral("the customer list %1 is not open").arg(file)
               : QStringLiteral("the customer list %1 cannot be opened (%2)").arg(file, openError);
}

void CustomerSource::State::close()
{
    rowids.clear();
    cursor = -1;
    onDeleted = false;
    shown.reset();
    if (connectionName.isEmpty())
        return;
    // Every query and handle of the connection goes before the connection itself.
    fetch.reset();
    handle = nullptr;
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    connectionName.clear();
}

// Makes a missing Table1, or a column it lacks; a table that has them all is not written to.
bool CustomerSource::State::prepareTable()
{
    // A view, or a table without row numbers, keeps no records in the order they were added.
    QSqlQuery kind(db);
    kind.setForwardOnly(true);
    if (!kind.exec(QStringLiteral("SELECT type, sql LIKE '%WITHOUT ROWID%' FROM sqlite_master "
                                  "WHERE name = 'Table1' COLLATE NOCASE")))
        return fail(kind.lastError());
    if (kind.next() &&
        (kind.value(0).toString() != QStringLiteral("table") || kind.value(1).toBool()))
        return fail(QStringLiteral("its Table1 is not an ordinary table"));
    kind.finish();

    QSqlQuery info(db);
    info.setForwardOnly(true);
    if (!info.exec(QStringLiteral("PRAGMA table_info(Table1)")))
        return fail(info.lastError());
    QStringList present;
    while (info.next())
        present << info.value(1).toString().toLower();
    info.finish();

    QStringList statements;
    if (present.isEmpty()) {
        QStringList columns;
        for (const QString& name : CustomerRecord::columnNames())
            columns << name + QStringLiteral(" TEXT");
        statements << QStringLiteral("CREATE TABLE Table1 (%1)").arg(columns.join(u", "));
    } else {
        for (const QString& name : CustomerRecord::columnNames())
            if (!present.contains(name.toLower()))
                statements << QStringLiteral("ALTER TABLE Table1 ADD COLUMN %1 TEXT").arg(name);
    }
    return statements.isEmpty() || inTransaction([&](QSqlQuery& q) {
               return std::all_of(statements.begin(), statements.end(),
                                  [&](const QString& sql) { return q.exec(sql); });
           });
}

// The search lists, when asked for, come in the same pass: the file is read once.
bool CustomerSource::State::loadRowids(SearchList* names, SearchList* postCodes)
{
    if (names && postCodes) {
        Scan scan(handle, "SELECT rowid, Name, PostCode FROM Table1 ORDER BY rowid");
        while (scan.next()) {
            rowids.push_back(scan.integer(0));
            listed(scan, 1, *names, *postCodes);
        }
        return scan.complete() || fail(scan);
    }
    Scan scan(handle, "SELECT rowid FROM Table1 ORDER BY rowid");
    while (scan.next())
        rowids.push_back(scan.integer(0));
    return scan.complete() || fail(scan);
}

CustomerRecord CustomerSource::State::record(qint64 rowid) const
{
    if (shown && shown->first == rowid)
        return shown->second;
    CustomerRecord r;
    if (!fetch)
        return r;
    fetch->bindValue(0, rowid);
    const bool found = fetch->exec() && fetch->next();
    if (found) {
        for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
            r.values[c] = fetch->value(c).toString();
    }
    // A statement left open would hold a read lock that keeps other programs from writing.
    fetch->finish();
    if (found) // a read that failed (the file locked for a moment) is tried again next time
        shown.emplace(rowid, r);
    return r;
}

std::optional<qsizetype> CustomerSource::State::indexOf(qint64 rowid) const
{
    const auto it = std::lower_bound(rowids.begin(), rowids.end(), rowid);
    if (it == rowids.end() || *it != rowid)
        return std::nullopt;
    return qsizetype(it - rowids.begin());
}

// All of the work or, on any failure, none of it. The work that fails outside q says why.
bool CustomerSource::State::inTransaction(const std::function<bool(QSqlQuery&)>& work)
{
    if (connectionName.isEmpty())
        return fail(closedReason());
    error.clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN")))
        return fail(q.lastError());
    // The commit is a statement of its own, so that a full disk or a lock it meets is told.
    if (work(q) && q.exec(QStringLiteral("COMMIT")))
        return true;
    if (error.isEmpty())
        fail(q.lastError());
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

// One statement in its own transaction.
bool CustomerSource::State::write(const QString& sql, const QVariantList& values,
                                  QVariant* insertedId)
{
    return inTransaction([&](QSqlQuery& q) {
        if (!q.prepare(sql))
            return false;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            return false;
        if (insertedId)
            *insertedId = q.lastInsertId();
        return true;
    });
}

CustomerSource::CustomerSource() : d(new State) {}

CustomerSource::~CustomerSource()
{
    storeNew();
    d->close();
    delete d;
}

void CustomerSource::setDatabaseName(const QString& path)
{
    d->path = path;
}

bool CustomerSource::Refresh(SearchList* names, SearchList* postCodes)
{
    if (!storeNew())
        return false;
    d->close();
    d->noMatch = false;
    if (!d->open(names, postCodes)) {
        d->openError = d->error;
        d->close();
        // Lists read part of the way would not be all the customers.
        for (SearchList* list : {names, postCodes})
            if (list)
                *list = SearchList();
        return false;
    }
    d->cursor = 0;
    return true;
}

bool CustomerSource::isOpen() const
{
    return !d->connectionName.isEmpty();
}

QString CustomerSource::errorString() const
{
    return d->error;
}

void CustomerSource::MoveFirst()
{
    if (!storeNew())
        return;
    d->onDeleted = false;
    d->cursor = 0;
}

void CustomerSource::MoveLast()
{
    if (!storeNew())
        return;
    d->onDeleted = false;
    d->cursor = d->count() - 1;
}

void CustomerSource::MoveNext()
{
    if (!storeNew())
        return;
    if (d->onDeleted)
        d->onDeleted = false; // the cursor already stands on the deleted record's follower
    else if (d->cursor < d->count())
        ++d->cursor;
}

void CustomerSource::MovePrevious()
{
    if (!storeNew())
        return;
    d->onDeleted = false;
    if (d->cursor >= 0)
        --d->cursor;
}

bool CustomerSource::Eof() const
{
    return d->rowids.empty() || d->cursor >= d->count();
}

int CustomerSource::RecordCount() const
{
    return int(d->count());
}

int CustomerSource::AbsolutePosition() const
{
    return d->hasCurrent() ? int(d->cursor) : -1;
}

void CustomerSource::setAbsolutePosition(int position)
{
    if (!storeNew())
        return;
    if (position < 0 || position >= d->count())
        return;
    d->onDeleted = false;
    d->cursor = position;
}

CustomerRecord CustomerSource::current() const
{
    if (d->adding)
        return d->pending;
    if (!d->hasCurrent())
        return {};
    return d->record(d->rowids[d->cursor]);
}

QString CustomerSource::Fields(const QString& columnName) const
{
    const auto& names = CustomerRecord::columnNames();
    for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
        if (names[c].compare(columnName, Qt::CaseInsensitive) == 0)
            return current().values[c];
    return {};
}

void CustomerSource::AddNew()
{
    if (!storeNew())
        return;
    d->adding = true;
    d->pending = {};
}

bool CustomerSource::isAdding() const
{
    return d->adding;
}

void CustomerSource::setNewField(CustomerRecord::Column column, const QString& value)
{
    if (d->adding && column >= 0 && column < CustomerRecord::ColumnCount)
        d->pending[column] = value;
}

bool CustomerSource::storeNew()
{
    if (!d->adding)
        return true;
    if (isEmpty(d->pending)) {
        d->adding = false; // a record left entirely empty is not stored
        return true;
    }
    if (!isOpen() && !d->reopen())
        return false;
    QVariantList values;
    for (const QString& v : d->pending.values)
        values << (v.isEmpty() ? QVariant() : QVariant(v));
    const QString placeholders = QStringLiteral("?, ").repeated(CustomerRecord::ColumnCount - 1);
    QVariant id;
    if (!d->write(
            QStringLiteral("INSERT INTO Table1 (%1) VALUES (%2?)").arg(columnList(), placeholders),
            values, &id))
        return false;
    d->adding = false;
    const qint64 rowid = id.toLongLong();
    // Normally past every other rowid; kept in order whatever SQLite chose.
    const auto at = std::lower_bound(d->rowids.begin(), d->rowids.end(), rowid);
    const qsizetype index = at - d->rowids.begin();
    d->rowids.insert(at, rowid);
    if (index <= d->cursor && d->cursor >= 0)
        ++d->cursor;
    return true;
}

bool CustomerSource::Delete()
{
    if (d->adding) {
        // Deleting the record being entered throws it away; nothing stored is touched.
        d->adding = false;
        return true;
    }
    if (!d->hasCurrent())
        return d->fail(isOpen() ? QStringLiteral("no customer is shown") : d->closedReason());
    const qint64 rowid = d->rowids[d->cursor];
    if (!d->write(QStringLiteral("DELETE FROM Table1 WHERE rowid = ?"), {rowid}))
        return false;
    d->rowids.erase(d->rowids.begin() + d->cursor);
    d->onDeleted = true;
    d->shown.reset();
    return true;
}

CustomerRecordSource::UpdateResult CustomerSource::Update(const CustomerRecord& loaded,
                                                          const CustomerRecord& changed)
{
    if (d->adding || !d->hasCurrent()) {
        d->fail(isOpen() ? QStringLiteral("no customer is shown") : d->closedReason());
        return UpdateResult::Failed;
    }
    const qint64 rowid = d->rowids[d->cursor];
    QStringList set, same;
    for (const QString& name : CustomerRecord::columnNames()) {
        set << name + QStringLiteral(" = ?");
        // As text, whatever type another program stored; absent as the screen shows it.
        same << QStringLiteral("CAST(coalesce(%1, '') AS TEXT) = ?").arg(name);
    }
    const QString sql =
        QStringLiteral("UPDATE Table1 SET %1 WHERE rowid = ? AND %2")
            .arg(set.join(QStringLiteral(", ")), same.join(QStringLiteral(" AND ")));
    UpdateResult result = UpdateResult::Failed;
    const bool done = d->inTransaction([&](QSqlQuery& q) {
        if (!q.prepare(sql))
            return false;
        for (const QString& v : changed.values)
            q.addBindValue(v.isEmpty() ? QVariant() : QVariant(v)); // absent, as a new record's
        q.addBindValue(rowid);
        for (const QString& v : loaded.values)
            q.addBindValue(v.isNull() ? QStringLiteral("") : v);
        if (!q.exec())
            return false;
        if (q.numRowsAffected() == 1) {
            result = UpdateResult::Stored;
            return true;
        }
        if (!q.prepare(QStringLiteral("SELECT 1 FROM Table1 WHERE rowid = ?")))
            return false;
        q.addBindValue(rowid);
        if (!q.exec())
            return false;
        result = q.next() ? UpdateResult::ChangedMeanwhile : UpdateResult::DeletedMeanwhile;
        q.finish();
        return true;
    });
    // Shown afresh: what was stored, or what someone else left.
    d->shown.reset();
    if (!done)
        return UpdateResult::Failed;
    if (result == UpdateResult::ChangedMeanwhile)
        d->fail(QStringLiteral("someone else changed the customer meanwhile"));
    else if (result == UpdateResult::DeletedMeanwhile)
        d->fail(QStringLiteral("someone else deleted the customer meanwhile"));
    return result;
}

qint64 CustomerSource::Bookmark() const
{
    return d->hasCurrent() ? d->rowids[d->cursor] : -1;
}

void CustomerSource::setBookmark(qint64 bookmark)
{
    if (!storeNew())
        return;
    if (const auto index = d->indexOf(bookmark)) {
        d->onDeleted = false;
        d->cursor = *index;
    }
}

void CustomerSource::FindNext(CustomerRecord::Column column, const QString& value)
{
    d->noMatch = true;
    if (!storeNew())
        return;
    if (column < 0 || column >= CustomerRecord::ColumnCount || !isOpen())
        return;
    const qsizetype first = d->onDeleted ? d->cursor : d->cursor + 1;
    if (first < 0 || first >= d->count())
        return;
    // The column comes from the fixed list, the value is bound: nothing typed reaches the SQL,
    // and '=' knows no wildcards. An absent value equals empty text.
    QSqlQuery q(d->db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT rowid FROM Table1 WHERE rowid >= ? AND rowid <= ? "
                                  "AND coalesce(%1, '') = coalesce(?, '') COLLATE %2 "
                                  "ORDER BY rowid LIMIT 1")
                       .arg(CustomerRecord::columnNames()[column], Collation)))
        return;
    qint64 from = d->rowids[first];
    while (true) {
        q.bindValue(0, from);
        q.bindValue(1, d->rowids.back());
        q.bindValue(2, value);
        if (!q.exec() || !q.next())
            return;
        const qint64 found = q.value(0).toLongLong();
        q.finish();
        if (const auto index = d->indexOf(found)) {
            d->cursor = *index;
            d->onDeleted = false;
            d->noMatch = false;
            return;
        }
        from = found + 1; // a row another program added since Refresh: not in this record set
    }
}

bool CustomerSource::NoMatch() const
{
    return d->noMatch;
}

bool CustomerSource::readSearchLists(SearchList& names, SearchList& postCodes) const
{
    names.reserve(names.size() + d->count());
    postCodes.reserve(postCodes.size() + d->count());
    Scan scan(d->handle, "SELECT Name, PostCode FROM Table1 ORDER BY rowid");
    while (scan.next())
        listed(scan, 0, names, postCodes);
    return scan.complete() || d->fail(scan);
}

QList<CustomerRecord> CustomerSource::readAll(bool* whole) const
{
    QList<CustomerRecord> records;
    records.reserve(d->count());
    Scan scan(d->handle, "SELECT Name, Address1, Address2, Town, County, PostCode, Country, "
                         "Notes FROM Table1 ORDER BY rowid");
    while (scan.next()) {
        CustomerRecord r;
        for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
            r.values[c] = scan.text(c);
        records << std::move(r);
    }
    const bool complete =
        scan.complete() ||
        d->fail(d->handle ? QStringLiteral("the customer list could not be read to its end (%1)")
                                .arg(scan.reason())
                          : d->closedReason());
    if (whole)
        *whole = complete;
    return records;
}

bool CustomerSource::appendAll(const QList<CustomerRecord>& records)
{
    if (!storeNew())
        return false;
    // Straight on the handle: Qt's bound values cost more than the inserts at 100,000 rows.
    const QByteArray sql =
        QStringLiteral("INSERT INTO Table1 (%1) VALUES (%2?)")
            .arg(columnList(), QStringLiteral("?, ").repeated(CustomerRecord::ColumnCount - 1))
            .toUtf8();
    const bool done = d->inTransaction([&](QSqlQuery&) {
        sqlite3_stmt* insert = nullptr;
        bool ok =
            sqlite().prepare_v2(d->handle, sql.constData(), -1, &insert, nullptr) == SQLITE_OK;
        for (qsizetype i = 0; ok && i < records.size(); ++i) {
            for (int c = 0; c < CustomerRecord::ColumnCount; ++c) {
                const QString& v = records[i].values[c];
                // An absent value is stored as NULL, as a record added on the screen is.
                if (v.isEmpty())
                    sqlite().bind_null(insert, c + 1);
                else
                    sqlite().bind_text16(insert, c + 1, v.utf16(), int(v.size() * 2),
                                         SQLITE_TRANSIENT);
            }
            ok = sqlite().step(insert) == SQLITE_DONE && sqlite().reset(insert) == SQLITE_OK;
        }
        if (!ok)
            d->fail(reasonFor(sqlite().extended_errcode(d->handle),
                              QString::fromUtf8(sqlite().errmsg(d->handle))));
        sqlite().finalize(insert);
        return ok;
    });
    d->rowids.clear();
    d->shown.reset();
    d->onDeleted = false;
    d->loadRowids();
    d->cursor = 0;
    return done;
}
