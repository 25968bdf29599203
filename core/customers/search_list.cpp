#include "core/customers/search_list.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <string>
#include <string_view>

#include <QHashFunctions>
#include <QStringDecoder>

namespace
{

char16_t folded(char16_t u)
{
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? u + 32 : u;
    return QChar::toCaseFolded(u);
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
// sorted by the first eight folded units of each, packed into two numbers, which settle most
// comparisons without reading the text. Each group's entries then follow in their order.
void SearchList::sort()
{
    constexpr qsizetype HeadUnits = 8;
    struct Group {
        quint64 head[2];
        std::u16string_view text;
        qsizetype count;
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
    const size_t mask = std::bit_ceil(std::max<size_t>(2 * n, 16)) - 1;
    std::vector<qint32> table(mask + 1, -1);
    for (size_t i = 0; i < n; ++i) {
        const std::u16string_view text = foldedEntry(i);
        size_t slot = qHash(QStringView(text.data(), qsizetype(text.size()))) & mask;
        while (table[slot] >= 0 && groups[size_t(table[slot])].text != text)
            slot = (slot + 1) & mask;
        if (table[slot] < 0) {
            table[slot] = qint32(groups.size());
            Group group{{0, 0}, text, 0};
            // Big-endian in the head: a shorter text, padded with zeros, comes first.
            for (size_t u = 0; u < std::min(text.size(), size_t(HeadUnits)); ++u)
                group.head[u / 4] |= quint64(text[u]) << (48 - 16 * (u % 4));
            groups.push_back(group);
        }
        groupOf[i] = table[slot];
        ++groups[size_t(table[slot])].count;
    }

    std::vector<qint32> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&groups](qint32 x, qint32 y) {
        const Group& a = groups[size_t(x)];
        const Group& b = groups[size_t(y)];
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        // The same head: a zero unit in the text itself ties with the padding, so the whole
        // texts decide.
        return a.text < b.text;
    });
    // Where each group starts, then its entries in turn.
    std::vector<qsizetype> next(groups.size());
    qsizetype place = 0;
    for (const qint32 g : order) {
        next[size_t(g)] = place;
        place += groups[size_t(g)].count;
    }
    std::vector<Entry> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[size_t(next[size_t(groupOf[i])]++)] = m_entries[i];
    m_entries.swap(sorted);
}

QStringList SearchList::toStringList() const
{
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i).toString());
    return out;
}
