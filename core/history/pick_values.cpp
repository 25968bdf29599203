/*
 * Builds, sorts and looks up pick lists of Windows-1252 byte texts. Builder collects texts and
 * drops repeats through an open-addressing hash table until hashing stops paying. sorted then
 * orders them, skipping the sort when they already come in order, and copies each distinct text
 * once into a shared Owned block of bytes and end offsets. PickValues reads a base Part and, after
 * merged, an overlay Part of extra texts whose final indices are kept in m_extraAt. Every
 * comparison goes through byte rank tables built once from the code page, folded first, then
 * exact. lowerBound, indexOf and prefixRange are binary searches in that order.
 */
#include "core/history/pick_values.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/common/caseless.h"
#include "core/common/code_page.h"
#include "core/common/heap_reuse.h"
#include "core/history/text_hash.h"

namespace
{

// Each byte's place among the 256 characters of the code page, by caseless::folded code point
// and by code point. Comparing
// bytes through these ranks sorts Windows-1252 texts as their QStrings would sort.
struct Ranks {
    std::array<quint8, 256> folded{};
    std::array<quint8, 256> exact{};

    Ranks()
    {
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString chars = codepage::fromWindows1252(all);
        // A byte's rank is the place of its key among the distinct keys of all 256 bytes. Bytes
        // with equal keys share a rank, and at most 256 distinct keys keep every rank within
        // quint8.
        auto rank = [&](auto key, std::array<quint8, 256>& out) {
            std::array<char16_t, 256> keys{};
            for (int b = 0; b < 256; ++b)
                keys[b] = key(chars[b]);
            std::array<char16_t, 256> order = keys;
            std::sort(order.begin(), order.end());
            const auto last = std::unique(order.begin(), order.end());
            for (int b = 0; b < 256; ++b)
                out[b] = quint8(std::lower_bound(order.begin(), last, keys[b]) - order.begin());
        };
        rank([](QChar c) { return char16_t(caseless::folded(c.unicode())); }, folded);
        rank([](QChar c) { return c.unicode(); }, exact);
    }
};

const Ranks& ranks()
{
    // Built once, on first use; a function-local static's initialisation is thread-safe in C++11.
    static const Ranks r;
    return r;
}

// The first differing rank decides; when all shared bytes tie, the shorter text comes first, so
// "AB" sorts before "ABC".
int compareBy(const std::array<quint8, 256>& rank, QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = rank[quint8(a[i])] - rank[quint8(b[i])];
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Letter case aside first, then code point by code point.
int compareEntries(QByteArrayView a, QByteArrayView b)
{
    const Ranks& r = ranks();
    // Up to the first byte that differs both orders agree; a difference there that is not one
    // of letter case alone decides. Lists nearly sorted already (consignment numbers) are
    // checked so, eight bytes at a time.
    const auto n = std::size_t(std::min(a.size(), b.size()));
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 u, v;
        std::memcpy(&u, a.data() + i, 8);
        std::memcpy(&v, b.data() + i, 8);
        if (u != v) {
            // With the bytes loaded little-endian, the lowest set bit of u ^ v lies in the first
            // differing byte. For example, equal bytes 0 to 2 and a different byte 3 put it in
            // bits 24 to 31, and dividing by 8 gives 3.
            i += std::size_t(__builtin_ctzll(u ^ v)) / 8;
            break;
        }
    }
    while (i < n && a[qsizetype(i)] == b[qsizetype(i)])
        ++i;
    // One text is a prefix of the other, or both are equal.
    if (i == n)
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    // When the first differing bytes share a folded rank, such as 'a' and 'A', a later byte can
    // still decide. For "ab" and "Ac" the folded compare decides at 'b' against 'c', and only a
    // full folded tie falls to the exact ranks.
    const int d = r.folded[quint8(a[qsizetype(i)])] - r.folded[quint8(b[qsizetype(i)])];
    if (d != 0)
        return d;
    const int folded = compareBy(r.folded, a, b);
    return folded != 0 ? folded : compareBy(r.exact, a, b);
}

// Sort key of an entry's first sixteen bytes, letter case aside; ties go to the full compare.
struct SortKey {
    quint64 high = 0;
    quint64 low = 0;
    quint32 index = 0;

    // The folded ranks of bytes 0 to 7 fill high and bytes 8 to 15 fill low, first byte highest.
    // Comparing (high, low) as integers therefore follows the folded order of the first 16 bytes.
    // A shorter text is padded with rank 0, which can tie with a real byte, hence the full compare
    // on ties.
    SortKey(QByteArrayView text, quint32 i) : index(i)
    {
        const auto& folded = ranks().folded;
        for (qsizetype b = 0; b < 16; ++b) {
            quint64& half = b < 8 ? high : low;
            half = (half << 8) | (b < text.size() ? folded[quint8(text[b])] : 0);
        }
    }
};

} // namespace

// The slot count stays a power of two, so hash & mask picks a slot; 0 marks an empty slot.
PickValues::Builder::Builder(qsizetype hashedMost) : m_slots(1024, 0), m_hashedMost(hashedMost) {}

void PickValues::Builder::append(QByteArrayView text)
{
    m_bytes.append(text.data(), text.size());
    m_ends.push_back(m_bytes.size());
}

// Returns the text's number in the order added. While hashing, a repeat returns its first number
// instead of being appended.
quint32 PickValues::Builder::add(QByteArrayView text)
{
    ++m_added;
    if (!m_hashing) {
        append(text);
        return quint32(m_ends.size() - 1);
    }
    const auto hash = quint32(textHash(text));
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint64 slot = m_slots[i];
        if (slot == 0) {
            append(text);
            const auto number = quint32(m_ends.size() - 1);
            // The hash goes in the high half and the number plus one in the low half, so a filled
            // slot is never 0.
            m_slots[i] = (quint64(hash) << 32) | quint32(m_ends.size());
            const qsizetype distinct = qsizetype(m_ends.size());
            // Hashing stops once at least m_hashedMost texts are distinct and they make up more
            // than half of those added. For example, with m_hashedMost 1000, reaching 1000
            // distinct texts within the first 1999 adds stops it. Later repeats are then appended,
            // and order() merges them.
            if (distinct >= m_hashedMost && distinct * 2 > m_added) {
                m_hashing = false;
                m_slots = {};
            } else if (m_ends.size() * 2 > m_slots.size()) {
                grow();
            }
            return number;
        }
        // Hashes are compared first, so texts are compared only when the hashes are equal.
        if (quint32(slot >> 32) == hash && sameText(at(quint32(slot) - 1), text))
            return quint32(slot) - 1;
    }
}

void PickValues::Builder::grow()
{
    // Slots move by their stored hash; no text is hashed again.
    std::vector<quint64> table(m_slots.size() * 2, 0);
    const std::size_t mask = table.size() - 1;
    for (const quint64 slot : m_slots) {
        if (slot == 0)
            continue;
        std::size_t i = (slot >> 32) & mask;
        while (table[i] != 0)
            i = (i + 1) & mask;
        table[i] = slot;
    }
    m_slots.swap(table);
}

void PickValues::Builder::reserve(qsizetype texts, qsizetype bytes)
{
    m_bytes.reserve(bytes);
    m_ends.reserve(std::size_t(texts));
    preferLargePages(m_bytes.data(), std::size_t(m_bytes.capacity()));
    preferLargePages(m_ends.data(), m_ends.capacity() * sizeof(qsizetype));
}

PickValues::Builder::Order PickValues::Builder::order(std::vector<quint32>* finalOf)
{
    m_slots = {};
    const auto count = quint32(m_ends.size());
    // Consignment numbers mostly come in the order they were given out, already sorted: then
    // nothing needs sorting.
    quint32 sortedUpTo = count == 0 ? 0 : 1;
    while (sortedUpTo < count && compareEntries(at(sortedUpTo - 1), at(sortedUpTo)) <= 0)
        ++sortedUpTo;
    std::vector<SortKey> keys;
    if (sortedUpTo < count) {
        keys.reserve(count);
        preferLargePages(keys.data(), keys.capacity() * sizeof(SortKey));
        for (quint32 i = 0; i < count; ++i)
            keys.emplace_back(at(i), i);
        // Integer keys decide most pairs; compareEntries runs only when the first 16 folded bytes
        // tie.
        std::sort(keys.begin(), keys.end(), [this](const SortKey& a, const SortKey& b) {
            if (a.high != b.high)
                return a.high < b.high;
            if (a.low != b.low)
                return a.low < b.low;
            return compareEntries(at(a.index), at(b.index)) < 0;
        });
    }

    Order order;
    order.numbers.reserve(count);
    if (finalOf)
        finalOf->assign(count, 0);
    // Texts kept as they came may repeat: equal ones now stand together.
    QByteArrayView last;
    // Equal texts now stand next to each other, and each is kept once. For example, added "B",
    // "A", "B" gives numbers {1, 0} or {1, 2} (std::sort may put either B first) and finalOf {1,
    // 0, 1}.
    for (quint32 k = 0; k < count; ++k) {
        const quint32 index = keys.empty() ? k : keys[k].index;
        const QByteArrayView text = at(index);
        if (order.numbers.empty() || !sameText(text, last)) {
            order.numbers.push_back(index);
            order.bytes += text.size();
            last = text;
        }
        if (finalOf)
            (*finalOf)[index] = quint32(order.numbers.size() - 1);
    }
    return order;
}

// Consumes the builder: its bytes are released once the distinct texts are copied, in final order,
// into one Owned block.
PickValues PickValues::Builder::sorted(std::vector<quint32>* finalOf) &&
{
    const Order sorted = order(finalOf);
    auto out = std::make_shared<Owned>();
    out->bytes.reserve(sorted.bytes);
    out->ends.reserve(sorted.numbers.size());
    for (const quint32 number : sorted.numbers) {
        const QByteArrayView text = at(number);
        out->bytes.append(text.data(), text.size());
        out->ends.push_back(quint64(out->bytes.size()));
    }
    m_bytes = {};
    m_ends = {};
    return owned(std::move(out));
}

PickValues::PickValues() = default;

PickValues PickValues::owned(std::shared_ptr<Owned> data)
{
    PickValues v;
    // The Part points into data that m_keepBase holds, so every copy of the PickValues shares
    // those bytes and keeps them alive.
    v.m_base = {data->bytes.constData(), data->bytes.size(), data->ends.data(),
                qsizetype(data->ends.size())};
    v.m_keepBase = std::move(data);
    return v;
}

PickValues PickValues::view(std::shared_ptr<const void> keep, const char* bytes,
                            qsizetype byteCount, const quint64* ends, qsizetype count)
{
    PickValues v;
    v.m_base = {bytes, byteCount, ends, count};
    v.m_keepBase = std::move(keep);
    return v;
}

PickValues PickValues::merged(PickValues base, PickValues extra)
{
    if (!base.m_extraAt.empty()) {
        // Two overlays would not stay cheap to read: the first is copied out.
        auto copy = std::make_shared<Owned>();
        for (qsizetype i = 0; i < base.size(); ++i) {
            const QByteArrayView b = base.bytes(i);
            copy->bytes.append(b.data(), b.size());
            copy->ends.push_back(quint64(copy->bytes.size()));
        }
        base = owned(std::move(copy));
    }
    auto kept = std::make_shared<Owned>();
    std::vector<qsizetype> at;
    for (qsizetype i = 0; i < extra.size(); ++i) {
        const QByteArrayView text = extra.bytes(i);
        // Texts already in base, byte for byte, are skipped. Each kept text's final index is its
        // place in base plus the number kept before it. For example, base {A, C, E} and extra {B,
        // D} give places 1 and 2, so at is {1, 3} and the list reads A B C D E.
        const qsizetype place = base.lowerBound(text);
        if (place < base.size() && base.bytes(place) == text)
            continue;
        kept->bytes.append(text.data(), text.size());
        kept->ends.push_back(quint64(kept->bytes.size()));
        at.push_back(place + qsizetype(at.size()));
    }
    if (at.empty())
        return base;
    base.m_extra = {kept->bytes.constData(), kept->bytes.size(), kept->ends.data(),
                    qsizetype(kept->ends.size())};
    base.m_extraAt = std::move(at);
    base.m_keepExtra = std::move(kept);
    return base;
}

QByteArrayView PickValues::Part::at(qsizetype index) const
{
    const quint64 begin = index == 0 ? 0 : ends[index - 1];
    const quint64 end = ends[index];
    // Ends that run backwards or past byteCount give an empty view.
    if (begin > end || end > quint64(byteCount))
        return {};
    return QByteArrayView(bytes + begin, qsizetype(end - begin));
}

QByteArrayView PickValues::bytes(qsizetype index) const
{
    if (m_extraAt.empty())
        return m_base.at(index);
    // before counts the extras placed ahead of index. With at {1, 3}, index 3 is extra 1 (D), and
    // index 2 is base 2 - 1 = 1 (C).
    const auto it = std::lower_bound(m_extraAt.begin(), m_extraAt.end(), index);
    const qsizetype before = it - m_extraAt.begin();
    if (it != m_extraAt.end() && *it == index)
        return m_extra.at(before);
    return m_base.at(index - before);
}

QString PickValues::value(qsizetype index) const
{
    return codepage::fromWindows1252(bytes(index));
}

int PickValues::compare(QByteArrayView a, QByteArrayView b)
{
    return compareEntries(a, b);
}

// The half-open range of entries whose first bytes equal the prefix, letter case aside. The first
// search finds the first entry not below the prefix and the second the first entry above it. An
// empty prefix gives {0, size()}, and a prefix with a character outside Windows-1252 gives {0, 0}.
std::pair<qsizetype, qsizetype> PickValues::prefixRange(QStringView prefix) const
{
    const auto wanted = codepage::toWindows1252Exactly(prefix);
    if (!wanted)
        return {0, 0};
    const QByteArrayView p(*wanted);
    // Entries compared by their first |p| bytes only: below, within or above the range.
    auto head = [&](qsizetype i) {
        const QByteArrayView b = bytes(i);
        return compareBy(ranks().folded, b.first(std::min(b.size(), p.size())), p);
    };
    qsizetype lo = 0, hi = size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (head(mid) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    const qsizetype first = lo;
    hi = size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (head(mid) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return {first, lo};
}

// The first index whose entry is not before text in the folded-then-exact order.
qsizetype PickValues::lowerBound(QByteArrayView text) const
{
    qsizetype lo = 0, hi = size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (compareEntries(bytes(mid), text) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

qsizetype PickValues::indexOf(QByteArrayView text) const
{
    const qsizetype at = lowerBound(text);
    // Equality here is byte for byte, so a text that differs only in letter case gives -1.
    return at < size() && bytes(at) == text ? at : -1;
}

qsizetype PickValues::indexOf(QStringView text) const
{
    const auto wanted = codepage::toWindows1252Exactly(text);
    return wanted ? indexOf(QByteArrayView(*wanted)) : -1;
}
