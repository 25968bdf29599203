/*
 * Sorts entries without regard to case, and stably. Each entry's folded characters go into one
 * shared buffer, small keys pointing into that buffer are sorted, and the list is rebuilt in key
 * order.
 */
#include "core/customers/customer_order.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/caseless.h"

void sortForList(QStringList& entries)
{
    struct Key {
        qsizetype from, size, index;
    };
    std::u16string folded;
    qsizetype total = 0;
    for (const QString& entry : std::as_const(entries))
        total += entry.size();
    folded.reserve(total);
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& entry = entries.at(i);
        keys.push_back({qsizetype(folded.size()), entry.size(), i});
        for (const QChar c : entry) {
            const char16_t u = c.unicode();
            folded.push_back(char16_t(caseless::folded(u)));
        }
    }
    const std::u16string_view all(folded);
    std::sort(keys.begin(), keys.end(), [all](const Key& a, const Key& b) {
        const auto ka = all.substr(a.from, a.size);
        const auto kb = all.substr(b.from, b.size);
        // Ties on the folded text fall back to the original index, so equal entries keep their
        // order even though std::sort is not stable.
        return ka < kb || (ka == kb && a.index < b.index);
    });
    QStringList sorted;
    sorted.reserve(entries.size());
    for (const Key& key : keys)
        sorted.append(entries.at(key.index));
    entries.swap(sorted);
}
