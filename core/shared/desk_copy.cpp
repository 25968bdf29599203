#include "core/shared/desk_copy.h"

#include <array>

#include <dlfcn.h>
#include <libpq-fe.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "core/common/code_page.h"
#include "core/common/job_failure.h"
#include "core/customers/customer_source.h"
#include "core/customers/shared_customer_source.h"
#include "core/dispatch/record_line.h"
#include "core/history/history_outbox.h"
#include "core/history/history_scanner.h"
#include "core/history/shared_history.h"
#include "core/shared/shared_database.h"

namespace
{

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool DeskCopy::customers(const QString& dataFolder, const SharedSettings& settings, Counts& counts,
                         QString* error)
{
    counts = {};
    const QString path = QDir(dataFolder).filePath(QStringLiteral("db1.mdb"));
    if (!QFile::exists(path))
        return true; // no customers on this desk
    CustomerSource local;
    local.setDatabaseName(path);
    bool whole = false;
    const QList<CustomerRecord> records =
        local.Refresh() ? local.readAll(&whole) : QList<CustomerRecord>();
    if (!whole)
        return fail(error, QStringLiteral("This desk's customer list db1.mdb cannot be read: %1")
                               .arg(local.errorString()));
    counts.read = int(records.size());
    SharedCustomerSource shared(settings);
    if (!shared.Refresh() || !shared.appendMissing(records, &counts.added))
        return fail(error, shared.errorString());
    return true;
}

QString DeskCopy::refusedPath(const QString& dataFolder)
{
    return HistoryOutbox(SharedHistory::outboxPath(dataFolder)).setAsidePath();
}

namespace
{

// Records sent to the server in one batch, one transaction.
constexpr int BatchRecords = 5000;

// libpq's calls, taken from the library Qt's driver loaded, for COPY on the driver's own
// connection; the copy does not link libpq, so that start-up does not load it.
#define LIBPQ_CALLS(X)                                                                             \
    X(exec)                                                                                        \
    X(resultStatus)                                                                                \
    X(clear)                                                                                       \
    X(putCopyData)                                                                                 \
    X(putCopyEnd)                                                                                  \
    X(getResult)                                                                                   \
    X(errorMessage)

struct Libpq {
#define DECLARE_LIBPQ_CALL(name) decltype(&PQ##name) name = nullptr;
    LIBPQ_CALLS(DECLARE_LIBPQ_CALL)
#undef DECLARE_LIBPQ_CALL

    bool whole() const
    {
#define FOUND_LIBPQ_CALL(name) &&name
        return true LIBPQ_CALLS(FOUND_LIBPQ_CALL);
#undef FOUND_LIBPQ_CALL
    }
};

const Libpq& libpq()
{
    static const Libpq calls = [] {
        Libpq c;
        // Kept open for the rest of the run; empty when the driver brought no libpq.
        void* library = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return c;
#define TAKE_LIBPQ_CALL(name)                                                                      \
    c.name = reinterpret_cast<decltype(c.name)>(dlsym(library, "PQ" #name));
        LIBPQ_CALLS(TAKE_LIBPQ_CALL)
#undef TAKE_LIBPQ_CALL
        return c;
    }();
    return calls;
}
#undef LIBPQ_CALLS

PGconn* handleOf(const QSqlDatabase& db)
{
    if (!libpq().whole())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver names the type by libpq's struct.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// Each Windows-1252 byte of history.txt as the table holds it (a double quote as a single one,
// as a job writes it; the server's text cannot hold U+0000), in UTF-8, escaped for COPY's text
// format.
const std::array<QByteArray, 256>& copyBytes()
{
    static const std::array<QByteArray, 256> table = [] {
        std::array<QByteArray, 256> t;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            QByteArray utf8 = c == '"' ? QByteArray("'")
                              : c == 0 ? QByteArray("?")
                                       : codepage::fromWindows1252(QByteArrayView(&c, 1)).toUtf8();
            utf8.replace("\\", "\\\\")
                .replace("\t", "\\t")
                .replace("\n", "\\n")
                .replace("\r", "\\r");
            t[b] = utf8;
        }
        return t;
    }();
    return table;
}

void appendField(QByteArray& to, QByteArrayView field)
{
    const auto& table = copyBytes();
    for (const char c : field) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f && c != '"' && c != '\\')
            to += c;
        else
            to += table[b];
    }
}

QString decoded(QByteArrayView copyText)
{
    // Back from COPY's text format, for the rare batch sent row by row.
    QString text = QString::fromUtf8(copyText);
    QString out = QStringLiteral("");
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar e = text[++i];
        out += e == u't' ? QChar(u'\t') : e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e;
    }
    return out;
}

struct Batch {
    QByteArray rows; // COPY text: n, the 17 fields, desk, ident; a line each
    int count = 0;
};

} // namespace

bool DeskCopy::history(const QString& dataFolder, const SharedSettings& settings, Counts& counts,
                       QString* error, const Progress& progress)
{
    counts = {};
    QFile file(QDir(dataFolder).filePath(QStringLiteral("history.txt")));
    if (!file.exists())
        return true;
    if (!HistoryScanner::open(file))
        return fail(
            error,
            QStringLiteral("This desk's history.txt cannot be read: %1").arg(file.errorString()));
    const qint64 total = file.size();
    if (progress && !progress(0, total)) {
        counts.cancelled = true;
        return true;
    }

    SharedDatabase db(settings);
    if (!db.open())
        return fail(error, db.errorString());
    QSqlDatabase sql = db.database();
    const QStringList& columns = SharedDatabase::historyColumns();
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    const QString columnList = quoted.join(u", ");
    QSqlQuery q(sql);
    q.setForwardOnly(true);
    const auto broken = [&](const QSqlError& e) {
        db.fail(QStringLiteral("Copying the history"), e);
        sql.rollback();
        return fail(error, db.errorString());
    };
    QStringList typed;
    for (const QString& c : quoted)
        typed << c + QStringLiteral(" text");
    if (!q.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS copy_rows (n bigint, %1, desk "
                               "text, ident text) ON COMMIT DELETE ROWS")
                    .arg(typed.join(u", "))) ||
        !q.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS copy_refused (n bigint, reason "
                               "text) ON COMMIT DELETE ROWS")))
        return broken(q.lastError());

    const QString copyColumns = QStringLiteral("n, %1, desk, ident").arg(columnList);
    const QByteArray deskBytes = settings.desk.toUtf8();
    QByteArray deskField;
    appendField(deskField, codepage::toWindows1252(settings.desk));
    PGconn* const connection = handleOf(sql);

    // The batch's rows into copy_rows: COPY on the driver's connection, or else rows of
    // multi-row INSERTs.
    const auto load = [&](const Batch& batch, QString* why) {
        if (connection) {
            const Libpq& pq = libpq();
            PGresult* r = pq.exec(connection, QStringLiteral("COPY copy_rows (%1) FROM STDIN")
                                                  .arg(copyColumns)
                                                  .toUtf8()
                                                  .constData());
            const bool copying = pq.resultStatus(r) == PGRES_COPY_IN;
            pq.clear(r);
            if (!copying) {
                *why = QString::fromUtf8(pq.errorMessage(connection));
                return false;
            }
            bool sent =
                pq.putCopyData(connection, batch.rows.constData(), int(batch.rows.size())) == 1;
            sent = pq.putCopyEnd(connection, sent ? nullptr : "not sent") == 1 && sent;
            bool done = sent;
            while (PGresult* result = pq.getResult(connection)) {
                done = done && pq.resultStatus(result) == PGRES_COMMAND_OK;
                pq.clear(result);
            }
            if (!done)
                *why = QString::fromUtf8(pq.errorMessage(connection));
            return done;
        }
        const QString row = QStringLiteral("(%1?)").arg(
            QStringLiteral("?, ").repeated(int(DispatchRecord::FieldCount) + 2));
        const QList<QByteArray> lines = batch.rows.split('\n');
        constexpr int RowsPerInsert = 50;
        for (qsizetype from = 0; from < batch.count; from += RowsPerInsert) {
            const qsizetype n = std::min<qsizetype>(RowsPerInsert, batch.count - from);
            q.prepare(QStringLiteral("INSERT INTO copy_rows (%1) VALUES %2")
                          .arg(copyColumns, QStringList(n, row).join(u", ")));
            for (qsizetype i = from; i < from + n; ++i) {
                const QList<QByteArray> fields = lines[i].split('\t');
                q.addBindValue(fields.value(0).toLongLong());
                for (qsizetype f = 1; f < fields.size(); ++f)
                    q.addBindValue(decoded(fields[f]));
            }
            if (!q.exec()) {
                *why = SharedDatabase::reasonOf(q.lastError());
                return false;
            }
        }
        return true;
    };

    QStringList rowValues;
    for (const QString& c : quoted)
        rowValues << QStringLiteral("r.") + c;
    const QString insert = QStringLiteral("INSERT INTO history (%1, desk, ident) SELECT %1, desk, "
                                          "ident FROM copy_rows c WHERE NOT EXISTS (SELECT 1 FROM "
                                          "copy_refused f WHERE f.n = c.n) ORDER BY n ON "
                                          "CONFLICT DO NOTHING")
                               .arg(columnList);
    // The slow way, for a batch the server refused: row by row, each refusal noted.
    const QString oneByOne =
        QStringLiteral("DO $$DECLARE r copy_rows; BEGIN FOR r IN SELECT * FROM copy_rows ORDER "
                       "BY n LOOP BEGIN INSERT INTO history (%1, desk, ident) VALUES (%2, r.desk, "
                       "r.ident) ON CONFLICT DO NOTHING; EXCEPTION WHEN data_exception OR "
                       "integrity_constraint_violation OR program_limit_exceeded THEN INSERT "
                       "INTO copy_refused (n, reason) VALUES (r.n, SQLERRM); END; END LOOP; "
                       "END$$")
            .arg(columnList, rowValues.join(u", "));
    // The batch's new values join the pick lists, in blocks, as a job's do.
    QStringList picks;
    for (int p = 0; p < int(SharedDatabase::pickColumns().size()); ++p)
        picks << QStringLiteral("WITH added AS (INSERT INTO %1 (value) SELECT DISTINCT \"%3\" "
                                "FROM copy_rows c WHERE NOT EXISTS (SELECT 1 FROM copy_refused f "
                                "WHERE f.n = c.n) ORDER BY 1 ON CONFLICT DO NOTHING RETURNING "
                                "value) INSERT INTO %2 (n, vals) SELECT count(*), "
                                "string_agg(value, '%4') FROM (SELECT value, (row_number() OVER "
                                "() - 1) / %5 AS b FROM added) a GROUP BY b")
                     .arg(SharedDatabase::pickTable(p), SharedDatabase::pickBlocks(p),
                          SharedDatabase::pickColumns()[p],
                          QString(QLatin1Char(SharedDatabase::PickSeparator)))
                     .arg(SharedDatabase::PickBlockValues);
    const QString presentCount = QStringLiteral(
        "SELECT count(*) FROM copy_rows c WHERE EXISTS (SELECT 1 FROM history h WHERE h.ident = "
        "c.ident)");
    HistoryOutbox aside(SharedHistory::outboxPath(dataFolder));

    const auto send = [&](const Batch& batch) {
        QString why;
        const auto refusedLoad = [&] {
            sql.rollback();
            return fail(error, QStringLiteral("Copying the history failed in the shared "
                                              "database: %1")
                                   .arg(why.simplified()));
        };
        if (!sql.transaction())
            return broken(sql.lastError());
        if (!load(batch, &why))
            return refusedLoad();
        if (q.exec(insert)) {
            counts.added += q.numRowsAffected();
        } else {
            const QString state = q.lastError().nativeErrorCode();
            if (!state.startsWith(QLatin1String("22")) && !state.startsWith(QLatin1String("23")) &&
                !state.startsWith(QLatin1String("54")))
                return broken(q.lastError());
            // Some row the server will not take: the batch again, row by row.
            sql.rollback();
            if (!sql.transaction())
                return broken(sql.lastError());
            if (!load(batch, &why))
                return refusedLoad();
            if (!q.exec(presentCount) || !q.next())
                return broken(q.lastError());
            const int before = q.value(0).toInt();
            if (!q.exec(oneByOne) || !q.exec(presentCount) || !q.next())
                return broken(q.lastError());
            counts.added += q.value(0).toInt() - before;
            if (!q.exec(QStringLiteral("SELECT f.reason, c.ident, %1 FROM copy_rows c JOIN "
                                       "copy_refused f ON f.n = c.n ORDER BY c.n")
                            .arg(columnList)))
                return broken(q.lastError());
            std::vector<HistoryOutbox::Refused> refused;
            while (q.next()) {
                HistoryOutbox::Refused r;
                r.reason = q.value(0).toString();
                r.entry.ident = q.value(1).toString();
                for (int i = 0; i < DispatchRecord::FieldCount; ++i)
                    r.entry.record.field(i) = q.value(i + 2).toString();
                refused.push_back(std::move(r));
            }
            QString asideError;
            if (!aside.setAside(refused, &asideError)) {
                sql.rollback();
                return fail(error, asideError);
            }
            counts.refused += int(refused.size());
        }
        for (const QString& pick : picks)
            if (!q.exec(pick))
                return broken(q.lastError());
        if (!sql.commit())
            return broken(sql.lastError());
        return true;
    };

    HistoryScanner scanner(file);
    Batch batch;
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (bool more = true; more;) {
        more = scanner.next();
        if (more) {
            const HistoryScanner::Fields& fields = scanner.fields();
            const qint64 at = scanner.recordStart();
            // The record's identity: this desk, where it starts, what it holds.
            hash.reset();
            hash.addData(deskBytes);
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&at), sizeof at));
            for (const QByteArrayView f : fields) {
                hash.addData(QByteArrayView("\0", 1));
                hash.addData(f);
            }
            batch.rows += QByteArray::number(at);
            for (const QByteArrayView f : fields) {
                batch.rows += '\t';
                appendField(batch.rows, f);
            }
            batch.rows += '\t' + deskField + "\tcopy-" + hash.result().toHex() + '\n';
            ++batch.count;
            ++counts.read;
        }
        if (batch.count == BatchRecords || (!more && batch.count > 0)) {
            if (!send(batch))
                return false;
            batch.rows.clear();
            batch.count = 0;
            if (progress && !progress(scanner.bytesRead(), total) && more) {
                counts.cancelled = true;
                return true;
            }
        }
    }
    if (scanner.failed())
        return fail(
            error,
            QStringLiteral("This desk's history.txt cannot be read: %1").arg(file.errorString()));
    return true;
}
