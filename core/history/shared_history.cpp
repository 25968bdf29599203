#include "core/history/shared_history.h"

#include <algorithm>
#include <array>

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "core/common/code_page.h"
#include "core/common/job_failure.h"
#include "core/dispatch/record_field.h"
#include "core/dispatch/record_line.h"
#include "core/history/history_scanner.h"
#include "core/shared/shared_database.h"

namespace
{

using namespace recordfield;

// A pick list read from more small blocks than this has them joined, for the next reading.
constexpr qsizetype JoinBlocksAfter = 32;

// The fields of the pick lists, in SharedDatabase::pickColumns()' order.
constexpr std::array<int, 3> pickFields = {DeliverTo, PostCode, ConsigNo};

QString columnList()
{
    QStringList quoted;
    for (const QString& c : SharedDatabase::historyColumns())
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

QString column(int field)
{
    return QLatin1Char('"') + SharedDatabase::historyColumns()[field] + QLatin1Char('"');
}

// A field as history.txt would give it back. The server's text cannot hold U+0000 at all.
QString asFileHolds(const QString& text)
{
    QString out = codepage::fromWindows1252(codepage::toWindows1252(recordline::storable(text)));
    out.replace(QChar(0), QLatin1Char('?'));
    return out;
}

// Rows are read a page at a time, each page a query of its own after the last id read: a
// cancelled reading waits for the rest of one page only, where the driver would first read
// every row of one query to its end.
constexpr int PageRows = 1000;

// The ids of the history table start at 1.
constexpr qint64 BeforeFirstId = 0;

// The statement of one page of history rows, oldest first: the id, then the record's fields.
QString pageStatement(const QString& condition = {})
{
    return QStringLiteral("SELECT id,%1 FROM history WHERE id > ?%2 ORDER BY id LIMIT %3")
        .arg(columnList(),
             condition.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(condition))
        .arg(PageRows);
}

// The record lines of the history table's rows, made page by page as they are read, so that the
// history is never held whole in memory. The progress is asked between pages.
class QueryLines : public QIODevice
{
public:
    QueryLines(QSqlQuery& query, const ScanProgress& progress)
        : m_query(query), m_progress(progress)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool cancelled() const { return m_cancelled; }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        m_lines.remove(0, m_at);
        m_at = 0;
        while (m_lines.size() < maxSize && !m_ended) {
            if (!m_query.isActive() || !m_query.next()) {
                if (!nextPage())
                    break;
                continue;
            }
            ++m_rows;
            m_after = m_query.value(0).toLongLong();
            QStringList fields;
            for (int i = 0; i < DispatchRecord::FieldCount; ++i)
                fields << m_query.value(i + 1).toString();
            m_lines += recordline::encode(fields);
        }
        const qint64 n = std::min<qint64>(maxSize, m_lines.size() - m_at);
        if (n == 0 && m_failed)
            return -1;
        std::copy_n(m_lines.constData() + m_at, n, data);
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // False at the end: the last page was short, the reading failed or was cancelled.
    bool nextPage()
    {
        if (m_query.lastError().isValid())
            return fail();
        if (m_pages > 0 && m_rows < PageRows)
            return m_ended = true, false;
        if (m_pages > 0 && m_progress && !m_progress(0)) {
            m_cancelled = true;
            return m_ended = true, false;
        }
        m_query.addBindValue(m_after);
        if (!m_query.exec())
            return fail();
        ++m_pages;
        m_rows = 0;
        return true;
    }
    bool fail()
    {
        m_ended = m_failed = true;
        setErrorString(m_query.lastError().text());
        return false;
    }

    QSqlQuery& m_query;
    ScanProgress m_progress;
    QByteArray m_lines;
    qsizetype m_at = 0;
    qint64 m_after = BeforeFirstId;
    int m_pages = 0;
    int m_rows = 0;
    bool m_ended = false;
    bool m_failed = false;
    bool m_cancelled = false;
};

} // namespace

SharedHistory::SharedHistory(SharedSettings settings, QString outboxPath)
    : m_settings(std::move(settings)), m_outbox(std::move(outboxPath))
{
}

SharedHistory::~SharedHistory() = default;

QString SharedHistory::outboxPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("historyoutbox.txt"));
}

qsizetype SharedHistory::waiting(const QString& outboxPath)
{
    return HistoryOutbox(outboxPath).count();
}

historysearch::PickLists SharedHistory::pickLists(const ScanProgress&)
{
    SharedDatabase db(m_settings);
    if (!db.open()) {
        m_error = db.errorString();
        return {};
    }
    m_error.clear();
    const auto failed = [&](const QSqlQuery& q) {
        db.fail(QStringLiteral("Reading the pick lists"), q.lastError());
        m_error = db.errorString();
        return historysearch::PickLists{};
    };
    // Each list comes as a few blocks of values, each split at once here. Their count of values
    // is checked against their separators: a value holding one was written by other means, and
    // that list is then read a row each.
    QStringList blocks;
    for (int p = 0; p < 3; ++p)
        blocks << QStringLiteral("SELECT %1, n, vals FROM %2")
                      .arg(p)
                      .arg(SharedDatabase::pickBlocks(p));
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    if (!q.exec(blocks.join(QStringLiteral(" UNION ALL "))))
        return failed(q);
    // The values are distinct already: no use telling them apart as they come.
    std::array<PickValues::Builder, 3> builders{PickValues::Builder(0), PickValues::Builder(0),
                                                PickValues::Builder(0)};
    std::array<bool, 3> rowByRow{};
    std::array<qsizetype, 3> small{};
    std::array<bool, 3> oversized{};
    while (q.next()) {
        const int p = q.value(0).toInt();
        const qint64 count = q.value(1).toLongLong();
        if (p < 0 || p >= 3 || rowByRow[p])
            continue;
        const QByteArray joined = codepage::toWindows1252(q.value(2).toString());
        if (count < 1 || joined.count(SharedDatabase::PickSeparator) != count - 1) {
            rowByRow[p] = true;
            continue;
        }
        small[p] += SharedDatabase::pickBlockIsSmall(count);
        oversized[p] = oversized[p] || SharedDatabase::pickBlockIsOversized(count);
        for (qsizetype from = 0;;) {
            const qsizetype end = joined.indexOf(SharedDatabase::PickSeparator, from);
            builders[p].add(
                QByteArrayView(joined).sliced(from, (end < 0 ? joined.size() : end) - from));
            if (end < 0)
                break;
            from = end + 1;
        }
    }
    if (q.lastError().isValid())
        return failed(q);
    q.finish();
    std::array<PickValues, 3> picks;
    for (int p = 0; p < 3; ++p) {
        if (rowByRow[p]) {
            PickValues::Builder builder(0);
            QSqlQuery rows(db.database());
            rows.setForwardOnly(true);
            if (!rows.exec(
                    QStringLiteral("SELECT value FROM %1").arg(SharedDatabase::pickTable(p))))
                return failed(rows);
            while (rows.next())
                builder.add(codepage::toWindows1252(rows.value(0).toString()));
            if (rows.lastError().isValid())
                return failed(rows);
            builders[p] = std::move(builder);
        }
        picks[p] = std::move(builders[p]).sorted();
    }
    for (int p = 0; p < 3; ++p)
        if (small[p] > JoinBlocksAfter || oversized[p])
            db.joinPickBlocks(p);
    return {std::move(picks[0]), std::move(picks[1]), std::move(picks[2]), 0};
}

historysearch::Matches SharedHistory::search(const historysearch::Query& query,
                                             const ScanProgress& progress)
{
    // The marker finds the empty fields, and the fields that hold the marker itself.
    QStringList tests;
    QVariantList values;
    for (const historysearch::Test& test : historysearch::tests(query)) {
        // The server's text holds no U+0000, and a bound value would end at it.
        if (test.wanted.contains('\0'))
            continue;
        const bool marker = test.wanted == QByteArrayView(historysearch::EmptyField);
        // The index holds the start of each value; the whole value is tested beside it.
        const QString c = column(test.field);
        tests << QString::fromLatin1(marker ? "(%1 IN ('', %2) AND %3 IN ('', ?))"
                                            : "(%1 = %2 AND %3 = ?)")
                     .arg(SharedDatabase::indexedStart(c),
                          SharedDatabase::indexedStart(QStringLiteral("?")), c);
        const QString wanted = codepage::fromWindows1252(test.wanted);
        values << wanted << wanted;
    }
    historysearch::Matches matches;
    if (tests.isEmpty())
        return matches;

    SharedDatabase db(m_settings);
    if (!db.open()) {
        m_error = db.errorString();
        return matches;
    }
    m_error.clear();
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    const auto failed = [&] {
        db.fail(QStringLiteral("Searching the history"), q.lastError());
        m_error = db.errorString();
        return matches;
    };
    if (!q.prepare(pageStatement(tests.join(QStringLiteral(" OR ")))))
        return failed();
    std::array<QByteArray, DispatchRecord::FieldCount> bytes;
    HistoryScanner::Fields fields;
    // The rows come as they are found, so there is no total to tell.
    for (qint64 after = BeforeFirstId;;) {
        q.addBindValue(after);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            return failed();
        int rows = 0;
        while (q.next()) {
            ++rows;
            after = q.value(0).toLongLong();
            for (int i = 0; i < DispatchRecord::FieldCount; ++i) {
                bytes[i] = codepage::toWindows1252(q.value(i + 1).toString());
                fields[i] = bytes[i];
            }
            matches.append(fields);
        }
        if (q.lastError().isValid())
            return failed();
        if (rows < PageRows)
            break;
        if (progress && !progress(0)) {
            matches.setCancelled(true);
            break;
        }
    }
    return matches;
}

dispatchstatistics::Result SharedHistory::statistics(QDate from, QDate to, const QLocale& locale,
                                                     const dispatchstatistics::Progress& progress)
{
    const auto failed = [&](const QString& error) {
        m_error = error;
        dispatchstatistics::Result result;
        result.from = from;
        result.to = to;
        result.error = error;
        return result;
    };
    SharedDatabase db(m_settings);
    if (!db.open())
        return failed(db.errorString());
    m_error.clear();
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    if (!q.prepare(pageStatement())) {
        db.fail(QStringLiteral("Reading the history"), q.lastError());
        return failed(db.errorString());
    }
    QueryLines lines(q, progress);
    dispatchstatistics::Result result =
        dispatchstatistics::gather(lines, from, to, locale, progress);
    if (lines.cancelled() && !result.cancelled)
        result.cancelled = true;
    if (lines.failed()) {
        db.fail(QStringLiteral("Reading the history"), q.lastError());
        result.error = db.errorString();
    }
    if (!result.error.isEmpty())
        m_error = result.error;
    return result;
}

namespace
{

// A refusal of the row itself (a value it cannot hold, a rule of the table it breaks), which
// sending again cannot mend; anything else (the connection, a timeout, a lock) may pass.
bool refusedForGood(const QSqlError& error, const QSqlDatabase& connection)
{
    const QString state = error.nativeErrorCode();
    return connection.isOpen() && error.type() != QSqlError::ConnectionError &&
           (state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23")) ||
            state.startsWith(QLatin1String("54")));
}

QString consignmentOf(const DispatchRecord& record)
{
    const QString number = record.field(ConsigNo);
    return number.size() > 40 ? number.left(40) + QStringLiteral("...") : number;
}

} // namespace

bool SharedHistory::send(const std::vector<HistoryOutbox::Entry>& fresh)
{
    SharedDatabase db(m_settings);
    if (!db.open()) {
        m_error = db.errorString();
        if (m_outbox.firstTellingOf(m_error))
            m_outbox.notify(m_error);
        return false;
    }
    // What waits goes first, so that the table keeps the order the labels were printed in.
    std::vector<HistoryOutbox::Entry> all;
    std::vector<HistoryOutbox::Refused> refused;
    QString readError;
    if (!m_outbox.read(all, refused, &readError)) {
        m_error = QStringLiteral("The waiting consignments (%1) cannot be read: %2")
                      .arg(m_outbox.path(), readError);
        return false;
    }
    const bool outboxHeld = !all.empty() || !refused.empty();
    all.insert(all.end(), fresh.begin(), fresh.end());
    if (all.empty() && refused.empty()) {
        m_error.clear();
        return true;
    }

    QSqlDatabase connection = db.database();
    QSqlQuery q(connection);
    QString marks = QStringLiteral("?");
    for (int i = 0; i <= DispatchRecord::FieldCount; ++i)
        marks += QStringLiteral(",?");
    // A resend of a row already stored (its commit was not seen, or the outbox was not
    // emptied after it) adds nothing.
    const QString insert = QStringLiteral("INSERT INTO history (%1,desk,ident) VALUES (%2) ON "
                                          "CONFLICT DO NOTHING")
                               .arg(columnList(), marks);
    const auto insertRow = [&](const HistoryOutbox::Entry& e) {
        for (int i = 0; i < DispatchRecord::FieldCount; ++i)
            q.bindValue(i, asFileHolds(e.record.field(i)));
        // A desk without a name is stored as '', which the column takes; a null it refuses.
        q.bindValue(DispatchRecord::FieldCount,
                    m_settings.desk.isNull() ? QStringLiteral("") : m_settings.desk);
        q.bindValue(DispatchRecord::FieldCount + 1,
                    e.ident.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : e.ident);
        return q.exec();
    };
    const auto picksOf = [](const HistoryOutbox::Entry& e, std::array<QStringList, 3>& picks) {
        for (int p = 0; p < int(pickFields.size()); ++p)
            picks[p] << asFileHolds(e.record.field(pickFields[p]));
    };
    // One transaction, which a server that answers but stalls (a lock held elsewhere) must not
    // hold for long either. With oneByOne each row goes in a savepoint of its own, so that one
    // the server refuses for good is set aside and the others go on.
    QSqlError error;
    const auto attempt = [&](bool oneByOne) {
        if (!connection.transaction()) {
            error = connection.lastError();
            return false;
        }
        const auto failed = [&](const QSqlError& e) {
            error = e;
            connection.rollback();
            return false;
        };
        if (!q.exec(QStringLiteral("SET LOCAL statement_timeout = %1")
                        .arg(SharedDatabase::ConnectTimeoutSeconds * 1000)) ||
            !q.prepare(insert))
            return failed(q.lastError());
        std::array<QStringList, 3> picks;
        for (const HistoryOutbox::Entry& e : all) {
            if (!oneByOne) {
                if (!insertRow(e))
                    return failed(q.lastError());
                picksOf(e, picks);
                continue;
            }
            std::array<QStringList, 3> own;
            picksOf(e, own);
            QSqlQuery mark(connection);
            if (!mark.exec(QStringLiteral("SAVEPOINT row")))
                return failed(mark.lastError());
            if (!insertRow(e) || !SharedDatabase::keepPickValues(q, std::move(own))) {
                const QSqlError rowError = q.lastError();
                if (!refusedForGood(rowError, connection) ||
                    !mark.exec(QStringLiteral("ROLLBACK TO SAVEPOINT row")))
                    return failed(rowError);
                refused.push_back({e, SharedDatabase::reasonOf(rowError)});
            }
            if (!mark.exec(QStringLiteral("RELEASE SAVEPOINT row")) || !q.prepare(insert))
                return failed(mark.lastError());
        }
        if (!oneByOne && !SharedDatabase::keepPickValues(q, std::move(picks)))
            return failed(q.lastError());
        if (!connection.commit())
            return failed(connection.lastError());
        return true;
    };
    const std::size_t damaged = refused.size();
    if (!attempt(false) && (!refusedForGood(error, connection) || !attempt(true))) {
        refused.resize(damaged);
        db.fail(QStringLiteral("Writing the history"), error);
        m_error = db.errorString();
        if (m_outbox.firstTellingOf(m_error))
            m_outbox.notify(m_error);
        return false;
    }
    m_error.clear();
    m_outbox.failuresOver();
    // Only now: had the commit failed, the outbox would still hold them.
    std::vector<HistoryOutbox::Entry> stillWaiting;
    QString asideError;
    if (!m_outbox.setAside(refused, &asideError)) {
        for (const HistoryOutbox::Refused& r : refused)
            stillWaiting.push_back(r.entry);
        m_error = QStringLiteral("The shared database refused %1 consignments, which wait on "
                                 "this desk: %2")
                      .arg(refused.size())
                      .arg(asideError);
        m_outbox.notify(m_error);
    } else if (!refused.empty()) {
        QStringList which;
        for (const HistoryOutbox::Refused& r : refused)
            which << QStringLiteral("%1 (%2)").arg(consignmentOf(r.entry.record), r.reason);
        m_error =
            QStringLiteral("The shared database refused %1 for good: %2. %3 kept in %4.")
                .arg(refused.size() == 1 ? QStringLiteral("a consignment")
                                         : QStringLiteral("%1 consignments").arg(refused.size()),
                     which.join(QStringLiteral("; ")),
                     refused.size() == 1 ? QStringLiteral("It is") : QStringLiteral("They are"),
                     QDir::toNativeSeparators(m_outbox.setAsidePath()));
        m_outbox.notify(m_error);
    }
    if (outboxHeld && !m_outbox.clear()) {
        m_error = QStringLiteral("The waiting consignments were sent, but %1 could not be "
                                 "emptied: remove it by hand, or they are sent again.")
                      .arg(m_outbox.path());
        m_outbox.notify(m_error);
        return true;
    }
    if (!stillWaiting.empty()) {
        try {
            m_outbox.append(stillWaiting);
        } catch (const JobFailure&) {
        }
    }
    return true;
}

void SharedHistory::append(const std::vector<DispatchRecord>& records)
{
    // Each consignment's identity is made now, as it is printed, and kept with it until the
    // server has it.
    std::vector<HistoryOutbox::Entry> entries;
    entries.reserve(records.size());
    for (const DispatchRecord& r : records)
        entries.push_back({r, HistoryOutbox::newIdent()});
    if (send(entries))
        return;
    const QString why = m_error;
    m_outbox.append(entries);
    m_error = why;
}

bool SharedHistory::sendOutbox()
{
    if (waiting(m_outbox.path()) == 0)
        return true;
    return send({});
}
