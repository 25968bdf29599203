#include "core/dispatch/record_line.h"

#include <algorithm>

#include <QFile>

#include "core/dispatch/record_field.h"
#include "core/common/code_page.h"
#include "core/common/job_failure.h"

namespace recordline
{

QString storable(const QString& text)
{
    QString out = text;
    out.replace(u'"', u'\'');
    return out;
}

QByteArray encode(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line.append(',');
        line.append('"');
        line.append(codepage::toWindows1252(storable(fields[i])));
        line.append('"');
    }
    line.append("\r\n");
    return line;
}

void write(QIODevice& device, const QStringList& fields)
{
    const QByteArray line = encode(fields);
    if (device.write(line) != line.size())
        throw JobFailure(QStringLiteral("Cannot write: %1").arg(device.errorString()));
}

namespace
{

// Where the last line end of the file ends, reading back from its end a block at a time.
qint64 endOfLastLine(QFile& file, qint64 size)
{
    // The last byte alone first: almost always it is the line end.
    qint64 step = 1;
    QByteArray block;
    for (qint64 end = size; end > 0; step = 64 * 1024) {
        const qint64 begin = std::max<qint64>(end - step, 0);
        if (!file.seek(begin) || (block = file.read(end - begin)).size() != end - begin)
            throw JobFailure(
                QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
        for (qint64 i = block.size(); i > 0; --i) {
            if (block[i - 1] == '\n' || block[i - 1] == '\r')
                return begin + i;
        }
        end = begin;
    }
    return 0;
}

} // namespace

void append(const QString& path, const std::vector<DispatchRecord>& records,
            const std::function<void(qint64 from, qint64 to, const QByteArray& lines)>&
                beforeWrite)
{
    QByteArray lines;
    for (const DispatchRecord& record : records)
        lines += encode(record.fields());
    QFile file(path);
    // Unbuffered, so a short write (a full disk) is seen by write() rather than lost in
    // the flush, and the lines go to the file in one write.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        throw JobFailure(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    qint64 oldSize = file.size();
    if (oldSize > 0) {
        const qint64 whole = endOfLastLine(file, oldSize);
        if (whole != oldSize && !file.resize(whole))
            throw JobFailure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        oldSize = whole;
        file.seek(oldSize);
    }
    if (beforeWrite)
        beforeWrite(oldSize, oldSize + lines.size(), lines);
    // Lines written in part would take the next line's first fields; cut them off again, so
    // that only whole lines remain.
    if (file.write(lines) != lines.size() || !file.flush()) {
        const QString error = file.errorString();
        file.resize(oldSize);
        throw JobFailure(QStringLiteral("Cannot write %1: %2").arg(path, error));
    }
    file.close();
}

} // namespace recordline

namespace
{
constexpr qint64 ChunkSize = 64 * 1024;
}

RecordLineReader::RecordLineReader(QIODevice& device, int fieldCount, qsizetype maxRecordBytes,
                                   recordline::RecordEnd ends)
    : m_device(device), m_fieldCount(fieldCount),
      m_finder(std::max<qsizetype>(maxRecordBytes, 1), ends)
{
}

// Keeps the bytes not read yet and adds at least as many again, so that a record longer
// than a chunk is scanned a bounded number of times. Reads straight into the buffer, which
// keeps its room from one read to the next.
bool RecordLineReader::readMore()
{
    if (m_lastBytes)
        return false;
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + std::max(ChunkSize, qint64(kept)));
    const qint64 read = m_device.read(m_buffer.data() + kept, m_buffer.size() - kept);
    m_buffer.resize(kept + std::max<qint64>(read, 0));
    m_lastBytes = read <= 0;
    return !m_lastBytes;
}

RecordLineReader::Next RecordLineReader::findNext(int count)
{
    using Step = recordline::RecordFinder::Step;
    if (m_foundCount == count)
        return Next::Record;
    m_foundCount = -1;
    for (;;) {
        const char* data = m_buffer.constData();
        m_found.resize(count);
        const Step step = m_finder.next(data, data + m_buffer.size(), m_pos, m_lastBytes, count,
                                        [this](int i, const char* begin, const char* end) {
                                            m_found[i] = QByteArrayView(begin, end);
                                        });
        switch (step.outcome) {
        case Step::Whole:
            m_foundCount = count;
            m_next = step.next - data;
            return Next::Record;
        case Step::CutShort:
            return Next::CutShort;
        case Step::End:
            return Next::End;
        case Step::NeedMore:
            readMore();
            break;
        }
    }
}

bool RecordLineReader::atEnd()
{
    return findNext(m_fieldCount) == Next::End;
}

QStringList RecordLineReader::readFields(int count)
{
    if (findNext(count) != Next::Record)
        throw JobFailure(QStringLiteral("Input past end of file"));
    QStringList out;
    out.reserve(count);
    for (const QByteArrayView field : m_found)
        out.append(codepage::fromWindows1252(field));
    m_pos = m_next;
    m_foundCount = -1;
    return out;
}

DispatchRecord RecordLineReader::readRecord()
{
    return DispatchRecord::fromFields(readFields(DispatchRecord::FieldCount));
}
