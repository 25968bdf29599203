#include "core/shared/desk_copy.h"

#include <algorithm>
#include <array>

#include <dlfcn.h>
#include <libpq-fe.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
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
    X(errorMessage)                                                                                \
    X(resultErrorField)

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
// as a job writes it; the server's text cannot hold U+0000), in UTF-8; escaped for COPY's text
// format, or as it is.
const std::array<QByteArray, 256>& storedBytes(bool escaped)
{
    static const auto table = [](bool escape) {
        std::array<QByteArray, 256> t;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            QByteArray utf8 = c == '"' ? QByteArray("'")
                              : c == 0 ? QByteArray("?")
                                       : codepage::fromWindows1252(QByteArrayView(&c, 1)).toUtf8();
            if (escape)
                utf8.replace("\\", "\\\\")
                    .replace("\t", "\\t")
                    .replace("\n", "\\n")
                    .replace("\r", "\\r");
            t[b] = utf8;
        }
        return t;
    };
    static const std::array<QByteArray, 256> asCopied = table(true);
    static const std::array<QByteArray, 256> asStored = table(false);
    return escaped ? asCopied : asStored;
}

void appendField(QByteArray& to, QByteArrayView field, bool escaped = true)
{
    const auto& table = storedBytes(escaped);
    for (const char c : field) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f && c != '"' && c != '\\')
            to += c;
        else
            to += table[b];
    }
}

// UTF-8 text escaped for COPY's text format.
void appendEscaped(QByteArray& to, QByteArrayView utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            to += "\\\\";
            break;
        case '\t':
            to += "\\t";
            break;
        case '\n':
            to += "\\n";
            break;
        case '\r':
            to += "\\r";
            break;
        default:
            to += c;
        }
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
    QByteArray rows; // COPY text: the 17 fields, desk, ident; a line each
    int count = 0;
    qsizetype streamed = 0; // bytes of rows already sent to the server
    // The pick lists' values of the batch, each once, as history.txt holds them.
    std::array<QSet<QByteArray>, 3> picks;
};

// Pick values already stored by this copy, kept to leave them out of later batches; a list's
// values are forgotten once they take about this many bytes, so that memory stays flat.
constexpr qsizetype KnownPickBytes = 4 << 20;
constexpr qsizetype KnownPickOverhead = 64; // a value's bytes in the set beside its own

// COPY text sent to the server in pieces of about this size while the batch is read.
constexpr qsizetype StreamBytes = 64 << 10;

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
    // n keeps the batch's order, as history.txt holds it.
    if (!q.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS copy_rows (n bigint GENERATED "
                               "BY DEFAULT AS IDENTITY, %1, desk text, ident text) ON COMMIT "
                               "DELETE ROWS")
                    .arg(typed.join(u", "))) ||
        !q.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS copy_refused (n bigint, reason "
                               "text) ON COMMIT DELETE ROWS")) ||
        !q.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS copy_picks (p integer, value "
                               "text) ON COMMIT DELETE ROWS")))
        return broken(q.lastError());

    const QString copyColumns = QStringLiteral("%1, desk, ident").arg(columnList);
    const QByteArray deskBytes = settings.desk.toUtf8();
    QByteArray deskField;
    appendField(deskField, codepage::toWindows1252(settings.desk));
    PGconn* const connection = handleOf(sql);
    const Libpq& pq = libpq();

    // COPY of the given text on the driver's connection; false with the server's reason and
    // the SQLSTATE of its refusal.
    const auto startCopy = [&](const QString& into, QString* why) {
        PGresult* r = pq.exec(connection,
                              QStringLiteral("COPY %1 FROM STDIN").arg(into).toUtf8().constData());
        const bool copying = pq.resultStatus(r) == PGRES_COPY_IN;
        pq.clear(r);
        if (!copying)
            *why = QString::fromUtf8(pq.errorMessage(connection));
        return copying;
    };
    const auto endCopy = [&](bool sent, QString* why, QString* state) {
        sent = pq.putCopyEnd(connection, sent ? nullptr : "not sent") == 1 && sent;
        bool done = sent;
        while (PGresult* result = pq.getResult(connection)) {
            if (pq.resultStatus(result) != PGRES_COMMAND_OK) {
                done = false;
                if (state && state->isEmpty())
                    *state = QString::fromLatin1(pq.resultErrorField(result, PG_DIAG_SQLSTATE));
            }
            pq.clear(result);
        }
        if (!done)
            *why = QString::fromUtf8(pq.errorMessage(connection));
        return done;
    };
    const auto copyWhole = [&](const QString& into, const QByteArray& rows, QString* why,
                               QString* state = nullptr) {
        if (!startCopy(into, why))
            return false;
        return endCopy(pq.putCopyData(connection, rows.constData(), int(rows.size())) == 1, why,
                       state);
    };
    const auto copyFailed = [&](const QString& why) {
        sql.rollback();
        return fail(error, QStringLiteral("Copying the history failed in the shared database: %1")
                               .arg(why.simplified()));
    };

    // The batch's rows into copy_rows: COPY on the driver's connection, or else rows of
    // multi-row INSERTs.
    const auto load = [&](const Batch& batch, QString* why) {
        if (connection)
            return copyWhole(QStringLiteral("copy_rows (%1)").arg(copyColumns), batch.rows, why);
        const QString row = QStringLiteral("(%1?)").arg(
            QStringLiteral("?, ").repeated(int(DispatchRecord::FieldCount) + 1));
        const QList<QByteArray> lines = batch.rows.split('\n');
        constexpr int RowsPerInsert = 50;
        for (qsizetype from = 0; from < batch.count; from += RowsPerInsert) {
            const qsizetype n = std::min<qsizetype>(RowsPerInsert, batch.count - from);
            q.prepare(QStringLiteral("INSERT INTO copy_rows (%1) VALUES %2")
                          .arg(copyColumns, QStringList(n, row).join(u", ")));
            for (qsizetype i = from; i < from + n; ++i)
                for (const QByteArray& field : lines[i].split('\t'))
                    q.addBindValue(decoded(field));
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
    // New values join the pick lists, in blocks, as a job's do, and in the order a job takes
    // them (by code point): a job and a copy adding the same values cannot deadlock.
    const auto pickInsert = [](int p, const QString& values) {
        return QStringLiteral("WITH added AS (INSERT INTO %1 (value) %3 ON CONFLICT DO NOTHING "
                              "RETURNING value) INSERT INTO %2 (n, vals) SELECT count(*), "
                              "string_agg(value, '%4') FROM (SELECT value, (row_number() OVER "
                              "() - 1) / %5 AS b FROM added) a GROUP BY b")
            .arg(SharedDatabase::pickTable(p), SharedDatabase::pickBlocks(p), values,
                 QString(QLatin1Char(SharedDatabase::PickSeparator)))
            .arg(SharedDatabase::PickBlockValues);
    };
    // From the rows a refused batch stored, or from the values a whole batch sent.
    std::array<QString, 3> picksOfRows;
    std::array<QString, 3> picksSent;
    std::array<int, 3> pickField{};
    for (int p = 0; p < int(picksOfRows.size()); ++p) {
        const QString& column = SharedDatabase::pickColumns()[p];
        picksOfRows[p] = pickInsert(
            p,
            QStringLiteral("SELECT v FROM (SELECT DISTINCT \"%1\" AS v FROM copy_rows c WHERE NOT "
                           "EXISTS (SELECT 1 FROM copy_refused f WHERE f.n = c.n)) d ORDER BY "
                           "v COLLATE \"C\"")
                .arg(column));
        picksSent[p] = pickInsert(p, QStringLiteral("SELECT value FROM copy_picks WHERE p = %1 "
                                                    "ORDER BY value COLLATE \"C\"")
                                         .arg(p));
        pickField[p] = int(columns.indexOf(column));
    }
    // Values already stored by this copy are left out of later batches, but for the
    // consignment numbers: a number is seldom printed twice.
    const int numbers =
        int(std::find(SharedDatabase::pickColumns().begin(), SharedDatabase::pickColumns().end(),
                      QStringLiteral("consigno")) -
            SharedDatabase::pickColumns().begin());
    std::array<QSet<QByteArray>, 3> knownPicks;
    std::array<qsizetype, 3> knownPickBytes{};
    const QString presentCount = QStringLiteral(
        "SELECT count(*) FROM copy_rows c WHERE EXISTS (SELECT 1 FROM history h WHERE h.ident = "
        "c.ident)");
    HistoryOutbox aside(SharedHistory::outboxPath(dataFolder));

    // The slow way for a batch: into copy_rows, then what history does not hold yet, row by row
    // when the server refuses a row.
    const auto sendRows = [&](const Batch& batch) {
        QString why;
        if (!sql.transaction())
            return broken(sql.lastError());
        if (!load(batch, &why))
            return copyFailed(why);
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
                return copyFailed(why);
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
        for (const QString& pick : picksOfRows)
            if (!q.exec(pick))
                return broken(q.lastError());
        if (!sql.commit())
            return broken(sql.lastError());
        return true;
    };

    // The quick way: each batch is copied straight into history while it is read, in one
    // transaction with its new pick values. Rows history holds already, or a row the server
    // refuses, stop that COPY; the batch then goes the slow way.
    bool streaming = false;
    const auto startBatch = [&](Batch& batch) {
        if (!connection)
            return true;
        if (!sql.transaction())
            return broken(sql.lastError());
        QString why;
        streaming = startCopy(QStringLiteral("history (%1)").arg(copyColumns), &why);
        if (!streaming)
            return copyFailed(why);
        batch.streamed = 0;
        return true;
    };
    bool streamFailed = false;
    const auto stream = [&](Batch& batch, bool all) {
        const qsizetype size = batch.rows.size() - batch.streamed;
        if (!streaming || streamFailed || (size < StreamBytes && !all) || size == 0)
            return;
        streamFailed =
            pq.putCopyData(connection, batch.rows.constData() + batch.streamed, int(size)) != 1;
        batch.streamed = batch.rows.size();
    };
    const auto send = [&](Batch& batch) {
        if (!streaming)
            return sendRows(batch);
        stream(batch, true);
        streaming = false;
        QString why;
        QString state;
        const bool copied = endCopy(!streamFailed, &why, &state);
        streamFailed = false;
        if (!copied) {
            if (!state.startsWith(QLatin1String("22")) && !state.startsWith(QLatin1String("23")) &&
                !state.startsWith(QLatin1String("54")))
                return copyFailed(why);
            sql.rollback();
            return sendRows(batch);
        }
        // The batch's new pick values as stored, each once, in the order a job takes them.
        std::array<QList<QByteArray>, 3> values;
        for (int p = 0; p < int(values.size()); ++p) {
            for (const QByteArray& v : std::as_const(batch.picks[p])) {
                QByteArray text;
                appendField(text, v, false);
                values[p] << text;
            }
            std::sort(values[p].begin(), values[p].end());
            values[p].erase(std::unique(values[p].begin(), values[p].end()), values[p].end());
        }
        const auto keepPicks = [&](int p) {
            QByteArray text;
            for (const QByteArray& v : std::as_const(values[p])) {
                text += QByteArray::number(p) + '\t';
                appendEscaped(text, v);
                text += '\n';
            }
            if (!copyWhole(QStringLiteral("copy_picks (p, value)"), text, &why))
                return copyFailed(why);
            if (!q.exec(picksSent[p]))
                return broken(q.lastError());
            return true;
        };
        // Numbers are new as a rule: straight into their list, blocks made here; when one is
        // there already, the way of the other lists.
        const auto keepNumbers = [&] {
            if (!q.exec(QStringLiteral("SAVEPOINT numbers")))
                return broken(q.lastError());
            const QList<QByteArray>& numberValues = values[numbers];
            QByteArray text;
            for (const QByteArray& v : numberValues) {
                appendEscaped(text, v);
                text += '\n';
            }
            QString state;
            if (copyWhole(SharedDatabase::pickTable(numbers) + QStringLiteral(" (value)"), text,
                          &why, &state)) {
                QByteArray blocks;
                for (qsizetype from = 0; from < numberValues.size();
                     from += SharedDatabase::PickBlockValues) {
                    const qsizetype to = std::min<qsizetype>(from + SharedDatabase::PickBlockValues,
                                                             numberValues.size());
                    blocks += QByteArray::number(to - from) + '\t';
                    for (qsizetype i = from; i < to; ++i) {
                        if (i > from)
                            blocks += SharedDatabase::PickSeparator;
                        appendEscaped(blocks, numberValues[i]);
                    }
                    blocks += '\n';
                }
                if (!copyWhole(SharedDatabase::pickBlocks(numbers) + QStringLiteral(" (n, vals)"),
                               blocks, &why))
                    return copyFailed(why);
                return true;
            }
            if (!state.startsWith(QLatin1String("23")))
                return copyFailed(why);
            if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT numbers")))
                return broken(q.lastError());
            return keepPicks(numbers);
        };
        for (int p = 0; p < int(values.size()); ++p)
            if (!values[p].isEmpty() && !(p == numbers ? keepNumbers() : keepPicks(p)))
                return false;
        if (!sql.commit())
            return broken(sql.lastError());
        counts.added += batch.count;
        for (int p = 0; p < int(batch.picks.size()); ++p) {
            if (p == numbers)
                continue;
            for (const QByteArray& v : std::as_const(batch.picks[p])) {
                if (knownPickBytes[p] > KnownPickBytes) {
                    knownPicks[p].clear();
                    knownPickBytes[p] = 0;
                }
                knownPicks[p].insert(v);
                knownPickBytes[p] += v.size() + KnownPickOverhead;
            }
        }
        return true;
    };

    HistoryScanner scanner(file);
    Batch batch;
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (bool more = true; more;) {
        more = scanner.next();
        if (more) {
            if (batch.count == 0 && !startBatch(batch))
                return false;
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
            for (qsizetype i = 0; i < qsizetype(fields.size()); ++i) {
                if (i > 0)
                    batch.rows += '\t';
                appendField(batch.rows, fields[i]);
            }
            batch.rows += '\t' + deskField + "\tcopy-" + hash.result().toHex() + '\n';
            for (int p = 0; p < int(batch.picks.size()); ++p) {
                const QByteArrayView v = fields[pickField[p]];
                const QByteArray key = QByteArray::fromRawData(v.data(), v.size());
                if (!knownPicks[p].contains(key) && !batch.picks[p].contains(key))
                    batch.picks[p].insert(QByteArray(v.data(), v.size()));
            }
            ++batch.count;
            ++counts.read;
            stream(batch, false);
        }
        if (batch.count == BatchRecords || (!more && batch.count > 0)) {
            if (!send(batch))
                return false;
            batch.rows.clear();
            batch.count = 0;
            for (QSet<QByteArray>& values : batch.picks)
                values.clear();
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
