/*
 * Builds today's consignment list either from the history file alone or, when the settings say
 * shared, from this desk's rows in the shared history table followed by the local outbox file.
 * Every source feeds addUnique with one shared seen-set, so the first record of a consignment
 * number wins and later repeats from any source are dropped. A database failure is reported
 * through error, and the outbox is read regardless.
 */
#include "core/courier/collection_list.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "core/common/code_page.h"
#include "core/common/job_failure.h"
#include "core/common/seams.h"
#include "core/dispatch/label_job.h"
#include "core/history/file_history.h"
#include "core/history/history_search.h"
#include "core/history/shared_history.h"
#include "core/shared/shared_database.h"
#include "core/shared/shared_settings.h"

namespace collectionlist
{

namespace
{

void addUnique(QList<DispatchRecord>& list, QSet<QString>& seen, DispatchRecord record)
{
    // Records with an empty number are skipped without being marked as seen. A second record
    // numbered 123 after the first is dropped, so a reprint adds nothing.
    if (record.ConsigNo.isEmpty() || seen.contains(record.ConsigNo))
        return;
    seen.insert(record.ConsigNo);
    list.append(std::move(record));
}

void fromFile(const QString& path, const QString& today, QList<DispatchRecord>& list,
              QSet<QString>& seen)
{
    historysearch::Query query;
    query.date = today;
    const historysearch::Matches matches = FileHistory(path).search(query);
    // The search fills absent fields with a marker text, which is turned back into an empty field
    // here.
    const QString empty = QString::fromLatin1(historysearch::EmptyField);
    for (qsizetype m = 0; m < matches.size(); ++m) {
        DispatchRecord r;
        for (int f = 0; f < DispatchRecord::FieldCount; ++f) {
            const QString value = matches.field(m, f);
            r.field(f) = value == empty ? QString() : value;
        }
        addUnique(list, seen, std::move(r));
    }
}

} // namespace

QList<DispatchRecord> todays(const Seams& seams, const QString& today, QString* error)
{
    QList<DispatchRecord> list;
    QSet<QString> seen;
    // Cleared first so that error reports only this call's failure.
    error->clear();
    const SharedSettings settings = SharedSettings::load(seams.dataFolder);
    if (!settings.shared) {
        fromFile(seams.dataFile(QStringLiteral("history.txt")), today, list, seen);
        return list;
    }
    SharedDatabase db(settings);
    if (db.open()) {
        QStringList columns;
        for (const QString& c : SharedDatabase::historyColumns())
            columns << QLatin1Char('"') + c + QLatin1Char('"');
        QSqlQuery q(db.database());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT %1 FROM history WHERE desk = ? AND \"%2\" = ? ORDER BY id")
                      .arg(columns.join(QLatin1Char(',')),
                           SharedDatabase::historyColumns()[recordfield::Date]));
        q.addBindValue(settings.desk);
        // The date is bound after a round trip through Windows-1252, so it holds only characters
        // that code page can represent.
        q.addBindValue(codepage::fromWindows1252(codepage::toWindows1252(today)));
        if (q.exec()) {
            while (q.next()) {
                DispatchRecord r;
                for (int f = 0; f < DispatchRecord::FieldCount; ++f)
                    r.field(f) = q.value(f).toString();
                addUnique(list, seen, std::move(r));
            }
        }
        // Checked after the loop as well as after exec, since stepping through rows can also fail;
        // the rows already read stay in the list.
        if (q.lastError().isValid()) {
            db.fail(QStringLiteral("Reading today's consignments"), q.lastError());
            *error = db.errorString();
        }
    } else {
        *error = db.errorString();
    }
    // Printed here but not yet sent: this desk's as much as those on the server.
    fromFile(SharedHistory::outboxPath(seams.dataFolder), today, list, seen);
    return list;
}

int packages(const DispatchRecord& record)
{
    try {
        // A negative count reads as 0, and a JobFailure from reading the Items field gives 0
        // instead of ending the caller.
        return std::max<int>(labeljob::packageCount(record.Items), 0);
    } catch (const JobFailure&) {
        return 0;
    }
}

} // namespace collectionlist
