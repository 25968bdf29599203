#include "dispatch/record_line.h"

#include <QFile>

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

bool RecordLineReader::fill()
{
    if (m_pos < m_buffer.size())
        return true;
    m_buffer = m_device.read(ChunkSize);
    m_pos = 0;
    return !m_buffer.isEmpty();
}

int RecordLineReader::peek()
{
    return fill() ? static_cast<unsigned char>(m_buffer[m_pos]) : -1;
}

// A comma, or a line end: CR LF, CR or LF alone.
void RecordLineReader::skipSeparator()
{
    const int c = peek();
    if (c == ',' || c == '\n') {
        ++m_pos;
    } else if (c == '\r') {
        ++m_pos;
        if (peek() == '\n')
            ++m_pos;
    }
}

bool RecordLineReader::atEnd()
{
    return peek() < 0;
}

QString RecordLineReader::readField()
{
    int c = peek();
    while (c == ' ' || c == '\t') {
        ++m_pos;
        c = peek();
    }
    if (c < 0)
        throw JobFailure(QStringLiteral("Input past end of file"));

    m_field.clear();
    auto takeUntil = [this](auto stop) {
        for (;;) {
            if (!fill())
                return;
            const char* begin = m_buffer.constData() + m_pos;
            const char* end = m_buffer.constData() + m_buffer.size();
            const char* p = begin;
            while (p != end && !stop(*p))
                ++p;
            m_field.append(begin, p - begin);
            m_pos += p - begin;
            if (p != end)
                return;
        }
    };
    auto isSeparator = [](char ch) { return ch == ',' || ch == '\r' || ch == '\n'; };

    if (c == '"') {
        ++m_pos;
        takeUntil([](char ch) { return ch == '"'; });
        const QString value = codepage::fromWindows1252(m_field);
        if (peek() == '"')
            ++m_pos;
        // Whatever stands between the closing quote and the separator is dropped.
        m_field.clear();
        takeUntil(isSeparator);
        m_field.clear();
        skipSeparator();
        return value;
    }

    takeUntil(isSeparator);
    const QString value = codepage::fromWindows1252(m_field);
    skipSeparator();
    return value;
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
