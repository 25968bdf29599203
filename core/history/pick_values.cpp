#include "core/history/pick_values.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/common/caseless.h"
#include "core/common/code_page.h"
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
    static const Ranks r;
    return r;
}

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
    const int folded = compareBy(r.folded, a, b);
    return folded != 0 ? folded : compareBy(r.exact, a, b);
}

// Sort key of an entry's first sixteen bytes, letter case aside; ties go to the full compare.
struct SortKey {
    quint64 high = 0;
    quint64 low = 0;
    quint32 index = 0;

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

PickValues::Builder::Builder(qsizetype hashedMost) : m_slots(1024, 0), m_hashedMost(hashedMost) {}

QByteArrayView PickValues::Builder::at(quint32 index) const
{
    const qsizetype begin = index == 0 ? 0 : m_ends[index - 1];
    return QByteArrayView(m_bytes.constData() + begin, m_ends[index] - begin);
}

void PickValues::Builder::append(QByteArrayView text)
{
    m_bytes.append(text.data(), text.size());
    m_ends.push_back(m_bytes.size());
}

void PickValues::Builder::add(QByteArrayView text)
{
    ++m_added;
    if (!m_hashing) {
        append(text);
        return;
    }
    const auto hash = quint32(textHash(text));
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint64 slot = m_slots[i];
        if (slot == 0) {
            append(text);
            m_slots[i] = (quint64(hash) << 32) | quint32(m_ends.size());
            const qsizetype distinct = qsizetype(m_ends.size());
            if (distinct >= m_hashedMost && distinct * 2 > m_added) {
                m_hashing = false;
                m_slots = {};
            } else if (m_ends.size() * 2 > m_slots.size()) {
                grow();
            }
            return;
        }
        if (quint32(slot >> 32) == hash && at(quint32(slot) - 1) == text)
            return;
    }
}

void PickValues::Builder::grow()
{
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

PickValues PickValues::Builder::sorted() &&
{
    m_slots = {};
    std::vector<SortKey> order;
    order.reserve(m_ends.size());
    for (quint32 i = 0; i < m_ends.size(); ++i)
        order.emplace_back(at(i), i);
    std::sort(order.begin(), order.end(), [this](const SortKey& a, const SortKey& b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return compareEntries(at(a.index), at(b.index)) < 0;
    });

    PickValues out;
    out.m_bytes.reserve(m_bytes.size());
    out.m_ends.reserve(m_ends.size());
    // Texts kept as they came may repeat: equal ones now stand together.
    QByteArrayView last;
    for (const SortKey& key : order) {
        const QByteArrayView text = at(key.index);
        if (!out.m_ends.empty() && text == last)
            continue;
        out.m_bytes.append(text.data(), text.size());
        out.m_ends.push_back(out.m_bytes.size());
        last = text;
    }
    return out;
}

QByteArrayView PickValues::bytes(qsizetype index) const
{
    const qsizetype begin = index == 0 ? 0 : m_ends[index - 1];
    return QByteArrayView(m_bytes.constData() + begin, m_ends[index] - begin);
}

QString PickValues::value(qsizetype index) const
{
    return codepage::fromWindows1252(bytes(index));
}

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

qsizetype PickValues::indexOf(QStringView text) const
{
    const auto wanted = codepage::toWindows1252Exactly(text);
    if (!wanted)
        return -1;
    qsizetype lo = 0, hi = size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (compareEntries(bytes(mid), *wanted) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < size() && bytes(lo) == *wanted ? lo : -1;
}
