#include "customers/customer_csv.h"

#include <functional>

#include <QFile>
#include <QStringDecoder>

#include "ui/code_page.h"
#include "ui/csv_text.h"

namespace
{

using Column = CustomerRecord::Column;

// Headings compare with letter case, spaces and punctuation left out: "Post / ZIP" is
// "postzip", "Address Line 1" is "addressline1".
QString headingKey(const QString& heading)
{
    QString key;
    for (const QChar c : heading)
        if (c.isLetterOrNumber())
            key += c.toCaseFolded();
    return key;
}

// The names each column is known by, keys as headingKey makes them. Country holds the contact
// person and Notes the telephone number, hence their synonyms.
const std::array<QStringList, CustomerRecord::ColumnCount>& synonyms()
{
    static const std::array<QStringList, CustomerRecord::ColumnCount> names = {
        QStringList{"name", "company", "companyname", "customer", "customername"},
        {"address1", "addressline1", "address", "street", "street1"},
        {"address2", "addressline2", "street2"},
        {"town", "city"},
        {"county", "state", "region", "province"},
        {"postcode", "postzip", "zip", "zipcode", "postalcode"},
        {"country", "contact", "contactname", "att", "attn", "attention"},
        {"notes", "phone", "phonenumber", "tel", "telephone"}};
    return names;
}

int columnOf(const QString& heading)
{
    const QString key = headingKey(heading);
    for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
        if (synonyms()[c].contains(key))
            return c;
    return -1;
}

// Control characters no text file holds (tab, line ends and form feed aside).
bool looksBinary(QByteArrayView bytes)
{
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f')
            return true;
    }
    return false;
}

// The separator of the first record: whichever of comma, semicolon and tab occurs most
// outside quotes; a comma when none does.
QChar detectSeparator(QStringView text)
{
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted)
            comma += c == u',', semicolon += c == u';', tab += c == u'\t';
    }
    if (tab > comma && tab >= semicolon)
        return u'\t';
    if (semicolon > comma)
        return u';';
    return u',';
}

// RFC 4180 with CR LF, LF or CR line ends; text after a closing quote is kept, as
// spreadsheets do. Hands each record to take, one at a time, so that a large file is never
// held twice over; every record has at least one field.
void parse(QStringView text, QChar separator, const std::function<void(QStringList&)>& take)
{
    QStringList row;
    QString field; // reused; each value is copied out at its own size
    bool quoted = false;
    bool any = false; // something of the current record has been read
    auto endField = [&] {
        row << QString(field.constData(), field.size());
        field.resize(0);
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"')
                field += c;
            else if (i + 1 < n && text[i + 1] == u'"')
                field += c, ++i;
            else
                quoted = false;
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            endField();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endField();
            take(row);
            row.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        endField();
        take(row);
    }
}

bool blank(const QStringList& row)
{
    for (const QString& f : row)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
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

bool CustomerCsv::fail(const QString& message)
{
    *this = CustomerCsv();
    m_error = message;
    return false;
}

bool CustomerCsv::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    return read(bytes);
}

bool CustomerCsv::read(QByteArrayView bytes)
{
    *this = CustomerCsv();
    QString text;
    const QByteArrayView bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        bytes = bytes.sliced(bom.size());
    if (looksBinary(bytes))
        return fail(QStringLiteral("This file is not a text (CSV) file. Nothing was imported."));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        m_encoding = QStringLiteral("UTF-8");
    } else {
        text = codepage::fromWindows1252(bytes);
        m_encoding = QStringLiteral("Windows-1252");
    }

    m_separator = detectSeparator(text);
    m_mapping.fill(-1);
    bool first = true;
    parse(text, m_separator, [&](QStringList& row) {
        if (blank(row))
            return;
        if (first) {
            first = false;
            // A heading row names at least one column; without one, columns go by position.
            for (int f = 0; f < row.size(); ++f) {
                const int c = columnOf(row[f]);
                if (c >= 0 && m_mapping[c] < 0)
                    m_mapping[c] = f;
            }
            if (std::any_of(m_mapping.begin(), m_mapping.end(), [](int f) { return f >= 0; })) {
                m_headings = row;
                return;
            }
            for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
                m_mapping[c] = c;
        }
        CustomerRecord record;
        bool outside = false;
        for (int c = 0; c < CustomerRecord::ColumnCount; ++c) {
            const int f = m_mapping[c];
            if (f < 0 || f >= row.size())
                continue;
            record.values[c] = std::move(row[f]);
            outside = outside || !codepage::toWindows1252Exactly(record.values[c]);
        }
        m_records << std::move(record);
        if (outside)
            m_outside << int(m_records.size());
    });
    if (m_records.isEmpty())
        return fail(m_headings.isEmpty()
                        ? QStringLiteral("This file holds no customers. Nothing was imported.")
                        : QStringLiteral("This file holds no customers, only headings. Nothing "
                                         "was imported."));
    return true;
}

QByteArray CustomerCsv::write(const QList<CustomerRecord>& records)
{
    QList<QStringList> rows;
    rows.reserve(records.size() + 1);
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
