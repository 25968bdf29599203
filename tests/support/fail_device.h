#pragma once

#include <algorithm>

#include <QBuffer>

// A device that takes the first failAfter bytes written and then fails, as a full disk does:
// the write that reaches the limit goes in short, every later one fails with the disk's cause.
class FailDevice : public QBuffer
{
public:
    explicit FailDevice(qint64 failAfter) : m_failAfter(failAfter) { open(QIODevice::WriteOnly); }

    qint64 writeCalls() const { return m_calls; }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        ++m_calls;
        const qint64 room = m_failAfter - buffer().size();
        if (room <= 0 && size > 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return QBuffer::writeData(data, std::min(size, room));
    }

private:
    qint64 m_failAfter;
    qint64 m_calls = 0;
};
