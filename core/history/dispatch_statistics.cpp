#include "core/history/dispatch_statistics.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <semaphore>
#include <system_error>
#include <thread>

#include <QBuffer>
#include <QFile>

#include "core/common/code_page.h"
#include "core/common/positional_file.h"
#include "core/history/history_scanner.h"
#include "core/history/history_search.h"
#include "core/history/statistics_tally.h"
#include "core/history/text_hash.h"

namespace dispatchstatistics
{
namespace
{

using namespace recordfield;
using namespace tally;

std::string_view bytes(QByteArrayView field)
{
    return {field.data(), std::size_t(field.size())};
}

// Sums by a field's text, looked up by the file's bytes without making a string of them for
// every consignment. A small array of slots holds a part of each hash and where its entry is;
// the entries, each with its text straight after its sums, lie end to end in the order they
// came. The slots of a history's customers stay in the nearer caches, and the customers met
// most, met first, lie close together; a look-up mostly touches one slot and one entry.
class SumsByName
{
public:
    SumsByName() : m_slots(64), m_entries(1) {}

    // Where a field's sums are kept: asked for early, its slot is on its way from memory while
    // the rest of the record is read.
    static quint64 hashOf(QByteArrayView field)
    {
        return textHash(field.isEmpty() ? QByteArrayView(historysearch::EmptyField) : field);
    }
    void prefetch(quint64 hash) const { __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]); }

    Tally& of(QByteArrayView field) { return of(field, hashOf(field)); }
    Tally& of(QByteArrayView field, quint64 hash)
    {
        const std::string_view key =
            field.isEmpty() ? std::string_view(historysearch::EmptyField) : bytes(field);
        return of(key, hash);
    }

    // Adds the sums of another's texts, as if its records had been read after these.
    void add(const SumsByName& other)
    {
        for (std::size_t at = 1; at < other.m_entries.size(); at += blocksOf(other.entry(at))) {
            const Entry& e = other.entry(at);
            of(text(e), e.hash).add(e.sums);
        }
    }

    std::size_t size() const { return m_count; }

    // Most consignments first; then most packages, most weight, and the text, so that the
    // order never depends on the hash. Only the kept ones become texts.
    std::vector<Named> ranked(std::size_t keep) const
    {
        std::vector<const Entry*> order;
        order.reserve(m_count);
        for (std::size_t at = 1; at < m_entries.size(); at += blocksOf(entry(at)))
            order.push_back(&entry(at));
        const auto before = [](const Entry* a, const Entry* b) {
            return rankedBefore(a->sums, text(*a), b->sums, text(*b));
        };
        keep = std::min(keep, order.size());
        std::partial_sort(order.begin(), order.begin() + keep, order.end(), before);
        std::vector<Named> out;
        out.reserve(keep);
        for (std::size_t i = 0; i < keep; ++i) {
            const std::string_view name = text(*order[i]);
            out.push_back({codepage::fromWindows1252(QByteArrayView(name.data(), name.size())),
                           order[i]->sums.sums()});
        }
        return out;
    }

private:
    // An entry's head; its text follows it, and the next entry starts at the next block.
    struct Entry {
        Tally sums;
        quint64 hash;
        std::size_t size;
    };
    struct alignas(Entry) Block {
        unsigned char bytes[alignof(Entry)];
    };
    static_assert(sizeof(Entry) % sizeof(Block) == 0);
    struct Slot {
        quint32 tag = 0;   // the high half of the hash
        quint32 entry = 0; // the entry's first block; 0 for none
    };

    static std::size_t blocksOf(const Entry& e)
    {
        return (sizeof(Entry) + e.size + sizeof(Block) - 1) / sizeof(Block);
    }
    const Entry& entry(std::size_t at) const
    {
        return *std::launder(reinterpret_cast<const Entry*>(&m_entries[at]));
    }
    Entry& entry(std::size_t at) { return *std::launder(reinterpret_cast<Entry*>(&m_entries[at])); }
    static std::string_view text(const Entry& e)
    {
        return {reinterpret_cast<const char*>(&e + 1), e.size};
    }

    // Inline in the reading of each record; adding a text is left to a call.
    Q_ALWAYS_INLINE Tally& of(std::string_view key, quint64 hash)
    {
        const quint32 tag = quint32(hash >> 32);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot slot = m_slots[i];
            if (slot.entry == 0)
                return added(i, key, hash);
            if (slot.tag == tag) {
                Entry& e = entry(slot.entry);
                if (e.hash == hash && e.size == key.size() &&
                    sameBytes(text(e).data(), key.data(), key.size()))
                    return e.sums;
            }
        }
    }

    Q_NEVER_INLINE Tally& added(std::size_t slot, std::string_view key, quint64 hash)
    {
        if ((m_count + 1) * 2 > m_slots.size()) {
            grow();
            slot = freeSlot(hash);
        }
        const std::size_t at = m_entries.size();
        m_entries.resize(at + (sizeof(Entry) + key.size() + sizeof(Block) - 1) / sizeof(Block));
        Entry* e = new (&m_entries[at]) Entry{{}, hash, key.size()};
        std::memcpy(e + 1, key.data(), key.size());
        m_slots[slot] = {quint32(hash >> 32), quint32(at)};
        ++m_count;
        return e->sums;
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.entry != 0)
                m_slots[freeSlot(entry(slot.entry).hash)] = slot;
        }
    }

    // The first free slot from the hash's own on.
    std::size_t freeSlot(quint64 hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hash & mask;
        while (m_slots[i].entry != 0)
            i = (i + 1) & mask;
        return i;
    }

    std::vector<Slot> m_slots;    // a power of two, at most half of them taken
    std::vector<Block> m_entries; // the first block unused, so that 0 is no entry
    std::size_t m_count = 0;
};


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
    if (key.size() == m_lastText.size() && sameBytes(key.data(), m_lastText.data(), key.size()))
        return m_last;
    m_lastText = key;
    m_last = parse(codepage::fromWindows1252(text).trimmed());
    return m_last;
}

std::optional<double> readNumber(QByteArrayView text, char decimalPoint)
{
    const auto number = readDecimal(text, decimalPoint);
    if (!number)
        return {};
    // The digits divided once, which rounds as reading the text would.
    double value = double(number->digits);
    if (number->decimals > 0)
        value /= Tens[number->decimals];
    return number->negative ? -value : value;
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

namespace
{

// The sums of one reading, of a whole device or of a part of it.
class Tallies
{
public:
    Tallies(QDate from, QDate to, const QLocale& locale)
        : m_first(from.toJulianDay()), m_last(to.toJulianDay()), m_dates(locale)
    {
        m_point = decimalPointOf(locale);
    }

    void take(const HistoryScanner::Fields& fields)
    {
        if (isDeletedRow(fields)) {
            ++m_counts.deletedRows;
            return;
        }
        const quint64 customer = SumsByName::hashOf(fields[DeliverTo]);
        m_customers.prefetch(customer);
        const QDate date = m_dates.read(fields[Date]);
        if (!date.isValid()) {
            ++m_counts.dateNotReadable;
            return;
        }
        const qint64 day = date.toJulianDay();
        if (day < m_first || day > m_last)
            return;

        const Figures figures = figuresOf(fields, m_point);
        const Tally& one = figures.one;
        m_counts.itemsNotNumber += figures.itemsNotNumber;
        m_counts.kgsNotNumber += figures.kgsNotNumber;
        m_counts.codCount += figures.hasCod;
        m_counts.codNotNumber += figures.codNotNumber;
        m_codSum += figures.cod;
        m_total.add(one);
        if (!m_lastDaySums || day != m_lastDay) {
            m_lastDay = day;
            m_lastDaySums = &m_days[day];
        }
        m_lastDaySums->add(one);
        m_services.of(fields[Serv]).add(one);
        m_packs.of(fields[Pack]).add(one);
        m_customers.of(fields[DeliverTo], customer).add(one);
    }

    // Adds the sums of the records that follow those read here.
    void skipped(qint64 damaged) { m_counts.damaged += damaged; }

    void add(const Tallies& later)
    {
        m_counts.add(later.m_counts);
        m_total.add(later.m_total);
        m_codSum += later.m_codSum;
        for (const auto& [day, sums] : later.m_days)
            m_days[day].add(sums);
        m_services.add(later.m_services);
        m_packs.add(later.m_packs);
        m_customers.add(later.m_customers);
    }

    void fill(Result& result) const
    {
        static_cast<Counts&>(result) = m_counts;
        result.total = m_total.sums();
        result.codSum = toDouble(m_codSum);
        for (const auto& [day, sums] : m_days)
            result.days.emplace_hint(result.days.end(), day, sums.sums());
        result.services = m_services.ranked(m_services.size());
        result.packs = m_packs.ranked(m_packs.size());
        result.topCustomers = m_customers.ranked(TopCustomers);
        result.distinctCustomers = qsizetype(m_customers.size());
    }

private:
    qint64 m_first, m_last;
    char m_point = '.';
    DateReader m_dates;
    Counts m_counts;
    Tally m_total;
    Exact m_codSum = 0;
    std::map<qint64, Tally> m_days; // by Julian day
    SumsByName m_services, m_packs, m_customers;
    // The day of the record before: the next is most often on the same one.
    qint64 m_lastDay = 0;
    Tally* m_lastDaySums = nullptr;
};

// A reader of the device from the offset on, beside the device's own; none for a device that
// cannot be read in two places at once.
std::unique_ptr<QIODevice> readerFrom(QIODevice& device, qint64 offset)
{
    if (device.isSequential())
        return nullptr;
    if (auto* file = qobject_cast<QFile*>(&device); file && file->handle() >= 0)
        return std::make_unique<PositionalFile>(file->handle(), offset);
    if (auto* buffer = qobject_cast<QBuffer*>(&device)) {
        auto copy = std::make_unique<QBuffer>();
        copy->setData(buffer->data());
        if (copy->open(QIODevice::ReadOnly) && copy->seek(offset))
            return copy;
    }
    return nullptr;
}

// The first line start after the middle of the bytes from base on, counted from base: most
// likely a record's start; -1 when none is near.
qint64 lineAfterMiddle(QIODevice& device, qint64 base, qint64 size)
{
    const qint64 middle = base + size / 2;
    const auto reader = readerFrom(device, middle);
    if (!reader)
        return -1;
    QByteArray look(64 << 10, Qt::Uninitialized);
    const qint64 got = reader->read(look.data(), look.size());
    const qsizetype lineEnd = got > 0 ? QByteArrayView(look.constData(), got).indexOf('\n') : -1;
    return lineEnd < 0 ? -1 : middle + lineEnd + 1 - base;
}

// The later part of a split reading, read on a thread of its own through its own reader.
class LaterPart
{
public:
    LaterPart(std::unique_ptr<QIODevice> reader, QDate from, QDate to, const QLocale& locale,
              const Reading& reading)
        : m_reader(std::move(reader)), m_tallies(from, to, locale),
          m_thread([this, reading](std::stop_token stop) { run(stop, reading); })
    {
    }

    // The bytes read so far.
    qint64 done() const { return m_done.load(std::memory_order_relaxed); }

    // Waits for the reading's end, asking the progress now and again; false if it said stop.
    bool finish(const Progress& progress, qint64 before)
    {
        if (!progress) {
            m_finished.acquire();
            return true;
        }
        for (;;) {
            if (!progress(before + done()))
                return false;
            if (m_finished.try_acquire_for(std::chrono::milliseconds(50)))
                return true;
        }
    }

    // Once finished:
    const Tallies& tallies() const { return m_tallies; }
    bool failed() const { return m_failed; }
    QString errorString() const { return m_reader->errorString(); }

private:
    void run(std::stop_token stop, const Reading& reading)
    {
        HistoryScanner scanner(*m_reader, reading.blockSize, reading.maxRecordBytes);
        qint64 read = 0;
        while (scanner.next()) {
            if ((++read & 0x3FF) == 0) {
                if (stop.stop_requested())
                    break;
                m_done.store(scanner.bytesRead(), std::memory_order_relaxed);
            }
            m_tallies.take(scanner.fields());
        }
        m_tallies.skipped(scanner.damaged());
        m_failed = scanner.failed();
        m_done.store(scanner.bytesRead(), std::memory_order_relaxed);
        m_finished.release();
    }

    std::unique_ptr<QIODevice> m_reader;
    Tallies m_tallies;
    bool m_failed = false;
    std::atomic<qint64> m_done{0};
    std::binary_semaphore m_finished{0};
    std::jthread m_thread; // the last member: stopped and joined before the others go
};

} // namespace

Result gather(QIODevice& device, QDate from, QDate to, const QLocale& locale,
              const Progress& progress, const Reading& reading)
{
    Result result;
    result.from = from;
    result.to = to;
    Tallies tallies(from, to, locale);

    // Where the device stands, and where the later part begins, counted from there.
    const qint64 base = device.pos();
    qint64 at = -1;
    std::unique_ptr<LaterPart> later;
    const qint64 size = device.isSequential() ? 0 : device.size() - base;
    if (size > 0 && size >= reading.splitFrom) {
        at = reading.splitAt >= 0 ? reading.splitAt : lineAfterMiddle(device, base, size);
        if (at >= 0 && at <= size) {
            if (auto reader = readerFrom(device, base + at)) {
                try {
                    later =
                        std::make_unique<LaterPart>(std::move(reader), from, to, locale, reading);
                } catch (const std::system_error&) {
                    // No thread to be had: one reading does it all.
                }
            }
        }
    }

    HistoryScanner scanner(device, reading.blockSize, reading.maxRecordBytes);
    bool joined = false;
    qint64 read = 0;
    while (scanner.next()) {
        if (later && scanner.recordStart() >= at) {
            // Landing on the later part's start, this reading would go on exactly as it did;
            // passing it, the later part began inside a record and is read here instead.
            if (scanner.recordStart() == at) {
                joined = true;
                break;
            }
            later.reset();
        }
        if (progressDue(progress, ++read)) {
            const qint64 done =
                later ? base + std::min(scanner.bytesRead(), at) + later->done() : device.pos();
            if (!progress(done)) {
                result.cancelled = true;
                return result;
            }
        }
        tallies.take(scanner.fields());
    }
    tallies.skipped(scanner.damaged());
    if (joined) {
        if (!later->finish(progress, base + at)) {
            result.cancelled = true;
            return result;
        }
        if (later->failed())
            result.error = later->errorString();
        tallies.add(later->tallies());
    } else if (scanner.failed()) {
        result.error = device.errorString();
    }
    later.reset();
    tallies.fill(result);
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
