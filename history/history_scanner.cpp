#include "history/history_scanner.h"

#include <algorithm>
#include <cstring>

#include "dispatch/record_field.h"

HistoryScanner::HistoryScanner(QIODevice& device, qsizetype blockSize, qsizetype maxRecordBytes)
    : m_device(device), m_maxRecordBytes(std::max<qsizetype>(maxRecordBytes, 1))
{
    m_buffer.resize(std::max<qsizetype>(blockSize, 1));
}

// Keeps the record begun in the block and fills the rest of it; a record longer than the
// whole block doubles it (a record is at most m_maxRecordBytes + 1 bytes long when kept).
void HistoryScanner::readMore()
{
    const qsizetype kept = m_size - m_pos;
    if (kept == m_buffer.size())
        m_buffer.resize(m_buffer.size() * 2);
    char* data = m_buffer.data();
    std::memmove(data, data + m_pos, kept);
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

bool HistoryScanner::next()
{
    using recordline::RecordBounds;
    for (;;) {
        const char* data = m_buffer.constData();
        const char* end = data + m_size;
        const char* p = data + m_pos;
        if (m_damagedRest.skipping()) {
            const char* next = m_damagedRest.skip(p, end, m_lastBytes);
            m_pos = next ? next - data : m_size;
            if (!next)
                readMore();
            continue;
        }
        if (p == end) {
            if (m_lastBytes)
                return false;
            readMore();
            continue;
        }
        const RecordBounds record = recordline::findRecord(
            p, end, m_lastBytes, DispatchRecord::FieldCount, m_maxRecordBytes,
            [this](int i, const char* begin, const char* textEnd) {
                m_fields[i] = QByteArrayView(begin, textEnd);
            });
        switch (record.outcome) {
        case RecordBounds::Whole:
            m_pos = record.next - data;
            return true;
        case RecordBounds::CutShort:
            m_cutShort = true;
            m_pos = m_size;
            return false;
        case RecordBounds::Damaged:
            ++m_damaged;
            m_damagedRest.start();
            m_pos += m_maxRecordBytes;
            break;
        case RecordBounds::NeedMore:
            // The record runs past the block: read on and take it again from its start.
            readMore();
            break;
        }
    }
}
