#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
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
