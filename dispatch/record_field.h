#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The reading rules of record lines, on bytes in memory: RecordLineReader reads a device
// through them, and the history search runs them straight over its read blocks, so both
// always split a file into the same fields.
//
// - spaces and tabs in front of a field are skipped;
// - a field that begins with a double quote runs to the next double quote, and whatever
//   follows it up to the next comma or line end is skipped;
// - any other field runs up to the next comma or line end;
// - a comma or a line end (CR LF, CR or LF) ends a field, so a short line continues on the
//   next; a field may also end at the end of the file.
namespace recordline
{

struct FieldBounds {
    enum Outcome {
        Found,    // textBegin..textEnd hold the text; the next field starts at next
        NeedMore, // the field, or the line end after it, runs past the bytes given
        AtEnd,    // nothing but blanks up to the end of the file
    };
    Outcome outcome;
    const char* textBegin = nullptr;
    const char* textEnd = nullptr;
    const char* next = nullptr;
};

namespace detail
{

// Fields are short: a library search costs more in its call than in its search here.
inline const char* findQuote(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)))
            return p + __builtin_ctz(unsigned(found));
    }
#endif
    while (p != end && *p != '"')
        ++p;
    return p;
}

inline const char* findSeparator(const char* p, const char* end)
{
    while (p != end && *p != ',' && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

} // namespace detail

// The field that starts at p, in the bytes p..end. lastBytes says that the file ends at end;
// without it a field that reaches end may go on in bytes not read yet.
inline FieldBounds findField(const char* p, const char* end, bool lastBytes)
{
    const FieldBounds needMore{FieldBounds::NeedMore};
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p == end)
        return lastBytes ? FieldBounds{FieldBounds::AtEnd} : needMore;

    FieldBounds field{FieldBounds::Found};
    if (*p == '"') {
        field.textBegin = p + 1;
        field.textEnd = detail::findQuote(field.textBegin, end);
        // Whatever stands between the closing quote and the separator is dropped.
        p = field.textEnd == end ? end : detail::findSeparator(field.textEnd + 1, end);
    } else {
        field.textBegin = p;
        p = field.textEnd = detail::findSeparator(p, end);
    }
    if (p == end) {
        if (!lastBytes)
            return needMore;
        field.next = end;
        return field;
    }
    if (*p++ == '\r') {
        if (p == end && !lastBytes)
            return needMore; // a line feed may follow
        if (p != end && *p == '\n')
            ++p;
    }
    field.next = p;
    return field;
}

} // namespace recordline
