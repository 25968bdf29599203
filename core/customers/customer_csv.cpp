/*
 * Reads customers from CSV bytes into records and writes records back out as CSV. read starts from
 * a fresh object, decodes the bytes and picks the separator, then walks the parsed rows. The first
 * non-blank row either maps columns by their heading synonyms or, if it names none, sets a
 * positional mapping and is read as a record itself. Every non-blank row marks which fields hold
 * anything, which unusedFields later compares with the mapping. Each failure goes through fail,
 * which clears all results and keeps only the message.
 */
#include "core/customers/customer_csv.h"

#include <algorithm>

#include "core/common/code_page.h"
#include "core/common/csv_reading.h"
#include "core/common/csv_text.h"

namespace
{

using Column = CustomerRecord::Column;

// The names each column is known by, keys as headingKey makes them. Country holds the contact
// person and Notes the telephone number, hence their synonyms; a file's own "Country" is a
// country, which no customer field holds.
const std::array<QStringList, CustomerRecord::ColumnCount>& synonyms()
{
    // Entry c lists the keys for column c, so the order must follow CustomerRecord::Column.
    static const std::array<QStringList, CustomerRecord::ColumnCount> names = {
        QStringList{"name", "company", "companyname", "customer", "customername"},
        {"address1", "addressline1", "address", "street", "street1"},
        {"address2", "addressline2", "street2"},
        {"town", "city"},
        {"county", "state", "region", "province"},
        {"postcode", "postzip", "zip", "zipcode", "postalcode"},
        {"att", "attn", "attention", "contact", "contactname", "fao"},
        {"notes", "phone", "phonenumber", "tel", "telephone"}};
    return names;
}

int columnOf(const QString& heading)
{
    // The first column whose synonyms contain the key wins; for example a key of zip gives 5,
    // PostCode, and a key no list holds gives -1.
    const QString key = csvreading::headingKey(heading);
    for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
        if (synonyms()[c].contains(key))
            return c;
    return -1;
}

} // namespace

const std::array<QString, CustomerRecord::ColumnCount>& CustomerCsv::labels()
{
    static const std::array<QString, CustomerRecord::ColumnCount> captions = {
        QStringLiteral("Name"), QStringLiteral("Address 1"), QStringLiteral("Address 2"),
        QStringLiteral("Town"), QStringLiteral("County"),    QStringLiteral("Post / ZIP"),
        QStringLiteral("Att:"), QStringLiteral("Tel.")};
    return captions;
}

// Resets every result first, so a failed read keeps no records, mapping or headings. It returns
// false so callers can return its result directly.
bool CustomerCsv::fail(const QString& message)
{
    *this = CustomerCsv();
    m_error = message;
    return false;
}

bool CustomerCsv::readFile(const QString& path)
{
    QByteArray bytes;
    QString error;
    if (!csvreading::readWhole(path, &bytes, &error))
        return fail(error);
    return read(bytes);
}

bool CustomerCsv::read(QByteArrayView bytes)
{
    *this = CustomerCsv();
    QString text;
    if (!csvreading::decode(bytes, &text, &m_encoding))
        return fail(QStringLiteral("This file is not a text (CSV) file. Nothing was imported."));

    m_separator = csvreading::detectSeparator(text);
    m_mapping.fill(-1);
    bool first = true;
    csvreading::parse(text, m_separator, [&](QStringList& row, int) {
        if (csvreading::blank(row))
            return;
        // m_filled grows to the widest row seen, so fields that only some rows have are still
        // tracked.
        if (m_filled.size() < row.size())
            m_filled.resize(row.size());
        for (qsizetype f = 0; f < row.size(); ++f)
            m_filled[f] = m_filled[f] || !QStringView(row[f]).trimmed().isEmpty();
        if (first) {
            first = false;
            // A heading row names at least one column; without one, columns go by position.
            for (int f = 0; f < row.size(); ++f) {
                const int c = columnOf(row[f]);
                // Only the first field naming a column is used; a later field with the same
                // heading stays unmapped and can show up in unusedFields.
                if (c >= 0 && m_mapping[c] < 0)
                    m_mapping[c] = f;
            }
            if (std::any_of(m_mapping.begin(), m_mapping.end(), [](int f) { return f >= 0; })) {
                m_headings = row;
                return;
            }
            // No heading matched: field c feeds column c, and this first row falls through to be
            // read as a customer.
            for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
                m_mapping[c] = c;
        }
        CustomerRecord record;
        bool outside = false;
        for (int c = 0; c < CustomerRecord::ColumnCount; ++c) {
            const int f = m_mapping[c];
            // A row shorter than the mapping leaves the missing columns empty.
            if (f < 0 || f >= row.size())
                continue;
            record.values[c] = csvtext::unguarded(row[f]);
            outside = outside || !codepage::toWindows1252Exactly(record.values[c]);
        }
        m_records << std::move(record);
        // The record was just appended, so the size is its 1-based number.
        if (outside)
            m_outside << int(m_records.size());
    });
    // The message depends on whether a heading row was found.
    if (m_records.isEmpty())
        return fail(m_headings.isEmpty()
                        ? QStringLiteral("This file holds no customers. Nothing was imported.")
                        : QStringLiteral("This file holds no customers, only headings. Nothing "
                                         "was imported."));
    return true;
}

QList<int> CustomerCsv::unusedFields() const
{
    QList<int> unused;
    // A filled field is unused when no column maps to it; with positional mapping these are fields
    // 8 and beyond.
    for (int f = 0; f < m_filled.size(); ++f)
        if (m_filled[f] && std::find(m_mapping.begin(), m_mapping.end(), f) == m_mapping.end())
            unused << f;
    return unused;
}

QByteArray CustomerCsv::write(const QList<CustomerRecord>& records)
{
    QList<QStringList> rows;
    rows.reserve(records.size() + 1);
    // The screen's captions form the heading row, followed by one row per record in the given
    // order.
    rows << QStringList(labels().begin(), labels().end());
    for (const CustomerRecord& r : records)
        rows << QStringList(r.values.begin(), r.values.end());
    return csvtext::document(rows);
}

bool CustomerCsv::writeFile(const QString& path, const QList<CustomerRecord>& records,
                            QString* error)
{
    return csvtext::save(path, write(records), error);
}
