#include "dispatch/record_line.h"

#include <algorithm>

#include <QFile>

#include "dispatch/record_field.h"
#include "ui/code_page.h"
#include "ui/job_failure.h"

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

void append(const QString& path, const DispatchRecord& record)
{
    QFile file(path);
    // Unbuffered, so a short write (a full disk) is seen by write() rather than lost in
    // the flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw JobFailure(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    // A line written in part would take the next line's first fields; cut it off again, so
    // that only whole lines remain.
    const qint64 oldSize = file.size();
    const QByteArray line = encode(record.fields());
    if (file.write(line) != line.size() || !file.flush()) {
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

RecordLineReader::RecordLineReader(QIODevice& device) : m_device(device) {}

// Keeps the bytes not read yet and adds at least as many again, so that a field longer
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

bool RecordLineReader::atEnd()
{
    while (m_pos == m_buffer.size()) {
        if (!readMore())
            return true;
    }
    return false;
}

QString RecordLineReader::readField()
{
    for (;;) {
        const char* data = m_buffer.constData();
        const auto field = recordline::findField(data + m_pos, data + m_buffer.size(), m_lastBytes);
        if (field.outcome == recordline::FieldBounds::Found) {
            m_pos = field.next - data;
            return codepage::fromWindows1252(QByteArrayView(field.textBegin, field.textEnd));
        }
        if (field.outcome == recordline::FieldBounds::AtEnd)
            throw JobFailure(QStringLiteral("Input past end of file"));
        readMore();
    }
}

QStringList RecordLineReader::readFields(int count)
{
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(readField());
    return out;
}

DispatchRecord RecordLineReader::readRecord()
{
    return DispatchRecord::fromFields(readFields(DispatchRecord::FieldCount));
}
