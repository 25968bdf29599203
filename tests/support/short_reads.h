#pragma once

#include <algorithm>

#include <QByteArray>
#include <QIODevice>

// A device that hands out its bytes a few at a time, as a pipe or a slow disk may, so that
// reads end inside fields and line ends. Never fewer than an eighth of the bytes a read, so
// that long inputs stay quick.
class ShortReads : public QIODevice
{
public:
    ShortReads(QByteArray bytes, qint64 step)
        : m_bytes(std::move(bytes)), m_step(std::max(step, qint64(m_bytes.size() / 8)))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return m_bytes.size() - m_pos + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min({maxSize, m_step, qint64(m_bytes.size() - m_pos)});
        std::copy_n(m_bytes.constData() + m_pos, n, data);
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_step;
    qint64 m_pos = 0;
};
