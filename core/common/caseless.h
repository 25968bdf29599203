#pragma once

#include <QChar>

// The one caseless order of the desk's pick lists, customers' and history's alike: letters
// compare by their Unicode case folding (É as é, Œ as œ, Ÿ as ÿ), the rest by code point.
namespace caseless
{

// A character as the caseless order compares it; ASCII without a table look-up.
inline char32_t folded(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return c <= 0x10FFFF ? QChar::toCaseFolded(c) : c;
}

} // namespace caseless
