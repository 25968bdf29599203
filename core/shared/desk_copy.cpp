#include "core/shared/desk_copy.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include "core/common/job_failure.h"
#include "core/customers/customer_source.h"
#include "core/customers/shared_customer_source.h"
#include "core/dispatch/record_line.h"
#include "core/shared/shared_database.h"

namespace
{

// Rows per INSERT: 18 values each.
constexpr int RowsPerInsert = 50;
// Held while a desk copies its history in, so two copies of one desk do not both add it.
constexpr qint64 HistoryCopyLock = 0x54617674;

QString key(const QStringList& fields)
{
    return fields.join(QChar(0));
}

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

bool DeskCopy::history(const QString& dataFolder, const SharedSettings& settings, Counts& counts,
                       QString* error)
{
    counts = {};
    QList<QStringList> records;
    QFile file(QDir(dataFolder).filePath(QStringLiteral("history.txt")));
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("This desk's history.txt cannot be read: %1")
                                   .arg(file.errorString()));
        try {
            RecordLineReader reader(file);
            while (!reader.atEnd())
                records << reader.readRecord().fields();
        } catch (const JobFailure& failure) {
            return fail(error, QStringLiteral("This desk's history.txt cannot be read: %1")
                                   .arg(failure.message()));
        }
    }
    counts.read = int(records.size());
    if (records.isEmpty())
        return true;

    SharedDatabase db(settings);
    if (!db.open())
        return fail(error, db.errorString());
    QSqlDatabase sql = db.database();
    const QStringList columns = SharedDatabase::historyColumns();
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    const auto broken = [&](const QSqlError& e) {
        db.fail(QStringLiteral("Copying the history"), e);
        sql.rollback();
        return fail(error, db.errorString());
    };
    if (!sql.transaction())
        return broken(sql.lastError());
    QSqlQuery q(sql);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
    q.addBindValue(HistoryCopyLock);
    if (!q.exec())
        return broken(q.lastError());
    // What the table holds for this desk already, as counts of equal records.
    q.prepare(QStringLiteral("SELECT %1 FROM history WHERE desk = ?").arg(quoted.join(u", ")));
    q.addBindValue(settings.desk);
    if (!q.exec())
        return broken(q.lastError());
    QHash<QString, int> present;
    while (q.next()) {
        QStringList fields;
        for (int c = 0; c < columns.size(); ++c)
            fields << q.value(c).toString();
        ++present[key(fields)];
    }
    QList<const QStringList*> missing;
    for (const QStringList& r : records) {
        int& there = present[key(r)];
        if (there > 0)
            --there;
        else
            missing << &r;
    }
    const QString row = QStringLiteral("(%1?)").arg(QStringLiteral("?, ").repeated(columns.size()));
    for (qsizetype from = 0; from < missing.size(); from += RowsPerInsert) {
        const qsizetype n = std::min<qsizetype>(RowsPerInsert, missing.size() - from);
        q.prepare(QStringLiteral("INSERT INTO history (%1, desk) VALUES %2")
                      .arg(quoted.join(u", "), QStringList(n, row).join(u", ")));
        for (qsizetype i = from; i < from + n; ++i) {
            for (const QString& v : *missing[i])
                q.addBindValue(v.isNull() ? QStringLiteral("") : v);
            q.addBindValue(settings.desk);
        }
        if (!q.exec())
            return broken(q.lastError());
    }
    std::array<QStringList, 3> picks;
    for (int p = 0; p < int(picks.size()); ++p) {
        const qsizetype c = columns.indexOf(SharedDatabase::pickColumns()[p]);
        for (const QStringList* r : missing)
            picks[p] << r->value(c);
    }
    if (!SharedDatabase::keepPickValues(q, std::move(picks)))
        return broken(q.lastError());
    if (!sql.commit())
        return broken(sql.lastError());
    counts.added = int(missing.size());
    return true;
}
