#include "core/customers/search_list.h"

#include <algorithm>
#include <bit>
#include <string>
#include <string_view>

#include <QHashFunctions>
#include <QSet>
#include <QStringDecoder>

#include "core/common/caseless.h"

namespace
{

// The desk's one caseless order, a UTF-16 unit at a time as the list box compared them.
char16_t folded(char16_t u)
{
    return char16_t(caseless::folded(u));
}

// The order sort() gives, on two texts: their folded units in turn.
int compareFolded(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = folded(a[i].unicode());
        const char16_t y = folded(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return int(a.size() > n) - int(b.size() > n);
}

} // namespace

void SearchList::reserve(qsizetype entries)
{
    m_entries.reserve(size_t(entries));
}

void SearchList::append(QStringView text)
{
    m_entries.push_back({m_text.size(), text.size()});
    m_text.append(text);
}

void SearchList::appendUtf8(QByteArrayView utf8)
{
    const qsizetype from = m_text.size();
    // UTF-8 never takes fewer bytes than the UTF-16 units it decodes to.
    if (m_text.capacity() < from + utf8.size())
        m_text.reserve(std::max(2 * m_text.capacity(), from + utf8.size()));
    m_text.resize(from + utf8.size());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar* end = decoder.appendToBuffer(m_text.data() + from, utf8);
    const qsizetype size = end - (m_text.constData() + from);
    m_text.truncate(from + size);
    m_entries.push_back({from, size});
}

// The entries are folded once, all into one buffer. Entries that fold to the same text are
// one group, found by hashing, so that no comparison is spent on equal texts; the groups are
// sorted by the first sixteen folded units of each, packed into four numbers, which settle
// most comparisons without reading the text. Each group's entries then follow in their order.
void SearchList::sortGrouped()
{
    constexpr qsizetype HeadUnits = 16;
    struct Group {
        quint64 head[HeadUnits / 4];
        std::u16string_view text;
        qsizetype count;
        qint32 id; // its number before sorting
    };
    const size_t n = m_entries.size();
    std::u16string foldedText(size_t(m_text.size()), u'\0');
    std::transform(m_text.utf16(), m_text.utf16() + m_text.size(), foldedText.begin(), folded);
    const std::u16string_view all(foldedText);
    auto foldedEntry = [&](size_t i) {
        return all.substr(size_t(m_entries[i].from), size_t(m_entries[i].size));
    };

    std::vector<Group> groups;
    std::vector<qint32> groupOf(n);
    // Open addressing; a slot keeps its text's hash, so that most probes read no text.
    struct Slot {
        size_t hash;
        qint32 group;
    };
    const size_t mask = std::bit_ceil(std::max<size_t>(2 * n, 16)) - 1;
    std::vector<Slot> table(mask + 1, Slot{0, -1});
    for (size_t i = 0; i < n; ++i) {
        const std::u16string_view text = foldedEntry(i);
        const size_t hash = qHash(QStringView(text.data(), qsizetype(text.size())));
        size_t slot = hash & mask;
        while (table[slot].group >= 0 &&
               (table[slot].hash != hash || groups[size_t(table[slot].group)].text != text))
            slot = (slot + 1) & mask;
        if (table[slot].group < 0) {
            table[slot] = {hash, qint32(groups.size())};
            Group group{{}, text, 0, qint32(groups.size())};
            // Big-endian in the head: a shorter text, padded with zeros, comes first.
            for (size_t u = 0; u < std::min(text.size(), size_t(HeadUnits)); ++u)
                group.head[u / 4] |= quint64(text[u]) << (48 - 16 * (u % 4));
            groups.push_back(group);
        }
        groupOf[i] = table[slot].group;
        ++groups[size_t(table[slot].group)].count;
    }

    // The groups themselves are sorted, not their numbers: each comparison reads its own two.
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        for (size_t w = 0; w < std::size(a.head); ++w) {
            if (a.head[w] != b.head[w])
                return a.head[w] < b.head[w];
        }
        // The same head: beyond it the texts decide. A zero unit in a shorter text ties with
        // the padding, so those are compared whole.
        const size_t from = std::min({a.text.size(), b.text.size(), size_t(HeadUnits)});
        return a.text.substr(from) < b.text.substr(from);
    });
    // Where each group starts, then its entries in turn.
    std::vector<qsizetype> next(groups.size());
    qsizetype place = 0;
    for (const Group& group : groups) {
        next[size_t(group.id)] = place;
        place += group.count;
    }
    std::vector<Entry> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[size_t(next[size_t(groupOf[i])]++)] = m_entries[i];
    m_entries.swap(sorted);
}

// Every entry compared as its folded text, equal texts by their order: for lists whose
// texts are nearly all different, where grouping them would find no group to spare.
void SearchList::sortEach()
{
    struct Key {
        qsizetype from, size, index;
    };
    std::u16string foldedText(size_t(m_text.size()), u'\0');
    std::transform(m_text.utf16(), m_text.utf16() + m_text.size(), foldedText.begin(), folded);
    std::vector<Key> keys;
    keys.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        keys.push_back({m_entries[i].from, m_entries[i].size, qsizetype(i)});
    const std::u16string_view all(foldedText);
    std::sort(keys.begin(), keys.end(), [all](const Key& a, const Key& b) {
        const auto ka = all.substr(size_t(a.from), size_t(a.size));
        const auto kb = all.substr(size_t(b.from), size_t(b.size));
        const int order = ka.compare(kb);
        return order < 0 || (order == 0 && a.index < b.index);
    });
    std::vector<Entry> sorted;
    sorted.reserve(keys.size());
    for (const Key& key : keys)
        sorted.push_back(m_entries[size_t(key.index)]);
    m_entries.swap(sorted);
}

// Grouping pays where texts repeat (post codes, a firm's branches); a sample of the first
// entries tells which kind of list this is.
void SearchList::sort()
{
    constexpr size_t Sample = 2048;
    const size_t sample = std::min(m_entries.size(), Sample);
    QSet<QString> seen;
    seen.reserve(qsizetype(sample));
    for (size_t i = 0; i < sample; ++i)
        seen.insert(QStringView(m_text).mid(m_entries[i].from, m_entries[i].size).toString());
    if (size_t(seen.size()) * 2 > sample)
        sortEach();
    else
        sortGrouped();
}

qsizetype SearchList::sortedPosition(QStringView text) const
{
    const auto at = std::upper_bound(
        m_entries.begin(), m_entries.end(), text, [this](QStringView t, const Entry& e) {
            return compareFolded(t, QStringView(m_text).mid(e.from, e.size)) < 0;
        });
    return qsizetype(at - m_entries.begin());
}

void SearchList::insert(qsizetype i, QStringView text)
{
    m_entries.insert(m_entries.begin() + i, Entry{m_text.size(), text.size()});
    m_text.append(text);
}

qsizetype SearchList::indexOf(QStringView text) const
{
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i) == text)
            return i;
    return -1;
}

void SearchList::removeAt(qsizetype i)
{
    // Its text stays in the buffer until the list is made again.
    m_entries.erase(m_entries.begin() + i);
}

QStringList SearchList::toStringList() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i).toString());
    return out;
}
