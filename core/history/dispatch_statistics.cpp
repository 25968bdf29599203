#include "core/history/dispatch_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QFile>

#include "core/common/code_page.h"
#include "core/history/history_scanner.h"
#include "core/history/history_search.h"
#include "core/history/text_hash.h"

namespace dispatchstatistics
{
namespace
{

using namespace recordfield;

std::string_view bytes(QByteArrayView field)
{
    return {field.data(), std::size_t(field.size())};
}

// Sums by a field's text, looked up by the file's bytes without making a string of them for
// every consignment: open addressing over one array of slots, the texts end to end in one
// block, so that a look-up mostly touches one slot and one text.
class SumsByName
{
public:
    SumsByName() : m_slots(64) {}

    // Where a field's sums are kept: asked for early, its slot is on its way from memory while
    // the rest of the record is read.
    static std::size_t hashOf(QByteArrayView field)
    {
        // 0 marks an empty slot.
        return std::size_t(
                   textHash(field.isEmpty() ? QByteArrayView(historysearch::EmptyField) : field)) |
               1;
    }
    void prefetch(std::size_t hash) const
    {
        __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    }

    Sums& of(QByteArrayView field) { return of(field, hashOf(field)); }
    Sums& of(QByteArrayView field, std::size_t hash)
    {
        const std::string_view key =
            field.isEmpty() ? std::string_view(historysearch::EmptyField) : bytes(field);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.hash == 0) {
                if ((m_count + 1) * 2 > m_slots.size()) {
                    grow();
                    return of(field, hash);
                }
                slot = {hash, m_texts.size(), key.size(), {}};
                m_texts.append(key);
                ++m_count;
                return slot.sums;
            }
            if (slot.hash == hash && slot.size == key.size() &&
                std::memcmp(m_texts.data() + slot.at, key.data(), key.size()) == 0)
                return slot.sums;
        }
    }

    std::size_t size() const { return m_count; }

    // Most consignments first; then most packages, most weight, and the text, so that the
    // order never depends on the hash. Only the kept ones become texts.
    std::vector<Named> ranked(std::size_t keep) const
    {
        std::vector<const Slot*> order;
        order.reserve(m_count);
        for (const Slot& slot : m_slots) {
            if (slot.hash != 0)
                order.push_back(&slot);
        }
        const auto before = [this](const Slot* a, const Slot* b) {
            if (a->sums.consignments != b->sums.consignments)
                return a->sums.consignments > b->sums.consignments;
            if (a->sums.packages != b->sums.packages)
                return a->sums.packages > b->sums.packages;
            if (a->sums.weight != b->sums.weight)
                return a->sums.weight > b->sums.weight;
            return text(*a) < text(*b);
        };
        keep = std::min(keep, order.size());
        std::partial_sort(order.begin(), order.begin() + keep, order.end(), before);
        std::vector<Named> out;
        out.reserve(keep);
        for (std::size_t i = 0; i < keep; ++i) {
            const std::string_view name = text(*order[i]);
            out.push_back({codepage::fromWindows1252(QByteArrayView(name.data(), name.size())),
                           order[i]->sums});
        }
        return out;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t at = 0; // of the text in m_texts
        std::size_t size = 0;
        Sums sums;
    };

    std::string_view text(const Slot& slot) const
    {
        return std::string_view(m_texts).substr(slot.at, slot.size);
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.hash == 0)
                continue;
            std::size_t i = slot.hash & mask;
            while (m_slots[i].hash != 0)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots; // a power of two, at most half of them taken
    std::string m_texts;
    std::size_t m_count = 0;
};

bool isDeletedRow(const HistoryScanner::Fields& fields)
{
    return fields[No] == QByteArrayView("---") && fields[Date] == QByteArrayView("---");
}

// A two-digit year read as 19xx is taken for 20xx up to 1969.
QDate centuryFixed(QDate date, const QString& format)
{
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
    if (key == m_lastText)
        return m_last;
    m_lastText = key;
    m_last = parse(codepage::fromWindows1252(text).trimmed());
    return m_last;
}

std::optional<double> readNumber(QByteArrayView text, char decimalPoint)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && blank(*p))
        ++p;
    while (end != p && blank(end[-1]))
        --end;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    // Plain digits with one point: no exponent, no "inf" or "nan", no hexadecimal. The digits
    // are gathered as a whole number and divided once, which rounds as reading the text would.
    static constexpr double Tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                      1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    constexpr int MostDigits = 15; // all of them kept exactly by a double
    quint64 whole = 0;
    int digits = 0;
    int decimals = -1;
    for (; p != end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++digits > MostDigits)
                return {};
            whole = whole * 10 + quint64(c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if ((c == decimalPoint || c == '.') && decimals < 0) {
            decimals = 0;
        } else {
            return {};
        }
    }
    if (digits == 0)
        return {};
    double value = double(whole);
    if (decimals > 0)
        value /= Tens[decimals];
    return negative ? -value : value;
}

QDate periodStart(QDate date, Grouping grouping)
{
    switch (grouping) {
    case Grouping::Day:
        return date;
    case Grouping::Week:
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
        if (progressDue(progress, ++read) && !progress(device.pos())) {
            result.cancelled = true;
            return result;
        }
        const auto& fields = scanner.fields();
        if (isDeletedRow(fields)) {
            ++result.deletedRows;
            continue;
        }
        const std::size_t customer = SumsByName::hashOf(fields[DeliverTo]);
        customers.prefetch(customer);
        const QDate date = dates.read(fields[Date]);
        if (!date.isValid()) {
            ++result.dateNotReadable;
            continue;
        }
        const qint64 day = date.toJulianDay();
        if (day < first || day > last)
            continue;

        Sums one{1, 0, 0};
        if (const auto items = readNumber(fields[Items], decimalPoint);
            items && *items == std::trunc(*items) && std::abs(*items) < 1e15)
            one.packages = qint64(*items);
        else
            ++result.itemsNotNumber;
        if (const auto kgs = readNumber(fields[Kgs], decimalPoint))
            one.weight = *kgs;
        else
            ++result.kgsNotNumber;
        if (!fields[COD].isEmpty()) {
            ++result.codCount;
            if (const auto cod = readNumber(fields[COD], decimalPoint))
                result.codSum += *cod;
            else
                ++result.codNotNumber;
        }

        result.total.add(one);
        if (!lastDaySums || day != lastDay) {
            lastDay = day;
            lastDaySums = &result.days[day];
        }
        lastDaySums->add(one);
        services.of(fields[Serv]).add(one);
        packs.of(fields[Pack]).add(one);
        customers.of(fields[DeliverTo], customer).add(one);
    }
    if (scanner.failed())
        result.error = device.errorString();
    result.services = services.ranked(services.size());
    result.packs = packs.ranked(packs.size());
    result.topCustomers = customers.ranked(TopCustomers);
    result.distinctCustomers = qsizetype(customers.size());
    return result;
}

Result gather(const QString& path, QDate from, QDate to, const QLocale& locale,
              const Progress& progress)
{
    QFile file(path);
    if (!file.exists()) {
        Result empty;
        empty.from = from;
        empty.to = to;
        return empty;
    }
    if (!HistoryScanner::open(file)) {
        Result failed;
        failed.from = from;
        failed.to = to;
        failed.error = file.errorString();
        return failed;
    }
    return gather(file, from, to, locale, progress);
}

} // namespace dispatchstatistics
