#include "history/history_scanner.h"

#include <algorithm>
#include <cstring>

#include "dispatch/record_field.h"

HistoryScanner::HistoryScanner(QIODevice& device, qsizetype blockSize) : m_device(device)
{
    m_buffer.resize(std::max<qsizetype>(blockSize, 1));
}

// Keeps the record begun in the block and fills the rest of it; a record longer than the
// whole block doubles it.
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
    using recordline::FieldBounds;
    for (;;) {
        const char* data = m_buffer.constData();
        const char* end = data + m_size;
        const char* p = data + m_pos;
        if (p == end) {
            if (m_lastBytes)
                return false;
            readMore();
            continue;
        }
        FieldBounds field{FieldBounds::Found};
        int i = 0;
        for (; i < DispatchRecord::FieldCount; ++i) {
            field = recordline::findField(p, end, m_lastBytes);
            if (field.outcome != FieldBounds::Found)
                break;
            m_fields[i] = QByteArrayView(field.textBegin, field.textEnd);
            p = field.next;
        }
        if (i == DispatchRecord::FieldCount) {
            m_pos = p - data;
            return true;
        }
        if (field.outcome == FieldBounds::AtEnd) {
            m_cutShort = true;
            m_pos = m_size;
            return false;
        }
        // The record runs past the block: read on and take it again from its start.
        readMore();
    }
}
