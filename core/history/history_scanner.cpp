#include "core/history/history_scanner.h"

#include <algorithm>
#include <cstring>

#include "core/dispatch/record_field.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

constexpr int Span = 64;

// Bit i set where p[i] is the byte c, for the Span bytes from p on.
inline quint64 byteBits(const char* p, char c)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    quint64 bits = 0;
    for (int i = 0; i < Span / 16; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        bits |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))) << (16 * i);
    }
    return bits;
#else
    quint64 bits = 0;
    for (int i = 0; i < Span; ++i)
        bits |= quint64(p[i] == c) << i;
    return bits;
#endif
}

// Of the Span bytes from p on: the double quotes, and among them those that close a field
// followed by another (a quote, a comma, a quote). Two bytes past the span are read.
struct SpanBits {
    quint64 quotes;
    quint64 closes;
    explicit SpanBits(const char* p)
        : quotes(byteBits(p, '"')), closes(quotes & byteBits(p + 1, ',') & byteBits(p + 2, '"'))
    {
    }
};

} // namespace

bool HistoryScanner::open(QFile& file)
{
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

HistoryScanner::HistoryScanner(QIODevice& device, qsizetype blockSize, qsizetype maxRecordBytes)
    : m_device(device), m_maxRecordBytes(std::max<qsizetype>(maxRecordBytes, 1)),
      m_finder(m_maxRecordBytes, recordline::RecordEnd::AtLineEnd)
{
    m_buffer.resize(std::max<qsizetype>(blockSize, 1));
}

// Keeps the record begun in the block and fills the rest of it; a record longer than the
// whole block doubles it (a record kept is at most one byte past the record limit).
void HistoryScanner::readMore()
{
    const qsizetype kept = m_size - m_pos;
    if (kept == m_buffer.size())
        m_buffer.resize(m_buffer.size() * 2);
    char* data = m_buffer.data();
    std::memmove(data, data + m_pos, kept);
    m_blockStart += m_pos;
    m_pos = 0;
    m_size = kept;
    const qint64 read = m_device.read(data + kept, m_buffer.size() - kept);
    if (read > 0) {
        m_size += read;
        return;
    }
    m_lastBytes = true;
    m_failed = read < 0;
}

// The shape nearly every record has, as the program writes it: each field quoted, a comma
// straight after each closing quote but the last, a line end after that. Such a record is
// split by its quotes alone, found many bytes at a time; the reading rules give the same
// fields for it. Anything else, a record near the end of the bytes held too, is left to them:
// nullptr. Otherwise the fields are set and the start of the next record returned.
const char* HistoryScanner::quickRecord(const char* p, const char* end)
{
    // Two bytes past each span are looked at too: those after a closing quote.
    constexpr int Past = 2;
    if (end - p < Span + Past || *p != '"')
        return nullptr;
    const char* span = p;
    SpanBits found(span);
    quint64 bits = found.quotes & (found.quotes - 1); // p itself
    const char* open = p;
    QByteArrayView* field = m_fields.data();
    QByteArrayView* const lastField = field + DispatchRecord::FieldCount - 1;
    // Each field ends at the first quote after its opening one. Whether a comma and the next
    // field's quote follow is read from the span's bits, so that finding the next field waits
    // on nothing but the bits.
    for (;; ++field) {
        while (bits == 0) {
            span += Span;
            if (end - span < Span + Past)
                return nullptr;
            found = SpanBits(span);
            bits = found.quotes;
        }
        const int at = __builtin_ctzll(bits);
        const char* close = span + at;
        *field = QByteArrayView(open + 1, close);
        if (field == lastField) {
            const char* next = close[1] == '\r' && close[2] == '\n' ? close + 3
                               : close[1] == '\n'                   ? close + 2
                                                                    : nullptr;
            // A record is whole only within the first maxRecordBytes bytes.
            return next && next - p <= m_maxRecordBytes ? next : nullptr;
        }
        if (((found.closes >> at) & 1) == 0)
            return nullptr;
        open = close + 2;
        bits &= bits - 1;
        // The next field's opening quote, two bytes on, in this span or the next: dropped.
        if (at < Span - 2) {
            bits &= bits - 1;
        } else {
            span += Span;
            if (end - span < Span + Past)
                return nullptr;
            found = SpanBits(span);
            bits = found.quotes & (found.quotes - 1);
        }
    }
}

void HistoryScanner::taken(qsizetype begin, qsizetype next)
{
    m_recordStart = m_blockStart + begin;
    m_recordLength = next - begin;
    m_pos = next;
    if (!m_lastBytes) {
        m_settledEnd = m_recordStart + m_recordLength;
        m_settledDamaged = m_finder.damaged();
    }
}

bool HistoryScanner::next()
{
    using Step = recordline::RecordFinder::Step;
    if (!m_finder.skipping()) {
        const char* data = m_buffer.constData();
        if (const char* next = quickRecord(data + m_pos, data + m_size)) {
            taken(m_pos, next - data);
            return true;
        }
    }
    for (;;) {
        const char* data = m_buffer.constData();
        const Step step =
            m_finder.next(data, data + m_size, m_pos, m_lastBytes, DispatchRecord::FieldCount,
                          [this](int i, const char* begin, const char* end) {
                              m_fields[i] = QByteArrayView(begin, end);
                          });
        switch (step.outcome) {
        case Step::Whole:
            taken(m_pos, step.next - data);
            return true;
        case Step::CutShort:
            m_cutShort = true;
            m_pos = m_size;
            return false;
        case Step::End:
            return false;
        case Step::NeedMore:
            // The record runs past the block: read on and take it again from its start.
            readMore();
            break;
        }
    }
}
