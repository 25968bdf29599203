#include "core/history/history_index.h"

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>

#include "core/common/checked_save.h"
#include "core/common/code_page.h"
#include "core/common/heap_reuse.h"
#include "core/dispatch/record_field.h"
#include "core/history/statistics_tally.h"
#include "core/history/text_hash.h"

namespace historyindex
{
namespace
{

using namespace dispatchstatistics;
using namespace dispatchstatistics::tally;

constexpr char Magic[8] = {'T', 'V', 'H', 'I', 'D', 'X', '\r', '\n'};
constexpr char TailMagic[8] = {'T', 'V', 'H', 'T', 'A', 'I', 'L', '\n'};
// 2: sections checked by a hash in four lanes.
constexpr quint32 Version = 2;
// The part of history.txt whose checksum says the file still begins as it did.
constexpr qint64 CheckedBytes = 64 << 10;
constexpr qint64 HashChunk = 1 << 20;
constexpr quint32 MostSections = 64;

// Beyond this many records, or this many job tails, the index is made again in the background:
// the file beyond it is read on every opening, and a job walks the tails.
constexpr qint64 MostRecordsBeyond = 20000;
constexpr int MostTails = 200;

struct Header {
    char magic[8];
    quint32 version;
    quint32 sections;
    quint64 covered; // of history.txt, from its start
    quint64 check;   // of the CheckedBytes before `covered`
    qint64 mtime;    // history.txt's, in ms, when it was that long
    quint64 bodyEnd; // where the job tails begin
    quint64 hash;    // of the header (this zero) and the section table
};
static_assert(sizeof(Header) == 56);

struct SectionEntry {
    quint32 kind;
    quint32 reserved;
    quint64 offset;
    quint64 size;
    quint64 hash;
};
static_assert(sizeof(SectionEntry) == 32);

// A job's lines, as the job appended them to history.txt from `from` to `to`.
struct TailHead {
    char magic[8];
    quint64 from;
    quint64 to;
    quint64 check;
    qint64 mtime;
    quint64 size;
    quint64 linesHash;
    quint64 hash; // of the head, this zero
};
static_assert(sizeof(TailHead) == 64);

enum Kind : quint32 {
    Meta = 1,
    DeliverToPicks,
    PostCodePicks,
    ConsigNoPicks,
    Days,
    ServiceNames,
    ServiceRows,
    PackNames,
    PackRows,
    CustomerRows,
    KindEnd
};

struct MetaBody {
    qint64 records;
    qint64 damaged;
    qint64 deletedRows;
    qint64 dateNotReadable;
    quint64 localeKeySize; // the key's bytes follow
};

// Exact sums kept as two halves, so that a row needs no 16-byte alignment.
struct Wide {
    quint64 low = 0;
    qint64 high = 0;
    static Wide of(Exact v) { return {quint64(v), qint64(v >> 64)}; }
    Exact value() const { return (Exact(high) << 64) | Exact(low); }
};

struct DayRow {
    qint64 day; // Julian
    qint64 consignments;
    qint64 packages;
    qint64 codCount;
    qint64 itemsNotNumber;
    qint64 kgsNotNumber;
    qint64 codNotNumber;
    Wide weight;
    Wide cod;
};

// The sums of one day and one service, package type or customer (the customer as its place
// in the Deliver-to pick list).
struct KeyRow {
    qint32 day;
    quint32 key;
    qint64 consignments;
    qint64 packages;
    Wide weight;
};

quint64 mix(quint64 acc, quint64 h)
{
    acc = (acc ^ h) * 0x9E3779B97F4A7C15ull;
    return acc ^ (acc >> 31);
}

// A hash of a long run of bytes in four independent lanes, so that each step need not wait on
// the multiply of the one before: the index's sections are tens of megabytes.
quint64 chunkHash(QByteArrayView bytes)
{
    constexpr quint64 M = 0x9E3779B97F4A7C15ull;
    quint64 lane[4] = {M, M ^ 1, M ^ 2, M ^ 3};
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 32; p += 32, n -= 32) {
        for (int j = 0; j < 4; ++j) {
            quint64 word;
            std::memcpy(&word, p + 8 * j, 8);
            lane[j] = (lane[j] ^ word) * M;
            lane[j] ^= lane[j] >> 29;
        }
    }
    quint64 h = textHash(QByteArrayView(p, n)) ^ quint64(bytes.size());
    for (const quint64 l : lane)
        h = mix(h, l);
    return h;
}

// A checksum of bytes taken a chunk at a time, the same however they are read.
class Hasher
{
public:
    void add(QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            const qsizetype room = HashChunk - m_pending.size();
            if (m_pending.isEmpty() && bytes.size() >= HashChunk) {
                m_acc = mix(m_acc, chunkHash(bytes.first(HashChunk)));
                bytes = bytes.sliced(HashChunk);
                continue;
            }
            const qsizetype n = std::min(room, bytes.size());
            m_pending.append(bytes.data(), n);
            bytes = bytes.sliced(n);
            if (m_pending.size() == HashChunk) {
                m_acc = mix(m_acc, chunkHash(m_pending));
                m_pending.clear();
            }
        }
    }
    quint64 result() const
    {
        return m_pending.isEmpty() ? m_acc : mix(m_acc, chunkHash(m_pending));
    }

private:
    quint64 m_acc = 0x6A09E667F3BCC908ull;
    QByteArray m_pending;
};

quint64 hashOf(QByteArrayView bytes)
{
    Hasher h;
    h.add(bytes);
    return h.result();
}

// Reads `size` bytes at `offset` of an open descriptor; false when they are not all there.
bool readAt(int fd, qint64 offset, char* out, qint64 size)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, out, std::size_t(size), off_t(offset));
        if (got <= 0)
            return false;
        out += got;
        offset += got;
        size -= got;
    }
    return true;
}

// The checksum of a part of a file, read a chunk at a time: not through a mapping, so that
// checking a large index adds nothing to what the program holds in memory.
bool hashAt(int fd, qint64 offset, qint64 size, quint64* hash)
{
    Hasher h;
    QByteArray chunk(HashChunk, Qt::Uninitialized);
    while (size > 0) {
        const qint64 n = std::min<qint64>(size, HashChunk);
        if (!readAt(fd, offset, chunk.data(), n))
            return false;
        h.add(QByteArrayView(chunk.constData(), n));
        offset += n;
        size -= n;
    }
    *hash = h.result();
    return true;
}

// The checksum of the CheckedBytes of history.txt before `end`.
bool historyCheck(int fd, qint64 end, quint64* check)
{
    const qint64 from = std::max<qint64>(0, end - CheckedBytes);
    QByteArray bytes(end - from, Qt::Uninitialized);
    if (!readAt(fd, from, bytes.data(), bytes.size()))
        return false;
    *check = hashOf(bytes);
    return true;
}

QByteArray localeKey(const QLocale& locale)
{
    return (locale.name() + QLatin1Char('|') + locale.dateFormat(QLocale::ShortFormat) +
            QLatin1Char('|') + QChar::fromLatin1(decimalPointOf(locale)))
        .toUtf8();
}

qint64 mtimeOf(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return 0;
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// The bytes of an index as they are made: written into room taken once, where appending to a
// QByteArray piece by piece costs more than the rest of the writing.
class Block
{
public:
    explicit Block(qsizetype room) : m_bytes(room, Qt::Uninitialized)
    {
        preferLargePages(m_bytes.data(), std::size_t(room));
    }

    void append(const char* data, qsizetype n)
    {
        if (m_size + n > m_bytes.size())
            m_bytes.resize(std::max(m_size + n, m_bytes.size() * 2));
        std::memcpy(m_bytes.data() + m_size, data, std::size_t(n));
        m_size += n;
    }
    void append(QByteArrayView bytes) { append(bytes.data(), bytes.size()); }
    void padTo(qsizetype multiple)
    {
        static const char Zeros[16] = {};
        append(Zeros, (multiple - m_size % multiple) % multiple);
    }
    // Room for at least so many bytes in all. A large block grows without its bytes being copied
    // (the system moves its pages).
    void reserve(qsizetype room)
    {
        if (room > m_bytes.size())
            m_bytes.resize(room);
    }
    void truncate(qsizetype size) { m_size = std::min(m_size, size); }
    qsizetype size() const { return m_size; }
    char* data() { return m_bytes.data(); }
    QByteArrayView view() const { return QByteArrayView(m_bytes.constData(), m_size); }
    QByteArray take() &&
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_size = 0;
};

template <typename T> void put(Block& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Names of services or package types, in the order they came; the statistics' own text for an
// empty field.
class Names
{
public:
    quint32 of(QByteArrayView field)
    {
        const QByteArrayView key =
            field.isEmpty() ? QByteArrayView(historysearch::EmptyField) : field;
        // A desk has a handful of services and package types, asked for once a record each:
        // told apart by a word of their bytes before any text is compared or hashed.
        const quint64 mark = markOf(key);
        for (std::size_t i = 0; i < m_marks.size(); ++i) {
            if (m_marks[i] == mark && sameText(m_names[i], key))
                return quint32(i);
        }
        return ofMany(key, mark);
    }
    const std::vector<QByteArray>& names() const { return m_names; }

private:
    static constexpr std::size_t Few = 16;

    // The text's first and last eight bytes (or all of a shorter one) and its size, mixed.
    static quint64 markOf(QByteArrayView text)
    {
        const auto n = std::size_t(text.size());
        const char* p = text.data();
        quint64 first = 0, last = 0;
        if (n >= 8) {
            std::memcpy(&first, p, 8);
            std::memcpy(&last, p + n - 8, 8);
        } else {
            std::memcpy(&first, p, n);
        }
        return (first ^ (last * 0x9E3779B97F4A7C15ull)) + n;
    }

    Q_NEVER_INLINE quint32 ofMany(QByteArrayView key, quint64 mark)
    {
        // Names past the few looked through are found by their hash.
        if (m_names.size() > Few) {
            const auto it = m_ids.constFind(QByteArray::fromRawData(key.data(), key.size()));
            if (it != m_ids.constEnd())
                return quint32(*it);
        }
        const auto id = int(m_names.size());
        m_names.push_back(key.toByteArray());
        if (m_names.size() <= Few)
            m_marks.push_back(mark);
        m_ids.insert(m_names.back(), id);
        return quint32(id);
    }

    std::vector<QByteArray> m_names;
    // Of the first Few names.
    std::vector<quint64> m_marks;
    QHash<QByteArray, int> m_ids;
};

template <typename At> void putList(Block& out, qsizetype count, const At& at)
{
    put(out, quint64(count));
    quint64 end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        end += quint64(at(i).size());
        put(out, end);
    }
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView b = at(i);
        out.append(b.data(), b.size());
    }
}

// What one reading of history records gathers for the index.
class Builder
{
public:
    // fileBytes: how long the history to be read is, to take room for its records at once.
    explicit Builder(const QLocale& locale, qint64 fileBytes = 0)
        : m_dates(locale), m_point(decimalPointOf(locale)), m_key(localeKey(locale)),
          m_out(TableEnd + qsizetype(roomFor(fileBytes) / 128) * qsizetype(sizeof(KeyRow)))
    {
        // Records of a large history are some hundred bytes long; a list's texts a tenth of that.
        // Room not filled is never touched, so costs no memory.
        if (fileBytes > (8 << 20)) {
            for (PickValues::Builder& p : m_picks)
                p.reserve(qsizetype(roomFor(fileBytes) / 128), qsizetype(roomFor(fileBytes) / 12));
        }
        // The header and the table of sections are written last, over this.
        m_out.append(QByteArray(TableEnd, '\0'));
        m_out.padTo(16);
        m_customersAt = m_out.size();
    }

    void take(const HistoryScanner::Fields& f)
    {
        using namespace recordfield;
        ++m_records;
        const quint32 customer = m_picks[0].add(f[DeliverTo]);
        m_picks[1].add(f[PostCode]);
        m_picks[2].add(f[ConsigNo]);
        if (isDeletedRow(f)) {
            ++m_deletedRows;
            return;
        }
        const QDate date = m_dates.read(f[Date]);
        if (!date.isValid()) {
            ++m_dateNotReadable;
            return;
        }
        const qint64 day = date.toJulianDay();
        const Figures figures = figuresOf(f, m_point);
        if (!m_lastDay || m_lastDayNumber != day) {
            m_lastDay = &m_days[day];
            m_lastDayNumber = day;
        }
        DayAcc& d = *m_lastDay;
        d.sums.add(figures.one);
        d.codCount += figures.hasCod;
        d.cod += figures.cod;
        d.itemsNotNumber += figures.itemsNotNumber;
        d.kgsNotNumber += figures.kgsNotNumber;
        d.codNotNumber += figures.codNotNumber;
        DayAcc::add(d.services, m_services.of(f[Serv]), figures.one);
        DayAcc::add(d.packs, m_packs.of(f[Pack]), figures.one);
        // The customers' sums go straight to the index as a row a record, made one a customer
        // and day once the names are sorted.
        put(m_out, KeyRow{qint32(day), customer, 1, figures.one.packages,
                          Wide::of(figures.one.weight)});
    }

    void skipped(qint64 damaged) { m_damaged += damaged; }
    qint64 records() const { return m_records; }

    QByteArray finish(quint64 covered, quint64 check, qint64 mtime) &&;

private:
    struct DayAcc {
        Tally sums;
        qint64 codCount = 0;
        Exact cod = 0;
        qint64 itemsNotNumber = 0;
        qint64 kgsNotNumber = 0;
        qint64 codNotNumber = 0;
        // By the number of the service and of the package type; one not sent that day has
        // no consignments.
        std::vector<Tally> services, packs;

        static void add(std::vector<Tally>& sums, quint32 id, const Tally& one)
        {
            if (id >= sums.size())
                sums.resize(id + 1);
            sums[id].add(one);
        }
    };
    // The part of a history room is taken for at once: beyond it, what is made grows as it
    // fills, so that a history of gigabytes asks for no more address space than it needs.
    static qint64 roomFor(qint64 fileBytes) { return std::min<qint64>(fileBytes, 512 << 20); }
    static constexpr qsizetype TableEnd =
        qsizetype(sizeof(Header)) + qsizetype(KindEnd - 1) * qsizetype(sizeof(SectionEntry));
    qsizetype finishCustomers(const std::vector<quint32>& customerOf, qsizetype empty,
                              qsizetype shown);

    DateReader m_dates;
    char m_point;
    QByteArray m_key;
    qint64 m_records = 0, m_damaged = 0, m_deletedRows = 0, m_dateNotReadable = 0;
    PickValues::Builder m_picks[3];
    std::map<qint64, DayAcc> m_days;
    DayAcc* m_lastDay = nullptr;
    qint64 m_lastDayNumber = 0;
    Names m_services, m_packs;
    Block m_out;
    qsizetype m_customersAt = 0;
};

// Sorts keys as std::sort would where no two are equal: by their high half, of `bits` bits, and
// their low half, which comes ascending. A day's few hundred customers are sorted a digit at a
// time, stably, far sooner than by comparing.
void sortByHigh(std::vector<quint64>& keys, std::vector<quint64>& spare, int bits)
{
    if (keys.size() < 64) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    const int passes = (bits + 10) / 11;
    const int digit = (bits + passes - 1) / passes;
    const quint64 mask = (quint64(1) << digit) - 1;
    std::size_t counts[1 << 11];
    spare.resize(keys.size());
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = 32 + pass * digit;
        std::fill_n(counts, std::size_t(1) << digit, 0);
        for (const quint64 k : keys)
            ++counts[(k >> shift) & mask];
        std::size_t at = 0;
        for (std::size_t d = 0; d <= mask; ++d)
            at += std::exchange(counts[d], at);
        for (const quint64 k : keys)
            spare[counts[(k >> shift) & mask]++] = k;
        keys.swap(spare);
    }
}

// Makes the rows of one a record, written as the records were read, one a customer and day,
// sorted by day and customer: each customer as its place in the sorted Deliver to list, the
// empty one as the text shown for it. Where they end.
qsizetype Builder::finishCustomers(const std::vector<quint32>& customerOf, qsizetype empty,
                                   qsizetype shown)
{
    auto* const rows = reinterpret_cast<KeyRow*>(m_out.data() + m_customersAt);
    const auto count = std::size_t(m_out.size() - m_customersAt) / sizeof(KeyRow);
    quint32 most = 0;
    for (std::size_t i = 0; i < count; ++i) {
        quint32& customer = rows[i].key;
        customer = customerOf[customer];
        if (empty >= 0 && shown >= 0 && customer == quint32(empty))
            customer = quint32(shown);
        most = std::max(most, customer);
    }
    // Adds each run of rows of one customer and day into one, written at `to`: the rows of
    // `from` in their order, or in that of the low halves of `sorted` where it is given.
    std::size_t to = 0;
    auto merge = [&](const KeyRow* from, std::size_t n, const quint64* sorted) {
        const auto at = [&](std::size_t i) -> const KeyRow& {
            return from[sorted ? std::size_t(quint32(sorted[i])) : i];
        };
        for (std::size_t i = 0; i < n;) {
            KeyRow row = at(i);
            Exact weight = row.weight.value();
            for (++i; i < n; ++i) {
                const KeyRow& next = at(i);
                if (next.day != row.day || next.key != row.key)
                    break;
                row.consignments += next.consignments;
                row.packages += next.packages;
                weight += next.weight.value();
            }
            row.weight = Wide::of(weight);
            rows[to++] = row;
        }
    };
    const auto byDay = [](const KeyRow& a, const KeyRow& b) { return a.day < b.day; };
    if (std::is_sorted(rows, rows + count, byDay)) {
        // Records come day by day as they were sent: then only each day's customers need
        // sorting, and a day's rows are read from a copy as the merged rows overwrite them.
        std::vector<quint64> keys, spare;
        std::vector<KeyRow> day;
        const int bits = most == 0 ? 1 : 32 - __builtin_clz(most);
        for (std::size_t begin = 0; begin < count;) {
            std::size_t end = begin + 1;
            while (end < count && rows[end].day == rows[begin].day)
                ++end;
            keys.clear();
            for (std::size_t i = begin; i < end; ++i)
                keys.push_back(quint64(rows[i].key) << 32 | quint64(i - begin));
            sortByHigh(keys, spare, bits);
            day.assign(rows + begin, rows + end);
            merge(day.data(), day.size(), keys.data());
            begin = end;
        }
    } else {
        std::sort(rows, rows + count, [](const KeyRow& a, const KeyRow& b) {
            return a.day != b.day ? a.day < b.day : a.key < b.key;
        });
        merge(rows, count, nullptr);
    }
    m_out.truncate(m_customersAt + qsizetype(to * sizeof(KeyRow)));
    return m_out.size();
}

QByteArray Builder::finish(quint64 covered, quint64 check, qint64 mtime) &&
{
    std::vector<quint32> customerOf;
    PickValues::Builder::Order orders[3];
    orders[0] = m_picks[0].order(&customerOf);
    // The statistics count an empty Deliver to as the text they show for it.
    qsizetype empty = -1, shown = -1;
    for (std::size_t i = 0; i < orders[0].numbers.size(); ++i) {
        const QByteArrayView text = m_picks[0].text(orders[0].numbers[i]);
        if (text.isEmpty())
            empty = qsizetype(i);
        else if (text == QByteArrayView(historysearch::EmptyField))
            shown = qsizetype(i);
    }
    const qsizetype customersEnd = finishCustomers(customerOf, empty, shown);
    customerOf = {};

    qsizetype serviceRows = 0, packRows = 0;
    for (const auto& [day, d] : m_days) {
        for (const Tally& t : d.services)
            serviceRows += t.consignments != 0;
        for (const Tally& t : d.packs)
            packRows += t.consignments != 0;
    }
    // The rest of the index is written into room taken once, never copied as it grows.
    auto listBytes = [](qsizetype count, qsizetype bytes) { return 8 + 8 * count + bytes + 16; };
    qsizetype total = customersEnd + qsizetype(sizeof(SectionEntry)) +
                      qsizetype(sizeof(MetaBody)) + m_key.size() + 16 +
                      qsizetype(m_days.size() * sizeof(DayRow)) + 16 +
                      (serviceRows + packRows) * qsizetype(sizeof(KeyRow)) + 32;
    // The other two lists are sorted as they are written; their sizes are at most their
    // builders' bytes.
    total += listBytes(qsizetype(orders[0].numbers.size()), orders[0].bytes);
    for (int p = 1; p < 3; ++p)
        total += listBytes(m_picks[p].count(), m_picks[p].byteCount());
    for (const Names* n : {&m_services, &m_packs}) {
        qsizetype bytes = 0;
        for (const QByteArray& name : n->names())
            bytes += name.size();
        total += listBytes(qsizetype(n->names().size()), bytes);
    }

    Block& out = m_out;
    out.reserve(total);
    std::vector<SectionEntry> table;
    const auto tableAt = qsizetype(sizeof(Header));
    table.push_back({CustomerRows, 0, quint64(m_customersAt), quint64(customersEnd - m_customersAt),
                     hashOf(out.view().sliced(m_customersAt))});
    auto section = [&](Kind kind, const std::function<void()>& write) {
        out.padTo(16);
        const qsizetype at = out.size();
        write();
        table.push_back({kind, 0, quint64(at), quint64(out.size() - at),
                         hashOf(out.view().sliced(at))});
    };
    section(Meta, [&] {
        put(out, MetaBody{m_records, m_damaged, m_deletedRows, m_dateNotReadable,
                          quint64(m_key.size())});
        out.append(m_key);
    });
    const Kind pickKinds[] = {DeliverToPicks, PostCodePicks, ConsigNoPicks};
    for (int p = 0; p < 3; ++p) {
        if (p > 0)
            orders[p] = m_picks[p].order();
        section(pickKinds[p], [&] {
            const std::vector<quint32>& numbers = orders[p].numbers;
            putList(out, qsizetype(numbers.size()),
                    [&](qsizetype i) { return m_picks[p].text(numbers[std::size_t(i)]); });
        });
        orders[p] = {};
        m_picks[p] = PickValues::Builder();
    }
    section(Days, [&] {
        for (const auto& [day, d] : m_days)
            put(out, DayRow{day, d.sums.consignments, d.sums.packages, d.codCount,
                            d.itemsNotNumber, d.kgsNotNumber, d.codNotNumber,
                            Wide::of(d.sums.weight), Wide::of(d.cod)});
    });
    auto names = [&](Kind kind, const Names& n) {
        section(kind, [&] {
            putList(out, qsizetype(n.names().size()),
                    [&](qsizetype i) { return QByteArrayView(n.names()[std::size_t(i)]); });
        });
    };
    auto rows = [&](Kind kind, std::vector<Tally> DayAcc::*sums) {
        section(kind, [&] {
            for (const auto& [day, d] : m_days) {
                const std::vector<Tally>& byId = d.*sums;
                for (std::size_t id = 0; id < byId.size(); ++id) {
                    const Tally& t = byId[id];
                    if (t.consignments != 0)
                        put(out, KeyRow{qint32(day), quint32(id), t.consignments, t.packages,
                                        Wide::of(t.weight)});
                }
            }
        });
    };
    names(ServiceNames, m_services);
    rows(ServiceRows, &DayAcc::services);
    names(PackNames, m_packs);
    rows(PackRows, &DayAcc::packs);
    out.padTo(16);

    Header header{};
    std::memcpy(header.magic, Magic, sizeof Magic);
    header.version = Version;
    header.sections = quint32(table.size());
    header.covered = covered;
    header.check = check;
    header.mtime = mtime;
    header.bodyEnd = quint64(out.size());
    header.hash = 0;
    std::memcpy(out.data(), &header, sizeof header);
    std::memcpy(out.data() + tableAt, table.data(), table.size() * sizeof(SectionEntry));
    header.hash = hashOf(out.view().first(tableAt + qsizetype(table.size()) *
                                                        qsizetype(sizeof(SectionEntry))));
    std::memcpy(out.data(), &header, sizeof header);
    return std::move(out).take();
}

// Reads records from the device where it stands into the builder: all of them, or, settledOnly,
// those up to the last one settled before the end (HistoryScanner::settledEnd). Where the
// records read end, counted from where the device stood, or -1 when the progress said stop.
qint64 readInto(Builder& builder, QIODevice& device, const ScanProgress& progress, qint64 base,
                bool* failed, bool settledOnly = false)
{
    HistoryScanner scanner(device);
    qint64 n = 0;
    while (scanner.next()) {
        if (progressDue(progress, ++n) && !progress(base + scanner.bytesRead()))
            return -1;
        if (settledOnly &&
            scanner.settledEnd() != scanner.recordStart() + scanner.recordLength())
            break;
        builder.take(scanner.fields());
    }
    builder.skipped(settledOnly ? scanner.settledDamaged() : scanner.damaged());
    if (failed)
        *failed = scanner.failed();
    return settledOnly ? scanner.settledEnd() : scanner.bytesRead();
}

struct ListView {
    const char* bytes = nullptr;
    qsizetype byteCount = 0;
    const quint64* ends = nullptr;
    qsizetype count = 0;

    QByteArrayView at(qsizetype i) const
    {
        const quint64 begin = i == 0 ? 0 : ends[i - 1];
        const quint64 end = ends[i];
        if (begin > end || end > quint64(byteCount))
            return {};
        return QByteArrayView(bytes + begin, qsizetype(end - begin));
    }
};

template <typename Row> struct Rows {
    const Row* rows = nullptr;
    qsizetype count = 0;
    const Row* begin() const { return rows; }
    const Row* end() const { return rows + count; }
};

} // namespace

// One index, as saved or as just built, read in place.
class Snapshot
{
public:
    // Reads the layout of the index in `data`; nullptr when it is not one this program wrote.
    // The sections' checksums are checked by the caller where needed.
    static std::shared_ptr<Snapshot> parse(std::shared_ptr<const void> keep, const char* data,
                                           qint64 size);

    const SectionEntry* section(Kind kind) const
    {
        for (const SectionEntry& e : m_sections)
            if (e.kind == kind)
                return &e;
        return nullptr;
    }

    std::shared_ptr<const void> keep;
    Header m_header{};
    std::vector<SectionEntry> m_sections;
    MetaBody meta{};
    QByteArray key;
    PickValues picks[3];
    Rows<DayRow> days;
    ListView services, packs;
    Rows<KeyRow> serviceRows, packRows, customerRows;
};

std::shared_ptr<Snapshot> Snapshot::parse(std::shared_ptr<const void> keep, const char* data,
                                          qint64 size)
{
    auto s = std::make_shared<Snapshot>();
    if (size < qint64(sizeof(Header)))
        return nullptr;
    std::memcpy(&s->m_header, data, sizeof(Header));
    const Header& h = s->m_header;
    if (std::memcmp(h.magic, Magic, sizeof Magic) != 0 || h.version != Version ||
        h.sections > MostSections || h.bodyEnd > quint64(size))
        return nullptr;
    const qint64 tableEnd = qint64(sizeof(Header)) + qint64(h.sections) * qint64(sizeof(SectionEntry));
    if (tableEnd > size)
        return nullptr;
    QByteArray head(data, tableEnd);
    std::memset(head.data() + offsetof(Header, hash), 0, sizeof(quint64));
    if (hashOf(head) != h.hash)
        return nullptr;
    s->m_sections.resize(h.sections);
    std::memcpy(s->m_sections.data(), data + sizeof(Header), h.sections * sizeof(SectionEntry));
    for (const SectionEntry& e : s->m_sections) {
        if (e.offset % 16 != 0 || e.offset > h.bodyEnd || e.size > h.bodyEnd - e.offset)
            return nullptr;
    }
    for (quint32 k = Meta; k < KindEnd; ++k) {
        if (!s->section(Kind(k)))
            return nullptr;
    }
    auto body = [&](Kind kind) {
        const SectionEntry* e = s->section(kind);
        return QByteArrayView(data + e->offset, qsizetype(e->size));
    };
    const QByteArrayView meta = body(Meta);
    if (meta.size() < qsizetype(sizeof(MetaBody)))
        return nullptr;
    std::memcpy(&s->meta, meta.data(), sizeof(MetaBody));
    if (s->meta.localeKeySize > quint64(meta.size()) - sizeof(MetaBody))
        return nullptr;
    s->key = meta.sliced(sizeof(MetaBody), qsizetype(s->meta.localeKeySize)).toByteArray();

    auto list = [&](Kind kind, ListView* out) {
        const QByteArrayView b = body(kind);
        if (b.size() < 8)
            return false;
        quint64 count;
        std::memcpy(&count, b.data(), 8);
        if (count > quint64(b.size() - 8) / 8)
            return false;
        out->count = qsizetype(count);
        out->ends = reinterpret_cast<const quint64*>(b.data() + 8);
        out->bytes = b.data() + 8 + 8 * count;
        out->byteCount = b.size() - 8 - 8 * qsizetype(count);
        return true;
    };
    const Kind pickKinds[] = {DeliverToPicks, PostCodePicks, ConsigNoPicks};
    for (int p = 0; p < 3; ++p) {
        ListView v;
        if (!list(pickKinds[p], &v))
            return nullptr;
        s->picks[p] = PickValues::view(keep, v.bytes, v.byteCount, v.ends, v.count);
    }
    if (!list(ServiceNames, &s->services) || !list(PackNames, &s->packs))
        return nullptr;
    auto rows = [&](Kind kind, auto* out) {
        using Row = std::remove_pointer_t<decltype(out->rows)>;
        const QByteArrayView b = body(kind);
        if (b.size() % qsizetype(sizeof(Row)) != 0)
            return false;
        out->rows = reinterpret_cast<const Row*>(b.data());
        out->count = b.size() / qsizetype(sizeof(Row));
        return true;
    };
    if (!rows(Days, &s->days) || !rows(ServiceRows, &s->serviceRows) ||
        !rows(PackRows, &s->packRows) || !rows(CustomerRows, &s->customerRows))
        return nullptr;
    // Keys beyond their lists would be read as names that are not there.
    for (const KeyRow& r : s->serviceRows)
        if (r.key >= quint64(s->services.count))
            return nullptr;
    for (const KeyRow& r : s->packRows)
        if (r.key >= quint64(s->packs.count))
            return nullptr;
    s->keep = std::move(keep);
    return s;
}

namespace
{

std::shared_ptr<const Snapshot> snapshotOf(QByteArray bytes)
{
    auto held = std::make_shared<QByteArray>(std::move(bytes));
    return Snapshot::parse(held, held->constData(), held->size());
}

// The statistics' text for a customer's entry in the Deliver-to list.
QByteArrayView customerName(QByteArrayView entry)
{
    return entry.isEmpty() ? QByteArrayView(historysearch::EmptyField) : entry;
}

std::string_view sv(QByteArrayView b)
{
    return {b.data(), std::size_t(b.size())};
}

template <typename Row> std::pair<const Row*, const Row*> inPeriod(const Rows<Row>& rows,
                                                                   qint64 first, qint64 last)
{
    const Row* b = std::lower_bound(rows.begin(), rows.end(), first,
                                    [](const Row& r, qint64 day) { return qint64(r.day) < day; });
    const Row* e = std::upper_bound(b, rows.end(), last,
                                    [](qint64 day, const Row& r) { return day < qint64(r.day); });
    return {b, e};
}

Tally tallyOf(const KeyRow& r)
{
    Tally t;
    t.consignments = r.consignments;
    t.packages = r.packages;
    t.weight = r.weight.value();
    return t;
}

std::vector<Named> ranked(std::vector<std::pair<std::string_view, Tally>>& all, std::size_t keep)
{
    const auto before = [](const auto& a, const auto& b) {
        return rankedBefore(a.second, a.first, b.second, b.first);
    };
    keep = std::min(keep, all.size());
    std::partial_sort(all.begin(), all.begin() + qsizetype(keep), all.end(), before);
    std::vector<Named> out;
    out.reserve(keep);
    for (std::size_t i = 0; i < keep; ++i)
        out.push_back({codepage::fromWindows1252(QByteArrayView(all[i].first.data(),
                                                                qsizetype(all[i].first.size()))),
                       all[i].second.sums()});
    return out;
}

} // namespace

Index::Index(std::shared_ptr<const Snapshot> base, std::shared_ptr<const Snapshot> beyond,
             qint64 recordsBeyond)
    : m_base(std::move(base)), m_beyond(std::move(beyond)), m_recordsBeyond(recordsBeyond)
{
}

historysearch::PickLists Index::pickLists() const
{
    historysearch::PickLists lists;
    PickValues* out[] = {&lists.deliverTo, &lists.postCode, &lists.consigNo};
    for (int p = 0; p < 3; ++p)
        *out[p] = m_beyond && m_beyond->picks[p].size() > 0
                      ? PickValues::merged(m_base->picks[p], m_beyond->picks[p])
                      : m_base->picks[p];
    lists.damaged = m_base->meta.damaged + (m_beyond ? m_beyond->meta.damaged : 0);
    return lists;
}

Result Index::statistics(QDate from, QDate to) const
{
    Result r;
    r.from = from;
    r.to = to;
    if (!from.isValid() || !to.isValid())
        return r;
    const qint64 first = from.toJulianDay();
    const qint64 last = to.toJulianDay();

    struct DaySums {
        Tally sums;
        qint64 codCount = 0;
        Exact cod = 0;
    };
    std::map<qint64, Tally> days;
    Tally total;
    Exact cod = 0;
    std::map<std::string_view, Tally> services, packs;
    // Customers of the saved index by their place in its Deliver-to list; those only beyond it
    // by name.
    std::vector<Tally> customers;
    std::map<std::string_view, Tally> customersBeyond;

    const Snapshot* parts[] = {m_base.get(), m_beyond.get()};
    for (const Snapshot* s : parts) {
        if (!s)
            continue;
        r.damaged += s->meta.damaged;
        r.deletedRows += s->meta.deletedRows;
        r.dateNotReadable += s->meta.dateNotReadable;
        const auto [db, de] = inPeriod(s->days, first, last);
        for (const DayRow* d = db; d != de; ++d) {
            Tally t;
            t.consignments = d->consignments;
            t.packages = d->packages;
            t.weight = d->weight.value();
            days[d->day].add(t);
            total.add(t);
            cod += d->cod.value();
            r.codCount += d->codCount;
            r.itemsNotNumber += d->itemsNotNumber;
            r.kgsNotNumber += d->kgsNotNumber;
            r.codNotNumber += d->codNotNumber;
        }
        auto byName = [&](const Rows<KeyRow>& rows, const ListView& names,
                          std::map<std::string_view, Tally>& into) {
            const auto [b, e] = inPeriod(rows, first, last);
            for (const KeyRow* k = b; k != e; ++k)
                into[sv(names.at(k->key))].add(tallyOf(*k));
        };
        byName(s->serviceRows, s->services, services);
        byName(s->packRows, s->packs, packs);
        const auto [cb, ce] = inPeriod(s->customerRows, first, last);
        if (s == m_base.get()) {
            if (cb != ce)
                customers.resize(std::size_t(s->picks[0].size()));
            for (const KeyRow* k = cb; k != ce; ++k)
                if (k->key < customers.size())
                    customers[k->key].add(tallyOf(*k));
        } else {
            for (const KeyRow* k = cb; k != ce; ++k)
                customersBeyond[sv(customerName(s->picks[0].bytes(k->key)))].add(tallyOf(*k));
        }
    }
    // A customer beyond the saved index that it holds too is added to its sums there.
    const PickValues& basePicks = m_base->picks[0];
    const qsizetype baseShown = basePicks.indexOf(QByteArrayView(historysearch::EmptyField));
    const qsizetype baseEmpty = basePicks.indexOf(QByteArrayView(""));
    std::vector<std::pair<std::string_view, Tally>> named;
    for (const auto& [name, sums] : customersBeyond) {
        qsizetype at = basePicks.indexOf(QByteArrayView(name.data(), qsizetype(name.size())));
        if (QByteArrayView(name.data(), qsizetype(name.size())) ==
                QByteArrayView(historysearch::EmptyField) &&
            baseShown < 0)
            at = baseEmpty;
        if (at >= 0) {
            if (customers.empty())
                customers.resize(std::size_t(basePicks.size()));
            customers[std::size_t(at)].add(sums);
        } else {
            named.emplace_back(name, sums);
        }
    }
    for (std::size_t k = 0; k < customers.size(); ++k)
        if (customers[k].consignments != 0)
            named.emplace_back(sv(customerName(basePicks.bytes(qsizetype(k)))), customers[k]);
    r.distinctCustomers = qsizetype(named.size());
    r.topCustomers = ranked(named, TopCustomers);

    auto all = [](const std::map<std::string_view, Tally>& sums) {
        std::vector<std::pair<std::string_view, Tally>> v(sums.begin(), sums.end());
        return ranked(v, v.size());
    };
    r.services = all(services);
    r.packs = all(packs);
    r.total = total.sums();
    r.codSum = toDouble(cod);
    for (const auto& [day, sums] : days)
        r.days.emplace_hint(r.days.end(), day, sums.sums());
    return r;
}

QString indexPath(const QString& historyPath)
{
    QString path = historyPath;
    if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        path.chop(4);
    return path + QStringLiteral(".idx");
}

namespace
{

std::mutex& indexLock()
{
    static std::mutex m;
    return m;
}

// One saver for all indexes: the saves of one file go in the order they were asked for.
QThreadPool& savers()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(2000);
        // A save still under way when the program ends is finished first, before what it uses
        // is taken down.
        std::atexit([] { pool->waitForDone(); });
        return p;
    }();
    return *pool;
}

std::set<QString>& rebuilding()
{
    static std::set<QString> paths;
    return paths;
}

void saveLater(const QString& historyPath, QByteArray bytes)
{
    savers().start([path = indexPath(historyPath), bytes = std::move(bytes)] {
        const std::lock_guard lock(indexLock());
        QString error;
        // A cache that cannot be saved is built again next time: nothing is lost.
        CheckedSave::save(path, bytes, &error);
    });
}

// Reads a part of an open file by its handle, from `from` up to `end`.
class RangeReader : public QIODevice
{
public:
    RangeReader(int fd, qint64 from, qint64 end) : m_fd(fd), m_at(from), m_end(end)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_end - m_at);
        if (n <= 0)
            return 0;
        const ssize_t got = ::pread(m_fd, data, std::size_t(n), off_t(m_at));
        if (got < 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return -1;
        }
        m_at += got;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int m_fd;
    qint64 m_at;
    qint64 m_end;
};

// The head of the job tail at `at` of an index file `size` long, when it is whole and takes the
// history on from `from`.
bool readTail(int fd, qint64 at, qint64 size, quint64 from, TailHead* t)
{
    if (!readAt(fd, at, reinterpret_cast<char*>(t), sizeof *t))
        return false;
    const quint64 hash = t->hash;
    t->hash = 0;
    const bool whole =
        std::memcmp(t->magic, TailMagic, sizeof TailMagic) == 0 &&
        hashOf(QByteArrayView(reinterpret_cast<const char*>(t), sizeof *t)) == hash &&
        t->from == from && t->to >= t->from && t->size == t->to - t->from &&
        qint64(t->size) <= size - at - qint64(sizeof *t);
    t->hash = hash;
    return whole;
}

qint64 afterTail(qint64 at, const TailHead& t)
{
    return at + qint64(sizeof t) + ((qint64(t.size) + 7) & ~qint64(7));
}

struct Coverage {
    quint64 covered;
    quint64 check;
    qint64 mtime;
};

// The saved index, its job tails' lines and what they cover together; nullptr when there is no
// index that this program can use.
std::shared_ptr<const Snapshot> loadSaved(const QString& path,
                                          QByteArray* tailLines, Coverage* coverage,
                                          int* tailCount)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size < qint64(sizeof(Header)))
        return nullptr;
    Header h;
    if (!readAt(fd, 0, reinterpret_cast<char*>(&h), sizeof h) || h.bodyEnd > quint64(st.st_size) ||
        h.bodyEnd < sizeof(Header) || h.version != Version)
        return nullptr;
    void* map = ::mmap(nullptr, std::size_t(h.bodyEnd), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED)
        return nullptr;
    const std::size_t mapped = std::size_t(h.bodyEnd);
    std::shared_ptr<const void> keep(map, [mapped](const void* p) {
        ::munmap(const_cast<void*>(p), mapped);
    });
    auto s = Snapshot::parse(keep, static_cast<const char*>(map), qint64(h.bodyEnd));
    if (!s)
        return nullptr;
    // Every section checked whole, read past the mapping so that the checking adds nothing to
    // what the program holds in memory.
    for (const SectionEntry& e : s->m_sections) {
        quint64 hash = 0;
        if (!hashAt(fd, qint64(e.offset), qint64(e.size), &hash) || hash != e.hash)
            return nullptr;
    }
    *coverage = {h.covered, h.check, h.mtime};
    // The job tails: each takes the file on from where the one before left it.
    qint64 at = qint64(h.bodyEnd);
    for (int n = 0; n < MostTails * 2 && at + qint64(sizeof(TailHead)) <= st.st_size; ++n) {
        TailHead t;
        if (!readTail(fd, at, st.st_size, coverage->covered, &t))
            break;
        QByteArray lines(qsizetype(t.size), Qt::Uninitialized);
        if (!readAt(fd, at + qint64(sizeof t), lines.data(), lines.size()) ||
            hashOf(lines) != t.linesHash)
            break;
        tailLines->append(lines);
        *coverage = {t.to, t.check, t.mtime};
        ++*tailCount;
        at = afterTail(at, t);
    }
    return s;
}

} // namespace

namespace
{

// An index made by one reading of an open history file `size` long. What follows the last
// record settled before the end (a last line without its line end, say) may read otherwise once
// more is appended, so it is left out, to be read beyond the index each time.
struct Made {
    QByteArray bytes;
    qint64 covered = 0;
    bool checked = false; // the checksum of what it covers could be read
    bool cancelled = false;
    QString error;
};

Made makeIndex(int fd, qint64 size, const QLocale& locale, const ScanProgress& progress)
{
    Made made;
    const qint64 mtime = mtimeOf(fd);
    Builder builder(locale, size);
    RangeReader range(fd, 0, size);
    bool failed = false;
    made.covered = readInto(builder, range, progress, 0, &failed, true);
    if (made.covered < 0) {
        made.cancelled = true;
        return made;
    }
    if (failed) {
        made.error = range.errorString();
        return made;
    }
    quint64 check = 0;
    made.checked = historyCheck(fd, made.covered, &check);
    made.bytes = std::move(builder).finish(quint64(made.covered), check, mtime);
    return made;
}

} // namespace

QByteArray build(const QString& historyPath, const QLocale& locale)
{
    QFile file(historyPath);
    if (!HistoryScanner::open(file))
        return {};
    return makeIndex(file.handle(), file.size(), locale, {}).bytes;
}

Opened open(const QString& historyPath, const QLocale& locale, bool forStatistics,
            const ScanProgress& progress)
{
    Opened opened;
    QFile file(historyPath);
    if (!file.exists()) {
        opened.index = std::make_shared<Index>(snapshotOf(Builder(locale).finish(0, 0, 0)),
                                               nullptr);
        return opened;
    }
    if (!HistoryScanner::open(file)) {
        opened.error = file.errorString();
        return opened;
    }
    const int fd = file.handle();
    const qint64 size = file.size();
    const qint64 mtime = mtimeOf(fd);

    QByteArray tailLines;
    Coverage cover{};
    int tailCount = 0;
    std::shared_ptr<const Snapshot> base;
    {
        const std::lock_guard lock(indexLock());
        base = loadSaved(indexPath(historyPath), &tailLines, &cover, &tailCount);
    }
    bool usable = base && (!forStatistics || base->key == localeKey(locale));
    if (usable) {
        quint64 check = 0;
        usable = cover.covered <= quint64(size) &&
                 historyCheck(fd, qint64(cover.covered), &check) && check == cover.check &&
                 // The same length but another time: written over in place.
                 (cover.covered != quint64(size) || cover.mtime == mtime);
    }
    bool failed = false;
    qint64 covered = 0;
    Builder beyond(locale);
    qint64 fromTails = 0;
    QByteArray rebuilt;
    if (usable) {
        // The records the saved index lacks: its job tails, then the file beyond them.
        QBuffer tails(&tailLines);
        tails.open(QIODevice::ReadOnly);
        readInto(beyond, tails, {}, 0, nullptr);
        fromTails = beyond.records();
        covered = qint64(cover.covered);
    } else {
        // Made again by one reading of the file.
        Made made = makeIndex(fd, size, locale, progress);
        if (made.cancelled || !made.error.isEmpty()) {
            opened.cancelled = made.cancelled;
            opened.error = made.error;
            return opened;
        }
        covered = made.covered;
        rebuilt = std::move(made.bytes);
        base = snapshotOf(rebuilt);
        opened.rebuilt = true;
    }
    RangeReader rest(fd, covered, size);
    readInto(beyond, rest, {}, covered, &failed);
    if (failed) {
        opened.error = rest.errorString();
        return opened;
    }
    const qint64 fromFile = beyond.records() - fromTails;
    auto after = snapshotOf(std::move(beyond).finish(0, 0, 0));
    const qint64 baseRecords = base->meta.records;
    opened.index = std::make_shared<Index>(std::move(base), std::move(after), fromFile);
    if (opened.rebuilt) {
        saveLater(historyPath, std::move(rebuilt));
    } else if (fromFile + fromTails > std::max<qint64>(MostRecordsBeyond, baseRecords / 16) ||
               tailCount >= MostTails) {
        // Made again in the background, so that the next opening reads little beyond it.
        const std::lock_guard lock(indexLock());
        if (rebuilding().insert(historyPath).second) {
            savers().start([historyPath, locale] {
                QFile again(historyPath);
                if (HistoryScanner::open(again)) {
                    const Made made = makeIndex(again.handle(), again.size(), locale, {});
                    if (made.error.isEmpty() && made.checked) {
                        const std::lock_guard relock(indexLock());
                        QString error;
                        CheckedSave::save(indexPath(historyPath), made.bytes, &error);
                    }
                }
                const std::lock_guard relock(indexLock());
                rebuilding().erase(historyPath);
            });
        }
    }
    return opened;
}

void noteAppend(const QString& historyPath, qint64 from, qint64 to, QByteArrayView lines)
{
    if (to - from != lines.size() || lines.isEmpty() || !lines.endsWith('\n'))
        return;
    {
        // Lines that end inside a record would be read otherwise once more follows them: a
        // record put after them must be found where they end.
        QByteArray copy = lines.toByteArray() + QByteArray(DispatchRecord::FieldCount, '_')
                                                    .replace("_", "\"\",")
                                                    .chopped(1) +
                          "\r\n";
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        HistoryScanner scanner(buffer);
        bool found = false;
        while (!found && scanner.next())
            found = scanner.recordStart() == lines.size();
        if (!found)
            return;
    }
    const std::lock_guard lock(indexLock());
    const QString path = indexPath(historyPath);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    Header h;
    if (::fstat(fd, &st) != 0 || !readAt(fd, 0, reinterpret_cast<char*>(&h), sizeof h) ||
        std::memcmp(h.magic, Magic, sizeof Magic) != 0 || h.version != Version ||
        h.bodyEnd > quint64(st.st_size))
        return;
    // Where the tails end, and what they cover.
    quint64 covered = h.covered;
    qint64 at = qint64(h.bodyEnd);
    int tails = 0;
    while (at + qint64(sizeof(TailHead)) <= st.st_size) {
        TailHead t;
        if (!readTail(fd, at, st.st_size, covered, &t))
            return;
        covered = t.to;
        at = afterTail(at, t);
        ++tails;
    }
    // Anything else at the end, or a file that moved on without the index: left to be read
    // beyond it, or built again.
    if (at != st.st_size || covered != quint64(from) || tails >= MostTails * 2)
        return;
    const int history = ::open(QFile::encodeName(historyPath).constData(), O_RDONLY | O_CLOEXEC);
    if (history < 0)
        return;
    quint64 check = 0;
    const bool checked = historyCheck(history, to, &check);
    const qint64 mtime = mtimeOf(history);
    ::close(history);
    if (!checked)
        return;
    TailHead t{};
    std::memcpy(t.magic, TailMagic, sizeof TailMagic);
    t.from = quint64(from);
    t.to = quint64(to);
    t.check = check;
    t.mtime = mtime;
    t.size = quint64(lines.size());
    t.linesHash = hashOf(lines);
    t.hash = 0;
    t.hash = hashOf(QByteArrayView(reinterpret_cast<const char*>(&t), sizeof t));
    QByteArray out(reinterpret_cast<const char*>(&t), sizeof t);
    out.append(lines.data(), lines.size());
    while (out.size() % 8 != 0)
        out.append('\0');
    const ssize_t wrote = ::pwrite(fd, out.constData(), std::size_t(out.size()), off_t(at));
    // A tail written in part is cut away: the next reading would stop at it anyway.
    if (wrote != out.size())
        (void)::ftruncate(fd, off_t(at));
}

void waitForSaves()
{
    savers().waitForDone();
}

} // namespace historyindex
