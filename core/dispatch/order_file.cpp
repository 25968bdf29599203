/*
 * Reads an order file into lines of fields plus a guessed mapping of order fields to columns. read
 * resets the object, decodes the bytes, detects the separator and parses the text row by row. The
 * first non-blank row is taken as headings only if at least one of them matches a synonym;
 * otherwise every row is an order and fields go by position. Every failure goes through fail,
 * which clears everything read so far and keeps only the message, so a failed read never leaves
 * partial lines behind.
 */
#include "core/dispatch/order_file.h"

#include <algorithm>

#include "core/common/csv_reading.h"
#include "core/common/csv_text.h"

namespace
{

// The names shops and spreadsheets give each field, keys as csvreading::headingKey makes them.
const std::array<QStringList, OrderFile::FieldCount>& synonyms()
{
    // Built once on first use. fieldOf tries these lists in Field order and takes the first list
    // that holds the key.
    static const std::array<QStringList, OrderFile::FieldCount> names = {
        QStringList{"name", "company", "companyname", "shiptoname", "shippingname", "deliveryname",
                    "deliverto", "customer", "customername", "recipient"},
        {"address1", "addressline1", "address", "street", "street1", "shippingaddress1",
         "shiptoaddress1", "shippingstreet"},
        {"address2", "addressline2", "street2", "shippingaddress2", "shiptoaddress2"},
        {"town", "city", "shippingcity", "shiptocity"},
        {"county", "state", "region", "province", "shippingprovince", "shippingstate",
         "shiptostate"},
        {"postcode", "postzip", "zip", "zipcode", "postalcode", "shippingzip", "shiptozip",
         "shippingpostcode"},
        {"att", "attn", "attention", "contact", "contactname", "fao"},
        {"phone", "phonenumber", "tel", "telephone", "shippingphone", "shiptophone"},
        {"items", "quantity", "qty", "packages", "parcels", "noitems", "nopackages",
         "lineitemquantity"},
        {"weight", "kg", "kgs", "weightkg", "weightkgs", "grossweight"},
        {"package", "pack", "packagetype", "packaging"},
        {"consignment", "consignmentnumber", "consignmentno", "consigno", "trackingnumber",
         "tracking", "trackingno"},
        {"service", "serv", "shippingmethod", "shippingservice"},
        {"cod", "cashondelivery"},
        {"invoice", "invoicenumber", "invoiceno", "invno", "ordernumber", "order", "orderno",
         "orderid", "name1"}};
    return names;
}

int fieldOf(const QString& heading)
{
    const QString key = csvreading::headingKey(heading);
    for (int f = 0; f < OrderFile::FieldCount; ++f)
        if (synonyms()[f].contains(key))
            return f;
    return -1;
}

} // namespace

const std::array<QString, OrderFile::FieldCount>& OrderFile::labels()
{
    static const std::array<QString, FieldCount> captions = {
        QStringLiteral("Deliver To"),
        QStringLiteral("Address 1"),
        QStringLiteral("Address 2"),
        QStringLiteral("Town"),
        QStringLiteral("County"),
        QStringLiteral("Postcode"),
        QStringLiteral("Att"),
        QStringLiteral("Phone"),
        QStringLiteral("No. Packages"),
        QStringLiteral("Gross Weight (kgs)"),
        QStringLiteral("Type of Package"),
        QStringLiteral("Consignment Note Number"),
        QStringLiteral("Service"),
        QStringLiteral("COD"),
        QStringLiteral("Invoice No")};
    return captions;
}

bool OrderFile::fail(const QString& message)
{
    *this = OrderFile();
    m_error = message;
    return false;
}

bool OrderFile::readFile(const QString& path)
{
    QByteArray bytes;
    QString error;
    if (!csvreading::readWhole(path, &bytes, &error))
        return fail(error);
    return read(bytes);
}

bool OrderFile::read(QByteArrayView bytes)
{
    *this = OrderFile();
    QString text;
    if (!csvreading::decode(bytes, &text, &m_encoding))
        return fail(QStringLiteral("This file is not a text (CSV) file. No orders were read."));
    m_separator = csvreading::detectSeparator(text);
    m_matched.fill(-1);
    bool first = true;
    csvreading::parse(text, m_separator, [&](QStringList& row, int line) {
        // Blank rows are skipped entirely: they neither count as the first row nor widen the
        // column count.
        if (csvreading::blank(row))
            return;
        // The column count is the widest row seen, the heading row included.
        m_columns = std::max(m_columns, int(row.size()));
        if (first) {
            first = false;
            for (int c = 0; c < row.size(); ++c) {
                const int f = fieldOf(row[c]);
                // Only the leftmost column naming a field keeps it: with two "Qty" columns, Items
                // takes the first.
                if (f >= 0 && m_matched[f] < 0)
                    m_matched[f] = c;
            }
            // The heading row is kept as it was written and is not added to the lines.
            if (std::any_of(m_matched.begin(), m_matched.end(), [](int c) { return c >= 0; })) {
                m_headings = row;
                return;
            }
            // No heading matched, so this row is itself an order and field f is read from column
            // f.
            for (int f = 0; f < FieldCount; ++f)
                m_matched[f] = f;
        }
        for (QString& value : row)
            value = csvtext::unguarded(value);
        m_lines.append(Line{line, std::move(row)});
    });
    // Taken by position, a file narrower than the fields leaves the last ones without a column.
    for (int& column : m_matched)
        if (column >= m_columns)
            column = -1;
    // An empty result is a failure, with the message telling a file of headings only apart from
    // one with no rows at all.
    if (m_lines.isEmpty())
        return fail(m_headings.isEmpty()
                        ? QStringLiteral("This file holds no orders. No orders were read.")
                        : QStringLiteral("This file holds no orders, only headings. No orders "
                                         "were read."));
    return true;
}

QString OrderFile::columnName(int column) const
{
    const QString heading = m_headings.value(column).trimmed();
    // Columns are numbered from 1 for the user, so index 2 with no heading reads "column 3", as
    // does an index past the headings.
    return heading.isEmpty() ? QStringLiteral("column %1").arg(column + 1) : heading;
}
