/*
 * Converts customers between CustomerRecord values and plain rows of text, reads the stored ones
 * back from a database file and opens a second, refreshed source on them; storedCustomers walks
 * its source with MoveFirst, Eof and MoveNext and hands the records it collects to customerRows.
 */
#include "customer_rows.h"

#include "core/customers/shared_customer_source.h"

QList<CustomerRecord> customerRecords(const QList<QStringList>& rows)
{
    QList<CustomerRecord> records;
    for (const QStringList& row : rows) {
        CustomerRecord r;
        // Column c of the row becomes value c of the record.
        for (int c = 0; c < row.size(); ++c)
            r.values[c] = row[c];
        records << r;
    }
    return records;
}

QList<QStringList> customerRows(const QList<CustomerRecord>& records)
{
    QList<QStringList> rows;
    for (const CustomerRecord& r : records)
        rows << QStringList(r.values.begin(), r.values.end());
    return rows;
}

QList<QStringList> storedCustomers(const QString& path)
{
    CustomerSource source;
    source.setDatabaseName(path);
    // A failed Refresh gives one row instead of an empty list, so an empty database and one that
    // cannot be opened compare differently.
    if (!source.Refresh())
        return {{QStringLiteral("cannot open")}};
    QList<CustomerRecord> records;
    for (source.MoveFirst(); !source.Eof(); source.MoveNext())
        records << source.current();
    return customerRows(records);
}

std::unique_ptr<CustomerRecordSource> anotherSource(bool shared, const QString& sqlitePath,
                                                    const SharedSettings& settings)
{
    std::unique_ptr<CustomerRecordSource> s;
    if (shared) {
        s = std::make_unique<SharedCustomerSource>(settings);
    } else {
        auto local = std::make_unique<CustomerSource>();
        local->setDatabaseName(sqlitePath);
        s = std::move(local);
    }
    s->Refresh();
    return s;
}
