/*
 * Builds one Order per line of an order file. Each order starts from the entry screen's defaults,
 * takes the mapped columns into a DispatchRecord (or the phone), and is then refused, warned or
 * left ready. All refusal reasons are collected and joined with "; ", and a refused order skips
 * the warning checks. One hash of consignment numbers spans the whole run, so each line is checked
 * against the earlier ones. problems later pairs the refused orders back with the file's lines by
 * position to write the CSV.
 */
#include "core/dispatch/order_check.h"

#include <cmath>

#include <QHash>

#include "core/common/code_page.h"
#include "core/common/csv_text.h"
#include "core/common/number_rules.h"

namespace ordercheck
{

namespace
{

// The fields of the record each order field fills.
constexpr int RecordField[OrderFile::FieldCount] = {
    recordfield::DeliverTo, recordfield::Address1, recordfield::Address2, recordfield::Town,
    recordfield::County,    recordfield::PostCode, recordfield::Att,      -1,
    recordfield::Items,     recordfield::Kgs,      recordfield::Pack,     recordfield::ConsigNo,
    recordfield::Serv,      recordfield::COD,      recordfield::InvNo};

// The entry screen's box a package count starts with, and its first service.
const QString OnePackage = QStringLiteral("1");
const QString FirstService = QStringLiteral("Next Day");

// True only for a number from 1 to 32767 with no fraction: "2" passes, while "0", "2.5" and
// "40000" fail. The upper bound is the largest 16-bit count.
bool wholeAboveZero(const QString& items, const QLocale& locale)
{
    const std::optional<double> n = numbers::localeNumber(items, locale);
    return n && *n >= 1 && *n <= 32767 && std::floor(*n) == *n;
}

} // namespace

QByteArray problems(const OrderFile& file, const QList<Order>& orders)
{
    QList<QStringList> rows;
    QStringList heading{QStringLiteral("Line"), QStringLiteral("Problem")};
    // columnName gives "column N" where a heading is missing, so every CSV column has a title.
    for (int c = 0; c < file.columnCount(); ++c)
        heading << file.columnName(c);
    rows << heading;
    // Orders and lines are paired by index, so orders must be check's result for this same file.
    // The shorter of the two bounds the loop.
    for (qsizetype i = 0; i < orders.size() && i < file.lines().size(); ++i) {
        if (orders[i].state != State::Refused)
            continue;
        rows << (QStringList{QString::number(orders[i].line), orders[i].reason} +
                 file.lines()[i].fields);
    }
    return csvtext::document(rows);
}

QString stateName(State state)
{
    // Refused breaks out to the return below, which also answers for a value outside the enum.
    switch (state) {
    case State::Ready:
        return QStringLiteral("ready");
    case State::Warning:
        return QStringLiteral("warning");
    case State::Refused:
        break;
    }
    return QStringLiteral("refused");
}

QList<Order> check(const OrderFile& file, const OrderFile::Mapping& mapping, const Context& context)
{
    QList<Order> orders;
    orders.reserve(file.lines().size());
    // Consignment number -> the line that first gave it.
    QHash<QString, int> seen;
    seen.reserve(file.lines().size());
    for (const OrderFile::Line& line : file.lines()) {
        Order order;
        order.line = line.number;
        DispatchRecord& r = order.record;
        // The defaults are set before the mapped fields, so a mapped column replaces them even
        // when empty. An empty mapped Items column therefore gives "" and is refused.
        r.Items = OnePackage;
        r.Serv = FirstService;
        r.Date = context.today;
        for (int f = 0; f < OrderFile::FieldCount; ++f) {
            const int column = mapping[f];
            if (column < 0)
                continue;
            // value() gives an empty string when a short line lacks the column.
            const QString value = line.fields.value(column).trimmed();
            if (RecordField[f] < 0)
                order.phone = value;
            else
                r.field(RecordField[f]) = value;
        }

        QStringList refused;
        if (r.DeliverTo.isEmpty())
            refused << QStringLiteral("no name");
        if (!wholeAboveZero(r.Items, context.locale))
            refused << QStringLiteral("items \"%1\" not a whole number above 0").arg(r.Items);
        // A weight may be left out, but one that is given must read as a number.
        if (!r.Kgs.isEmpty() && !numbers::localeNumber(r.Kgs, context.locale))
            refused << QStringLiteral("weight \"%1\" not a number").arg(r.Kgs);
        if (!r.ConsigNo.isEmpty()) {
            // With else-if, a number already in the list is not looked up in the history as well.
            if (context.listed.contains(r.ConsigNo))
                refused << QStringLiteral("consignment %1 already in today's list").arg(r.ConsigNo);
            else if (context.inHistory && context.inHistory(r.ConsigNo))
                refused << QStringLiteral("consignment %1 already in the history").arg(r.ConsigNo);
            const auto first = seen.constFind(r.ConsigNo);
            if (first != seen.cend())
                refused << QStringLiteral("consignment %1 twice in the file (line %2)")
                               .arg(r.ConsigNo)
                               .arg(*first);
            else
                seen.insert(r.ConsigNo, line.number);
        }
        if (!refused.isEmpty()) {
            order.state = State::Refused;
            order.reason = refused.join(QStringLiteral("; "));
            orders.append(std::move(order));
            continue;
        }

        // What the entry screen's missing-data warning names, in its order; the label colour
        // is the dialog's, not the row's.
        QStringList missing;
        // Date is never mapped and holds context.today, so it is reported only when today is
        // empty.
        const std::pair<const QString*, const char*> named[] = {
            {&r.ConsigNo, "CONSIGNMENT NUMBER."},
            {&r.Date, "DATE."},
            {&r.Kgs, "GROSS WEIGHT."},
            {&r.Pack, "PACKAGE TYPE."},
            {&r.Serv, "SERVICE."},
            {&r.COD, "COD"},
            {&r.InvNo, "INVOICE"}};
        for (const auto& [value, name] : named)
            if (value->isEmpty())
                missing << QString::fromLatin1(name);
        QStringList warnings;
        if (!missing.isEmpty())
            warnings << QStringLiteral("missing ") + missing.join(QStringLiteral(", "));
        bool outside = false;
        bool quote = false;
        // fields() includes No and Colour, which stay empty here and so add nothing to either
        // check.
        for (const QString& value : r.fields()) {
            // Once outside is true, || skips the conversion for the remaining fields.
            outside = outside || !codepage::toWindows1252Exactly(value);
            quote = quote || value.contains(u'"');
        }
        if (outside)
            warnings << QStringLiteral("characters outside Windows-1252 print as ?");
        if (quote)
            warnings << QStringLiteral("\" is kept as '");
        // With no warnings the order keeps State::Ready and an empty reason.
        if (!warnings.isEmpty()) {
            order.state = State::Warning;
            order.reason = warnings.join(QStringLiteral("; "));
        }
        orders.append(std::move(order));
    }
    return orders;
}

} // namespace ordercheck
