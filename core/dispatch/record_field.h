#pragma once

#include <QtGlobal>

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
    // What ended the field: a comma, a line end, or the end of the file.
    enum Ending { Comma, LineEnd, FileEnd };
    Outcome outcome;
    const char* textBegin = nullptr;
    const char* textEnd = nullptr;
    const char* next = nullptr;
    Ending ending = Comma;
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
        field.ending = FieldBounds::FileEnd;
        return field;
    }
    if (*p != ',')
        field.ending = FieldBounds::LineEnd;
    if (*p++ == '\r') {
        if (p == end && !lastBytes)
            return needMore; // a line feed may follow
        if (p != end && *p == '\n')
            ++p;
    }
    field.next = p;
    return field;
}

// Where a record ends. AfterFields: after its last field, wherever that ends, so a short line
// goes on on the next one (the job and settings files). AtLineEnd: at a line end, as the
// history is read: a line end outside quotes ends the record, and a line that does not hold
// exactly its fields is damaged, so that it cannot shift the records after it.
enum class RecordEnd { AfterFields, AtLineEnd };

// A record is read whole within its first MaxRecordBytes bytes. One that runs on past them
// is damaged data (a line that lost its line end, a file that is not a record file): the
// readers skip it, up to and including the first line end after those bytes, without keeping
// it, so memory stays bounded whatever the file holds.
inline constexpr qsizetype MaxRecordBytes = 1 << 20;

struct RecordBounds {
    enum Outcome {
        Whole,     // the record's fields were found; the next record starts at next
        NeedMore,  // the record runs past the bytes given
        CutShort,  // the file ends inside the record
        Damaged,   // the record runs past its first maxBytes bytes
        Misshapen, // AtLineEnd: a line of other than fieldCount fields, which next follows
    };
    Outcome outcome;
    const char* next = nullptr;
};

// The record of fieldCount fields that starts at p, in the bytes p..end; found(i, textBegin,
// textEnd) is called for each field found. Whether a record is damaged depends only on its
// first maxBytes + 1 bytes, never on how the file was read into memory.
template <typename Found>
RecordBounds findRecord(const char* p, const char* end, bool lastBytes, int fieldCount,
                        qsizetype maxBytes, Found&& found, RecordEnd ends = RecordEnd::AfterFields)
{
    const bool window = end - p > maxBytes;
    if (window) {
        end = p + maxBytes;
        lastBytes = false;
    }
    const bool lines = ends == RecordEnd::AtLineEnd;
    for (int i = 0; i < fieldCount; ++i) {
        const FieldBounds field = findField(p, end, lastBytes);
        if (field.outcome == FieldBounds::AtEnd)
            return {RecordBounds::CutShort};
        if (field.outcome == FieldBounds::NeedMore)
            return {window ? RecordBounds::Damaged : RecordBounds::NeedMore};
        found(i, field.textBegin, field.textEnd);
        p = field.next;
        if (lines && i + 1 < fieldCount && field.ending != FieldBounds::Comma)
            return {field.ending == FieldBounds::LineEnd ? RecordBounds::Misshapen
                                                         : RecordBounds::CutShort,
                    p};
        if (lines && i + 1 == fieldCount && field.ending == FieldBounds::Comma) {
            // More fields than a record holds: the rest of the line goes with it.
            for (;;) {
                const FieldBounds more = findField(p, end, lastBytes);
                if (more.outcome == FieldBounds::AtEnd)
                    return {RecordBounds::Misshapen, end};
                if (more.outcome == FieldBounds::NeedMore)
                    return {window ? RecordBounds::Damaged : RecordBounds::NeedMore};
                p = more.next;
                if (more.ending != FieldBounds::Comma)
                    return {RecordBounds::Misshapen, p};
            }
        }
    }
    return {RecordBounds::Whole, p};
}

// Finds record after record in bytes as they come, skipping damaged records up to and
// including their line end (CR LF, CR or LF), and counting them.
class RecordFinder
{
public:
    explicit RecordFinder(qsizetype maxBytes, RecordEnd ends = RecordEnd::AfterFields)
        : m_maxBytes(maxBytes), m_ends(ends)
    {
    }

    struct Step {
        enum Outcome {
            Whole,    // the record's fields were found; the next record starts at next
            NeedMore, // the bytes from pos on are to be kept and more read after them
            CutShort, // the file ends inside a record
            End,      // the file ends here
        };
        Outcome outcome;
        const char* next = nullptr;
    };

    // The record at data + pos, in the bytes up to end, found(i, textBegin, textEnd) called for
    // each of its fields; moves pos past damaged records and skipped bytes, but not past the
    // record found.
    template <typename Found>
    Step next(const char* data, const char* end, qsizetype& pos, bool lastBytes, int fieldCount,
              Found&& found)
    {
        for (;;) {
            const char* p = data + pos;
            if (m_skipping) {
                p = skip(p, end, lastBytes);
                pos = (p ? p : end) - data;
                if (!p)
                    return {Step::NeedMore};
                continue;
            }
            if (p == end)
                return {lastBytes ? Step::End : Step::NeedMore};
            const RecordBounds record =
                findRecord(p, end, lastBytes, fieldCount, m_maxBytes, found, m_ends);
            switch (record.outcome) {
            case RecordBounds::Whole:
                return {Step::Whole, record.next};
            case RecordBounds::CutShort:
                return {Step::CutShort};
            case RecordBounds::NeedMore:
                return {Step::NeedMore};
            case RecordBounds::Damaged:
                ++m_damaged;
                m_skipping = true;
                pos += m_maxBytes;
                break;
            case RecordBounds::Misshapen:
                ++m_damaged;
                pos = record.next - data;
                break;
            }
        }
    }

    // Records skipped as damaged (over-long, or misshapen lines) so far.
    qsizetype damaged() const { return m_damaged; }
    // Inside a damaged record: the bytes up to its line end are skipped, not read.
    bool skipping() const { return m_skipping; }

private:
    // Skips from p on: the start of the next record, or nullptr when every byte up to end was
    // skipped and more are needed.
    const char* skip(const char* p, const char* end, bool lastBytes)
    {
        if (!m_afterCr) {
            while (p != end && *p != '\r' && *p != '\n')
                ++p;
            if (p == end)
                return lastBytes ? skipped(end) : nullptr;
            if (*p++ == '\n')
                return skipped(p);
            m_afterCr = true; // its LF may come in the next bytes
        }
        if (p == end && !lastBytes)
            return nullptr;
        return skipped(p != end && *p == '\n' ? p + 1 : p);
    }

    const char* skipped(const char* next)
    {
        m_skipping = m_afterCr = false;
        return next;
    }

    qsizetype m_maxBytes;
    RecordEnd m_ends;
    qsizetype m_damaged = 0;
    bool m_skipping = false; // inside a damaged record
    bool m_afterCr = false;
};

} // namespace recordline
