/*
 * Puts the shared PostgreSQL customers table behind the CustomerRecordSource interface. It holds
 * only the ascending list of record ids and a cursor into it, and it reads a record's fields from
 * the server when they are asked for. Every move, jump and search first stores a record being
 * added through storeNew and goes no further when that fails, so the cursor never leaves an
 * unsaved record behind. Writes run in transactions or as single statements, and after a bulk
 * append the ids are read afresh and the cursor goes back to the first record. Errors are kept in
 * m_error by fail(), which prefers the database's own message.
 */
#include "core/customers/shared_customer_source.h"

#include <algorithm>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "core/common/code_page.h"
#include "core/shared/shared_database.h"

namespace
{

// Rows per INSERT when many records go in at once: a few hundred values per statement.
constexpr int RowsPerInsert = 100;
// Held while a desk copies its customers in, so two desks copying at once add each once.
constexpr qint64 CopyLock = 0x54617673;

// The columns in the order CustomerRecord::values is read and bound everywhere below, so SELECT,
// INSERT and UPDATE line up with the values by position.
QString columnList()
{
    return SharedDatabase::customerColumns().join(QStringLiteral(", "));
}

// Every letter of Windows-1252 that has a lower-case form, and that form, for translate():
// a fold that does not hang on the server's locale, as CustomerSource's does not on SQLite's.
const std::pair<QString, QString>& caseLetters()
{
    // Built once, on first use. For each byte from 0x20 to 0xFF, the Windows-1252 character and
    // its lower-case form are kept at matching places, for example 'A' in first at the index of
    // 'a' in second. A byte is left out when it decodes to more than one unit or has no different
    // single-unit lower form, so both strings always have the equal length translate() needs.
    static const std::pair<QString, QString> letters = [] {
        std::pair<QString, QString> l;
        for (int b = 0x20; b <= 0xFF; ++b) {
            const QString c = codepage::fromWindows1252(QByteArray(1, char(b)));
            const QString lower = c.toLower();
            if (c.size() == 1 && lower.size() == 1 && lower != c) {
                l.first += c;
                l.second += lower;
            }
        }
        return l;
    }();
    return letters;
}

// Puts a NUL after each field, so field boundaries count: {"AB", ""} gives "AB\0\0" and {"A", "B"}
// gives "A\0B\0", which are two different keys.
QString key(const CustomerRecord& r)
{
    QString k;
    for (const QString& v : r.values)
        k += v + QChar(0); // a separator no typed text holds
    return k;
}

} // namespace

SharedCustomerSource::SharedCustomerSource(const SharedSettings& settings)
    : m_db(std::make_unique<SharedDatabase>(settings))
{
}

SharedCustomerSource::~SharedCustomerSource()
{
    // A record still being added is stored before the connection goes; its result cannot be
    // reported from here.
    storeNew();
}

bool SharedCustomerSource::unreachable() const
{
    // None is no failure and Failed is a statement that failed, so every other kind counts as the
    // server not being reached.
    return m_db->failure() != SharedDatabase::None && m_db->failure() != SharedDatabase::Failed;
}

bool SharedCustomerSource::isOpen() const
{
    return m_db->isOpen();
}

bool SharedCustomerSource::connect()
{
    if (m_db->ensureOpen())
        return true;
    m_error = m_db->errorString();
    return false;
}

// Always returns false, so callers can return it directly. The database's own message wins, and
// doing is used only when that message is empty; fail({}) just copies the database's message.
bool SharedCustomerSource::fail(const QString& doing)
{
    m_error = m_db->errorString();
    if (m_error.isEmpty())
        m_error = doing;
    return false;
}

bool SharedCustomerSource::loadIds()
{
    QSqlQuery q(m_db->database());
    q.setForwardOnly(true);
    std::vector<qint64> ids;
    // The SharedDatabase failure is recorded first and fail({}) then copies its message; the comma
    // makes the line return fail's false.
    if (!q.exec(QStringLiteral("SELECT id FROM customers ORDER BY id")))
        return m_db->fail(QStringLiteral("Reading the customers"), q.lastError()), fail({});
    // q.size() is -1 when the driver cannot tell the row count, hence the clamp to zero.
    ids.reserve(size_t(std::max(0, q.size())));
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    // ORDER BY id keeps m_ids ascending, which the binary search in indexOf relies on; the old
    // list is replaced only once the read has finished.
    m_ids = std::move(ids);
    return true;
}

bool SharedCustomerSource::Refresh(SearchList* names, SearchList* postCodes)
{
    // A pending addition must go in first, or it would be missing from the ids read below.
    if (!storeNew())
        return false;
    m_noMatch = false;
    m_onDeleted = false;
    m_shown.reset();
    m_ids.clear();
    // Until the ids are loaded there is no current record, so a failing connect or read leaves the
    // source before its first record.
    m_cursor = -1;
    if (!connect() || !loadIds())
        return false;
    m_cursor = 0;
    // readSearchLists appends in id order and skips empty values, so the two lists can be shorter
    // than the record count. On failure both lists are emptied rather than left partly filled.
    if (names && postCodes && !readSearchLists(*names, *postCodes)) {
        *names = SearchList();
        *postCodes = SearchList();
        return false;
    }
    return true;
}

bool SharedCustomerSource::hasCurrent() const
{
    // Right after Delete the cursor names the follower, which has not been shown yet, so there is
    // no current record until a move.
    return !m_onDeleted && m_cursor >= 0 && m_cursor < qsizetype(m_ids.size());
}

std::optional<qsizetype> SharedCustomerSource::indexOf(qint64 id) const
{
    // Binary search on the ascending ids: in {3, 5, 9}, 5 is found at index 1 and 4 gives nothing.
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    if (it == m_ids.end() || *it != id)
        return std::nullopt;
    return qsizetype(it - m_ids.begin());
}

void SharedCustomerSource::MoveFirst()
{
    if (!storeNew())
        return;
    m_onDeleted = false;
    m_cursor = 0;
}

void SharedCustomerSource::MoveLast()
{
    if (!storeNew())
        return;
    m_onDeleted = false;
    // On an empty list this gives -1, before the first record.
    m_cursor = qsizetype(m_ids.size()) - 1;
}

void SharedCustomerSource::MoveNext()
{
    if (!storeNew())
        return;
    // After Delete the cursor already names the follower, so the move only clears the flag. Past
    // the last record the cursor stays at size().
    if (m_onDeleted)
        m_onDeleted = false;
    else if (m_cursor < qsizetype(m_ids.size()))
        ++m_cursor;
}

void SharedCustomerSource::MovePrevious()
{
    if (!storeNew())
        return;
    m_onDeleted = false;
    // Stops at -1 and never goes below it.
    if (m_cursor >= 0)
        --m_cursor;
}

bool SharedCustomerSource::Eof() const
{
    // An empty list is always at its end, while -1 on a non-empty list is before the first record,
    // not at the end.
    return m_ids.empty() || m_cursor >= qsizetype(m_ids.size());
}

int SharedCustomerSource::AbsolutePosition() const
{
    return hasCurrent() ? int(m_cursor) : -1;
}

void SharedCustomerSource::setAbsolutePosition(int position)
{
    // A position out of range leaves the cursor where it was.
    if (!storeNew() || position < 0 || position >= qsizetype(m_ids.size()))
        return;
    m_onDeleted = false;
    m_cursor = position;
}

CustomerRecord SharedCustomerSource::current() const
{
    // While a record is being added, the pending record is what is shown.
    if (m_adding)
        return m_pending;
    if (!hasCurrent())
        return {};
    const qint64 id = m_ids[size_t(m_cursor)];
    // One record is cached by its id; m_shown is mutable because this method is const.
    if (m_shown && m_shown->first == id)
        return m_shown->second;
    CustomerRecord r;
    QSqlQuery q(m_db->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM customers WHERE id = ?").arg(columnList()));
    q.addBindValue(id);
    // When another desk has deleted the row, the query returns nothing, so the record comes back
    // empty and is not cached.
    if (q.exec() && q.next()) {
        for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
            r.values[c] = q.value(c).toString();
        m_shown.emplace(id, r);
    }
    return r;
}

void SharedCustomerSource::AddNew()
{
    if (!storeNew())
        return;
    m_adding = true;
    m_pending = {};
}

void SharedCustomerSource::setNewField(CustomerRecord::Column column, const QString& value)
{
    // Ignored when no addition is under way or the column is out of range.
    if (m_adding && column >= 0 && column < CustomerRecord::ColumnCount)
        m_pending[column] = value;
}

// The records in one statement per RowsPerInsert rows, inside the caller's transaction; the
// new ids in order when asked for.
bool SharedCustomerSource::insert(const QList<CustomerRecord>& records, QList<qint64>* ids)
{
    QSqlQuery q(m_db->database());
    // One placeholder per column; with eight columns this is "(?, ?, ?, ?, ?, ?, ?, ?)".
    const QString row = QStringLiteral("(%1?)").arg(
        QStringLiteral("?, ").repeated(CustomerRecord::ColumnCount - 1));
    for (qsizetype from = 0; from < records.size(); from += RowsPerInsert) {
        // 250 records go in as chunks of 100, 100 and 50 rows. An empty list runs no statement and
        // succeeds.
        const qsizetype n = std::min<qsizetype>(RowsPerInsert, records.size() - from);
        QStringList rows(n, row);
        if (!q.prepare(QStringLiteral("INSERT INTO customers (%1) VALUES %2 RETURNING id")
                           .arg(columnList(), rows.join(QStringLiteral(", ")))))
            return m_db->fail(QStringLiteral("Adding customers"), q.lastError());
        // A null string is bound as an empty one, so no field is stored as NULL; the '='
        // conditions in Update and FindNext would never match a NULL.
        for (qsizetype i = from; i < from + n; ++i)
            for (const QString& v : records[i].values)
                q.addBindValue(v.isNull() ? QStringLiteral("") : v);
        if (!q.exec())
            return m_db->fail(QStringLiteral("Adding customers"), q.lastError());
        // RETURNING gives one id per row, and the ids are collected only when the ids list is
        // given.
        while (ids && q.next())
            ids->append(q.value(0).toLongLong());
    }
    return true;
}

bool SharedCustomerSource::storeNew()
{
    if (!m_adding)
        return true;
    if (std::all_of(m_pending.values.begin(), m_pending.values.end(),
                    [](const QString& v) { return v.isEmpty(); })) {
        m_adding = false; // a record left entirely empty is not stored
        return true;
    }
    if (!connect())
        return false;
    QSqlDatabase db = m_db->database();
    QList<qint64> ids;
    if (!db.transaction())
        return m_db->fail(QStringLiteral("Adding a customer"), db.lastError()), fail({});
    // Exactly one id must come back. On any failure the error SharedDatabase already recorded is
    // kept, the transaction is undone, and m_adding stays set, so the pending record survives and
    // every move refuses to leave it.
    if (!insert({m_pending}, &ids) || ids.size() != 1 || !db.commit()) {
        if (m_db->failure() == SharedDatabase::None)
            m_db->fail(QStringLiteral("Adding a customer"), db.lastError());
        db.rollback();
        return fail({});
    }
    m_adding = false;
    // The new id goes into its ascending place, and the cursor moves up when the id lands at or
    // before it, so the cursor keeps naming the same record. Example: ids {3, 5, 9} with the
    // cursor at 1 on id 5; the new id 4 lands at index 1, so the cursor becomes 2 and still names
    // 5. When the cursor is at size(), it stays past the last record.
    const auto at = std::lower_bound(m_ids.begin(), m_ids.end(), ids[0]);
    const qsizetype index = at - m_ids.begin();
    m_ids.insert(at, ids[0]);
    if (index <= m_cursor && m_cursor >= 0)
        ++m_cursor;
    return true;
}

bool SharedCustomerSource::Delete()
{
    // Deleting a record that is still being added only drops it; nothing reaches the server.
    if (m_adding) {
        m_adding = false;
        return true;
    }
    if (!hasCurrent()) {
        m_error = isOpen() ? QStringLiteral("no customer is shown")
                           : QStringLiteral("the shared customer list is not open");
        return false;
    }
    QSqlQuery q(m_db->database());
    q.prepare(QStringLiteral("DELETE FROM customers WHERE id = ?"));
    q.addBindValue(m_ids[size_t(m_cursor)]);
    // One statement: the server runs it as a transaction of its own.
    if (!q.exec())
        return m_db->fail(QStringLiteral("Deleting the customer"), q.lastError()), fail({});
    // The cursor index is kept, so it now names the follower, or size() when the last record was
    // deleted.
    m_ids.erase(m_ids.begin() + m_cursor);
    m_onDeleted = true;
    m_shown.reset();
    return true;
}

CustomerRecordSource::UpdateResult SharedCustomerSource::Update(const CustomerRecord& loaded,
                                                                const CustomerRecord& changed)
{
    if (m_adding || !hasCurrent()) {
        m_error = isOpen() ? QStringLiteral("no customer is shown")
                           : QStringLiteral("the shared customer list is not open");
        return UpdateResult::Failed;
    }
    if (!connect())
        return UpdateResult::Failed;
    const qint64 id = m_ids[size_t(m_cursor)];
    m_shown.reset(); // shown afresh: what was stored, or what another desk left
    QStringList set, same;
    for (const QString& column : SharedDatabase::customerColumns()) {
        set << column + QStringLiteral(" = ?");
        same << column + QStringLiteral(" = ?");
    }
    // The row as it was loaded is the condition: another desk's change is never written over.
    QSqlQuery q(m_db->database());
    // The placeholders run SET values first, then the id, then the WHERE columns, and the binds
    // below follow that same order.
    q.prepare(QStringLiteral("UPDATE customers SET %1 WHERE id = ? AND %2")
                  .arg(set.join(QStringLiteral(", ")), same.join(QStringLiteral(" AND "))));
    for (const QString& v : changed.values)
        q.addBindValue(v.isNull() ? QStringLiteral("") : v);
    q.addBindValue(id);
    for (const QString& v : loaded.values)
        q.addBindValue(v.isNull() ? QStringLiteral("") : v);
    const auto failed = [this](const QSqlQuery& query) {
        m_db->fail(QStringLiteral("Saving the customer"), query.lastError());
        fail({});
        return UpdateResult::Failed;
    };
    if (!q.exec())
        return failed(q);
    // Exactly one row means the loaded values still matched. Otherwise a second query tells
    // whether the row is still there, so another desk changed it, or gone, so another desk deleted
    // it.
    if (q.numRowsAffected() == 1)
        return UpdateResult::Stored;
    QSqlQuery there(m_db->database());
    there.prepare(QStringLiteral("SELECT 1 FROM customers WHERE id = ?"));
    there.addBindValue(id);
    if (!there.exec())
        return failed(there);
    if (there.next()) {
        m_error = QStringLiteral("another desk changed the customer meanwhile");
        return UpdateResult::ChangedMeanwhile;
    }
    m_error = QStringLiteral("another desk deleted the customer meanwhile");
    return UpdateResult::DeletedMeanwhile;
}

qint64 SharedCustomerSource::Bookmark() const
{
    // The record's id, which stays valid across inserts and deletes where an index would not; -1
    // when there is no current record.
    return hasCurrent() ? m_ids[size_t(m_cursor)] : -1;
}

void SharedCustomerSource::setBookmark(qint64 bookmark)
{
    if (!storeNew())
        return;
    // An id not in this record set leaves the cursor unchanged.
    if (const auto index = indexOf(bookmark)) {
        m_onDeleted = false;
        m_cursor = *index;
    }
}

void SharedCustomerSource::FindNext(CustomerRecord::Column column, const QString& value)
{
    // Set first, so that every early return below reports no match.
    m_noMatch = true;
    if (!storeNew())
        return;
    if (column < 0 || column >= CustomerRecord::ColumnCount || !isOpen())
        return;
    // After Delete the follower has not been visited yet, so the search starts on it; otherwise it
    // starts on the record after the current one.
    const qsizetype first = m_onDeleted ? m_cursor : m_cursor + 1;
    if (first < 0 || first >= qsizetype(m_ids.size()))
        return;
    // The column comes from the fixed list; the value and the letters are bound, and '='
    // knows no wildcards.
    QSqlQuery q(m_db->database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT id FROM customers WHERE id >= ? AND id <= ? AND "
                                  "translate(%1, ?, ?) = translate(?, ?, ?) ORDER BY id LIMIT 1")
                       .arg(SharedDatabase::customerColumns()[column])))
        return;
    // The column and the value both go through translate() with the same letter pairs, so "SMITH"
    // finds "Smith".
    const auto& [upper, lower] = caseLetters();
    // The id range runs from the first record to search up to the last id this record set knows.
    qint64 from = m_ids[size_t(first)];
    while (true) {
        for (const QVariant& v :
             {QVariant(from), QVariant(m_ids.back()), QVariant(upper), QVariant(lower),
              QVariant(value.isNull() ? QStringLiteral("") : value), QVariant(upper),
              QVariant(lower)})
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return;
        const qint64 found = q.value(0).toLongLong();
        // An id the server finds but m_ids lacks is skipped by searching again just past it. The
        // loop ends when no row matches or a statement fails, and then m_noMatch is still true.
        if (const auto index = indexOf(found)) {
            m_cursor = *index;
            m_onDeleted = false;
            m_noMatch = false;
            return;
        }
        from = found + 1; // another desk's addition since Refresh: not in this record set
    }
}

bool SharedCustomerSource::readSearchLists(SearchList& names, SearchList& postCodes) const
{
    QSqlQuery q(m_db->database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name, postcode FROM customers ORDER BY id")))
        return const_cast<SharedCustomerSource*>(this)->fail(
            QStringLiteral("the shared customer list is not open"));
    while (q.next()) {
        if (const QString name = q.value(0).toString(); !name.isEmpty())
            names.append(name);
        if (const QString postCode = q.value(1).toString(); !postCode.isEmpty())
            postCodes.append(postCode);
    }
    return true;
}

QList<CustomerRecord> SharedCustomerSource::readAll(bool* whole) const
{
    QList<CustomerRecord> records;
    QSqlQuery q(m_db->database());
    q.setForwardOnly(true);
    // whole tells the caller only whether the query ran; records can be empty either way.
    const bool ok =
        q.exec(QStringLiteral("SELECT %1 FROM customers ORDER BY id").arg(columnList()));
    while (ok && q.next()) {
        CustomerRecord r;
        for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
            r.values[c] = q.value(c).toString();
        records << std::move(r);
    }
    if (!ok) {
        auto* self = const_cast<SharedCustomerSource*>(this);
        // The statement's error is recorded only while the connection is open.
        if (isOpen())
            self->m_db->fail(QStringLiteral("Reading the customers"), q.lastError());
        self->fail(QStringLiteral("the shared customer list is not open"));
    }
    if (whole)
        *whole = ok;
    return records;
}

bool SharedCustomerSource::appendAll(const QList<CustomerRecord>& records)
{
    if (!storeNew() || !connect())
        return false;
    QSqlDatabase db = m_db->database();
    // Short-circuits: a failed begin runs no insert and a failed insert no commit, and the
    // rollback undoes every chunk already inserted.
    bool done = db.transaction() && insert(records, nullptr) && db.commit();
    if (!done) {
        if (m_db->failure() == SharedDatabase::None)
            m_db->fail(QStringLiteral("Adding customers"), db.lastError());
        db.rollback();
        fail({});
    }
    // Whether or not the rows went in, the cache and the ids are reset and the cursor is put on
    // the first record.
    m_shown.reset();
    m_onDeleted = false;
    loadIds();
    m_cursor = 0;
    return done;
}

bool SharedCustomerSource::appendMissing(const QList<CustomerRecord>& records, int* added)
{
    *added = 0;
    if (!storeNew() || !connect())
        return false;
    QSqlDatabase db = m_db->database();
    const auto rollback = [&](const QString& doing) {
        if (m_db->failure() == SharedDatabase::None)
            m_db->fail(doing, db.lastError());
        db.rollback();
        return fail({});
    };
    if (!db.transaction())
        return rollback(QStringLiteral("Copying the customers"));
    QSqlQuery lock(db);
    // A transaction-scoped advisory lock on CopyLock: a second desk copying at the same time waits
    // here until this transaction ends, and its readAll then sees these rows.
    lock.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
    lock.addBindValue(CopyLock);
    if (!lock.exec())
        return m_db->fail(QStringLiteral("Copying the customers"), lock.lastError()), rollback({});
    bool whole = false;
    // Read inside the transaction and under the lock. A partial read could let duplicates through,
    // so it ends the copy.
    const QList<CustomerRecord> present = readAll(&whole);
    if (!whole)
        return rollback(QStringLiteral("Copying the customers"));
    QSet<QString> seen;
    seen.reserve(present.size() + records.size());
    for (const CustomerRecord& r : present)
        seen.insert(key(r));
    QList<CustomerRecord> missing;
    for (const CustomerRecord& r : records) {
        const QString k = key(r);
        // Each key is added as soon as its record is taken, so a record repeated within records
        // goes in only once.
        if (!seen.contains(k)) {
            seen.insert(k);
            missing << r;
        }
    }
    // *added is set only after the commit, so it stays 0 on any failure.
    if (!insert(missing, nullptr) || !db.commit())
        return rollback(QStringLiteral("Copying the customers"));
    *added = int(missing.size());
    m_shown.reset();
    m_onDeleted = false;
    loadIds();
    m_cursor = 0;
    return true;
}
