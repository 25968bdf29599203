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
    if (n > 0) {
        quint64 word = 0;
        std::memcpy(&word, p, n);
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
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        quint64 x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; n > 0; ++a, ++b, --n) {
        if (*a != *b)
            return false;
    }
    return true;
}
