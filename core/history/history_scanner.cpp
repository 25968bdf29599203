#include "core/history/history_scanner.h"

#include <algorithm>
#include <cstring>

#include "core/dispatch/record_field.h"

bool HistoryScanner::open(QFile& file)
{
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

HistoryScanner::HistoryScanner(QIODevice& device, qsizetype blockSize, qsizetype maxRecordBytes)
    : m_device(device), m_finder(std::max<qsizetype>(maxRecordBytes, 1))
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
    using Step = recordline::RecordFinder::Step;
    for (;;) {
        const char* data = m_buffer.constData();
        const Step step =
            m_finder.next(data, data + m_size, m_pos, m_lastBytes, DispatchRecord::FieldCount,
                          [this](int i, const char* begin, const char* end) {
                              m_fields[i] = QByteArrayView(begin, end);
                          });
        switch (step.outcome) {
        case Step::Whole:
            m_pos = step.next - data;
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
