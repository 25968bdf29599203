/*
 * Scans dispatch history records through HistoryScanner and sums them per day, per service, per
 * pack and per customer, with cash-on-delivery totals and counts of fields that could not be read.
 * gather reads dates through a DateReader that caches the last text, and reads numbers with the
 * locale's decimal point. After the scan the per-name maps become ranked lists, and
 * Result::periods later folds the per-day sums into days, weeks or months.
 */
#include "history/dispatch_statistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QFile>

#include "history/history_scanner.h"
#include "history/history_search.h"
#include "ui/code_page.h"

namespace dispatchstatistics
{
namespace
{

enum Field { No = 0, DeliverTo = 1, Items = 8, Kgs = 9, Pack = 10, Serv = 12, Date = 13, COD = 15 };

// Looked up by the file's bytes, without making a string of them for every consignment.
struct BytesHash {
    using is_transparent = void;
    // The same hash serves a std::string key and a string_view probe, so find allocates nothing;
    // only a new name is copied, by emplace.
    std::size_t operator()(std::string_view text) const
    {
        return std::hash<std::string_view>{}(text);
    }
};
using SumsByName = std::unordered_map<std::string, Sums, BytesHash, std::equal_to<>>;

std::string_view bytes(QByteArrayView field)
{
    return {field.data(), std::size_t(field.size())};
}

Sums& sumsOf(SumsByName& map, QByteArrayView field)
{
    // Every empty field goes under the one key historysearch::EmptyField, so all blank entries
    // share a single entry.
    const std::string_view key =
        field.isEmpty() ? std::string_view(historysearch::EmptyField) : bytes(field);
    const auto found = map.find(key);
    if (found != map.end())
        return found->second;
    return map.emplace(std::string(key), Sums{}).first->second;
}

using Entry = SumsByName::value_type;

// Most consignments first; then most packages, most weight, and the name, so that the order
// never depends on the hash.
bool before(const Entry* a, const Entry* b)
{
    if (a->second.consignments != b->second.consignments)
        return a->second.consignments > b->second.consignments;
    if (a->second.packages != b->second.packages)
        return a->second.packages > b->second.packages;
    if (a->second.weight != b->second.weight)
        return a->second.weight > b->second.weight;
    // Names are unique keys, so this last tie makes the order strict, and equal sums rank alike
    // however the map was filled.
    return a->first < b->first;
}

// Only the kept ones become texts.
std::vector<Named> ranked(const SumsByName& map, std::size_t keep)
{
    std::vector<const Entry*> order;
    order.reserve(map.size());
    for (const Entry& entry : map)
        order.push_back(&entry);
    keep = std::min(keep, order.size());
    // Only the first keep pointers are sorted; with keep equal to the map size, as for services
    // and packs, the whole list is ordered.
    std::partial_sort(order.begin(), order.begin() + keep, order.end(), before);
    std::vector<Named> out;
    out.reserve(keep);
    for (std::size_t i = 0; i < keep; ++i)
        out.push_back({codepage::fromWindows1252(
                           QByteArrayView(order[i]->first.data(), order[i]->first.size())),
                       order[i]->second});
    return out;
}

bool isDeletedRow(const HistoryScanner::Fields& fields)
{
    // A row counts as deleted only when both its number and its date are exactly three dashes.
    return fields[No] == QByteArrayView("---") && fields[Date] == QByteArrayView("---");
}

// A two-digit year read as 19xx is taken for 20xx up to 1969.
QDate centuryFixed(QDate date, const QString& format)
{
    // A date read as 1905 from a format without yyyy becomes 2005, while one read as 1985 stays.
    if (date.isValid() && !format.contains(QStringLiteral("yyyy")) && date.year() < 1970)
        return date.addYears(100);
    return date;
}

} // namespace

DateReader::DateReader(const QLocale& locale)
    : m_locale(locale), m_shortFormat(locale.dateFormat(QLocale::ShortFormat))
{
}

QDate DateReader::parse(const QString& text) const
{
    // When the locale's short format fails, the fixed forms are tried in order and the first valid
    // date wins, so 3/4/2021 reads day first as 3 April.
    QDate date = centuryFixed(m_locale.toDate(text, m_shortFormat), m_shortFormat);
    if (date.isValid())
        return date;
    static const QString Forms[] = {
        QStringLiteral("d/M/yyyy"), QStringLiteral("d/M/yy"),   QStringLiteral("d.M.yyyy"),
        QStringLiteral("d.M.yy"),   QStringLiteral("d-M-yyyy"), QStringLiteral("d-M-yy"),
        QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy.M.d")};
    for (const QString& form : Forms) {
        date = centuryFixed(QDate::fromString(text, form), form);
        if (date.isValid())
            return date;
    }
    return {};
}

QDate DateReader::read(QByteArrayView text)
{
    const std::string_view key = bytes(text);
    // An equal text returns the cached date, valid or not, without decoding and parsing again.
    if (key == m_lastText)
        return m_last;
    m_lastText = key;
    m_last = parse(codepage::fromWindows1252(text).trimmed());
    return m_last;
}

std::optional<double> readNumber(QByteArrayView text, char decimalPoint)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Spaces and tabs are trimmed at both ends and one leading plus is dropped; a blank text gives
    // no number.
    while (begin != end && blank(*begin))
        ++begin;
    while (end != begin && blank(end[-1]))
        --end;
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return {};
    // Plain digits with one point: no exponent, no "inf" or "nan", no hexadecimal.
    char copy[64];
    std::size_t n = 0;
    bool point = false;
    for (const char* p = begin; p != end; ++p) {
        char c = *p;
        // The locale's point and a plain '.' are both copied as '.', but only one may appear: with
        // ',' as the point, 1,5 reads 1.5 and 1.2,5 is refused.
        if (c == decimalPoint || c == '.') {
            if (point)
                return {};
            point = true;
            c = '.';
        } else if (!(c >= '0' && c <= '9') && !(c == '-' && p == begin)) {
            return {};
        }
        if (n == sizeof copy)
            return {};
        copy[n++] = c;
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(copy, copy + n, value);
    // This refuses what the loop let through but is no number, such as a lone minus or a lone
    // point.
    if (ec != std::errc() || ptr != copy + n)
        return {};
    return value;
}

QDate periodStart(QDate date, Grouping grouping)
{
    switch (grouping) {
    case Grouping::Day:
        return date;
    case Grouping::Week:
        // Qt numbers Monday 1 to Sunday 7, so a Wednesday (3) moves back 2 days to its Monday.
        return date.addDays(1 - date.dayOfWeek());
    case Grouping::Month:
        return QDate(date.year(), date.month(), 1);
    }
    return date;
}

QString periodName(QDate start, Grouping grouping)
{
    switch (grouping) {
    case Grouping::Day:
        return start.toString(QStringLiteral("yyyy-MM-dd"));
    case Grouping::Week: {
        int year = 0;
        // This is the ISO week and the year it belongs to, which for a Monday late in December can
        // be week 01 of the next year.
        const int week = start.weekNumber(&year);
        return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
    }
    case Grouping::Month:
        return start.toString(QStringLiteral("yyyy-MM"));
    }
    return {};
}

std::vector<Period> Result::periods(Grouping grouping) const
{
    std::vector<Period> out;
    if (!from.isValid() || !to.isValid() || from > to)
        return out;
    // The first period may begin before from: grouped by month with from on the 15th, it starts on
    // the 1st.
    for (QDate start = periodStart(from, grouping); start <= to;) {
        out.push_back({start, periodName(start, grouping), {}});
        start = grouping == Grouping::Day    ? start.addDays(1)
                : grouping == Grouping::Week ? start.addDays(7)
                                             : start.addMonths(1);
    }
    // Days and periods both ascend: one walk adds each day to its period.
    auto period = out.begin();
    for (const auto& [julianDay, sums] : days) {
        const QDate start = periodStart(QDate::fromJulianDay(julianDay), grouping);
        // Periods with no days are passed over and keep empty sums.
        while (period != out.end() && period->start < start)
            ++period;
        if (period != out.end() && period->start == start)
            period->sums.add(sums);
    }
    return out;
}

Result gather(QIODevice& device, QDate from, QDate to, const QLocale& locale,
              const Progress& progress)
{
    Result result;
    result.from = from;
    result.to = to;
    const qint64 first = from.toJulianDay();
    const qint64 last = to.toJulianDay();
    const QString point = locale.decimalPoint();
    // A decimal point that is longer than one character or not ASCII falls back to '.'.
    const char decimalPoint =
        point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';

    DateReader dates(locale);
    SumsByName services, packs, customers;
    // The day of the record before: the next is most often on the same one.
    qint64 lastDay = 0;
    Sums* lastDaySums = nullptr;

    HistoryScanner scanner(device);
    qint64 read = 0;
    while (scanner.next()) {
        // Progress is asked every 16384 records with the device position; a false answer returns
        // at once with cancelled set and no ranked lists.
        if (progress && (++read & 0x3FFF) == 0 && !progress(device.pos())) {
            result.cancelled = true;
            return result;
        }
        const auto& fields = scanner.fields();
        if (isDeletedRow(fields)) {
            ++result.deletedRows;
            continue;
        }
        const QDate date = dates.read(fields[Date]);
        if (!date.isValid()) {
            ++result.dateNotReadable;
            continue;
        }
        const qint64 day = date.toJulianDay();
        // Records outside from..to are skipped without any count, unlike deleted rows and
        // unreadable dates.
        if (day < first || day > last)
            continue;

        // The record counts once even when its items or kilograms are unreadable; those then add 0
        // and only the matching not-number count grows.
        Sums one{1, 0, 0};
        // Items must be whole and below 1e15 in size, so 2.5 counts as not a number and adds no
        // packages.
        if (const auto items = readNumber(fields[Items], decimalPoint);
            items && *items == std::trunc(*items) && std::abs(*items) < 1e15)
            one.packages = qint64(*items);
        else
            ++result.itemsNotNumber;
        if (const auto kgs = readNumber(fields[Kgs], decimalPoint))
            one.weight = *kgs;
        else
            ++result.kgsNotNumber;
        // An empty COD field is no cash on delivery at all; a filled but unreadable one counts in
        // codCount and codNotNumber but adds nothing to codSum.
        if (!fields[COD].isEmpty()) {
            ++result.codCount;
            if (const auto cod = readNumber(fields[COD], decimalPoint))
                result.codSum += *cod;
            else
                ++result.codNotNumber;
        }

        result.total.add(one);
        // Consecutive records on the same day reuse the pointer to that day's sums instead of
        // looking the day up again.
        if (!lastDaySums || day != lastDay) {
            lastDay = day;
            lastDaySums = &result.days[day];
        }
        lastDaySums->add(one);
        sumsOf(services, fields[Serv]).add(one);
        sumsOf(packs, fields[Pack]).add(one);
        sumsOf(customers, fields[DeliverTo]).add(one);
    }
    // A read failure keeps everything summed so far and only sets the error text.
    if (scanner.failed())
        result.error = device.errorString();
    result.services = ranked(services, services.size());
    result.packs = ranked(packs, packs.size());
    // Customers are kept only up to TopCustomers, while distinctCustomers still counts them all.
    result.topCustomers = ranked(customers, TopCustomers);
    result.distinctCustomers = qsizetype(customers.size());
    return result;
}

Result gather(const QString& path, QDate from, QDate to, const QLocale& locale,
              const Progress& progress)
{
    QFile file(path);
    // A missing file is no error: it gives an empty result for the range.
    if (!file.exists()) {
        Result empty;
        empty.from = from;
        empty.to = to;
        return empty;
    }
    // Large reads straight into the scanner's block, past Qt's own buffering.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        Result failed;
        failed.from = from;
        failed.to = to;
        failed.error = file.errorString();
        return failed;
    }
    return gather(file, from, to, locale, progress);
}

} // namespace dispatchstatistics
