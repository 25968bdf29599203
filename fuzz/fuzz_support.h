#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>

// What the fuzz targets share: a failed property aborts, so libFuzzer keeps the input.
namespace fuzz
{

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what)
{
    if (!holds)
        fail(what);
}

// Hands out its bytes a few at a time, as a slow disk or a pipe may, so that reads end inside
// fields. Each read costs a reader a buffer of its full request (64 KiB): at most 8 reads.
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

inline QByteArrayView bytesOf(const uint8_t* data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A file in a folder made once per process, for readers that take only a path.
inline QString scratchFile(const char* name, QByteArrayView bytes)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tavrolet-fuzz-XXXXXX"));
    if (!dir.isValid())
        fail("no scratch folder");
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        fail("cannot write the scratch file");
    return path;
}

} // namespace fuzz
