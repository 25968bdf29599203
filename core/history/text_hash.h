#pragma once

#include <cstring>

#include <QByteArrayView>
#include <QtGlobal>

// A hash of a field's bytes, eight at a time: the look-ups that tell a history's texts apart
// run once per record, where a byte-at-a-time hash costs more than the rest of the look-up.
inline quint64 textHash(QByteArrayView text)
{
    constexpr quint64 M = 0x9E3779B97F4A7C15ull;
    quint64 h = M ^ quint64(text.size());
    const char* p = text.data();
    qsizetype n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * M;
        h ^= h >> 29;
    }
    // The last bytes in at most two loads, which may overlap: the size, mixed in above, tells
    // such words apart.
    if (n >= 4) {
        quint32 low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        h = (h ^ (low | quint64(high) << 32)) * M;
    } else if (n > 0) {
        const quint64 word = quint64(quint8(p[0])) | quint64(quint8(p[n / 2])) << 8 |
                             quint64(quint8(p[n - 1])) << 16;
        h = (h ^ word) * M;
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
}

// Whether n bytes at a and at b are the same: eight at a time and inline, since the texts a
// look-up compares are short and a library call costs more than the compare.
inline bool sameBytes(const char* a, const char* b, std::size_t n)
{
    const auto same = [](const char* x, const char* y, auto word) {
        decltype(word) u, v;
        std::memcpy(&u, x, sizeof u);
        std::memcpy(&v, y, sizeof v);
        return u == v;
    };
    if (n < 8) {
        if (n >= 4)
            return same(a, b, quint32()) && same(a + n - 4, b + n - 4, quint32());
        for (; n > 0; ++a, ++b, --n) {
            if (*a != *b)
                return false;
        }
        return true;
    }
    // Eight at a time, the last eight read again where the size is not a multiple of eight.
    const char* lastA = a + n - 8;
    for (; a < lastA; a += 8, b += 8) {
        if (!same(a, b, quint64()))
            return false;
    }
    return same(lastA, b - (a - lastA), quint64());
}

inline bool sameText(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && sameBytes(a.data(), b.data(), std::size_t(a.size()));
}
