#include "core/customers/customer_csv.h"

#include <algorithm>
#include <functional>

#include <QFile>
#include <QStringDecoder>

#include "core/common/code_page.h"
#include "core/common/csv_text.h"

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
// person and Notes the telephone number, hence their synonyms; a file's own "Country" is a
// country, which no customer field holds.
const std::array<QStringList, CustomerRecord::ColumnCount>& synonyms()
{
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
    const QString key = headingKey(heading);
    for (int c = 0; c < CustomerRecord::ColumnCount; ++c)
        if (synonyms()[c].contains(key))
            return c;
    return -1;
}

// Control characters no text file holds (tab, line ends and form feed aside).
bool looksBinary(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f')
            return true;
    return false;
}

bool isSeparator(QChar c)
{
    return c == u',' || c == u';' || c == u'\t';
}

// The separator of the first record: whichever of comma, semicolon and tab occurs most
// outside quotes; a comma when none does. As in parse, only a quote that begins a field
// quotes; any of the three may be the one that ends the field before it.
QChar detectSeparator(QStringView text)
{
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    bool fieldStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                ++i;
            else if (c == u'"')
                quoted = false;
        } else if (c == u'"' && fieldStart) {
            quoted = true;
            fieldStart = false;
        } else if (c == u'\n' || c == u'\r') {
            break;
        } else {
            comma += c == u',', semicolon += c == u';', tab += c == u'\t';
            fieldStart = isSeparator(c);
        }
    }
    if (tab > comma && tab >= semicolon)
        return u'\t';
    if (semicolon > comma)
        return u';';
    return u',';
}

// RFC 4180 with CR LF, LF or CR line ends; as spreadsheets read it, text after a closing
// quote is kept and a quote inside an unquoted field (12" pipe) is a plain character. Hands
// each record to take, one at a time, so that a large file is never held twice over; every
// record has at least one field.
void parse(QStringView text, QChar separator, const std::function<void(QStringList&)>& take)
{
    QStringList row;
    QString field; // reused; each value is copied out at its own size
    bool quoted = false;
    bool any = false;       // something of the current record has been read
    bool fieldStart = true; // nothing of the current field has been read
    auto endField = [&] {
        row << QString(field.constData(), field.size());
        field.resize(0);
        fieldStart = true;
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
        } else if (c == u'"' && fieldStart) {
            quoted = true;
            fieldStart = false;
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
            fieldStart = false;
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
    // UTF-16 only with its byte order mark, as spreadsheets save "Unicode Text"; UTF-8 with or
    // without one; anything else is Windows-1252.
    const auto decodeUtf16 = [&](QStringConverter::Encoding encoding, const char* name) {
        QStringDecoder utf16(encoding, QStringDecoder::Flag::Stateless);
        const QByteArrayView units = bytes.sliced(2);
        text = utf16.decode(units);
        m_encoding = QString::fromLatin1(name);
        // A byte left over or a lone surrogate: the file is cut or is no UTF-16.
        return !utf16.hasError() && units.size() % 2 == 0 && text.isValidUtf16();
    };
    bool decoded = true;
    if (bytes.startsWith("\xFF\xFE")) {
        decoded = decodeUtf16(QStringConverter::Utf16LE, "UTF-16 LE");
    } else if (bytes.startsWith("\xFE\xFF")) {
        decoded = decodeUtf16(QStringConverter::Utf16BE, "UTF-16 BE");
    } else {
        const QByteArrayView bom("\xEF\xBB\xBF");
        if (bytes.startsWith(bom))
            bytes = bytes.sliced(bom.size());
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (!utf8.hasError()) {
            m_encoding = QStringLiteral("UTF-8");
        } else {
            text = codepage::fromWindows1252(bytes);
            m_encoding = QStringLiteral("Windows-1252");
        }
    }
    if (!decoded || looksBinary(text))
        return fail(QStringLiteral("This file is not a text (CSV) file. Nothing was imported."));

    m_separator = detectSeparator(text);
    m_mapping.fill(-1);
    bool first = true;
    parse(text, m_separator, [&](QStringList& row) {
        if (blank(row))
            return;
        if (m_filled.size() < row.size())
            m_filled.resize(row.size());
        for (qsizetype f = 0; f < row.size(); ++f)
            m_filled[f] = m_filled[f] || !QStringView(row[f]).trimmed().isEmpty();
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
            record.values[c] = csvtext::unguarded(row[f]);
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

QList<int> CustomerCsv::unusedFields() const
{
    QList<int> unused;
    for (int f = 0; f < m_filled.size(); ++f)
        if (m_filled[f] && std::find(m_mapping.begin(), m_mapping.end(), f) == m_mapping.end())
            unused << f;
    return unused;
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
