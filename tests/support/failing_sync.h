#pragma once

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

// A disk that takes every byte and fails only when they are synced or the file is closed, as a
// full network or thin-provisioned disk does: the next fsync() or close() of a file under one
// folder (or of the folder itself) fails with EIO, after letting `skip` such calls through.
// Defines fsync and close for the whole test program, which otherwise go straight to the C
// library: include this in one source file of a test program only.
namespace failingsync
{

enum class Call { None, Fsync, Close };

inline Call armed = Call::None;
inline QByteArray folder;
inline int skip = 0;

inline bool under(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target);
    return n > 0 && QByteArray(target, n).startsWith(folder);
}

inline bool hit(Call call, int fd)
{
    if (armed != call || !under(fd))
        return false;
    if (skip > 0) {
        --skip;
        return false;
    }
    armed = Call::None;
    return true;
}

// Arms one failure for the life of the object.
class FailNext
{
public:
    FailNext(Call call, const QString& under, int letThrough = 0)
    {
        folder = QFile::encodeName(QFileInfo(under).canonicalFilePath());
        skip = letThrough;
        armed = call;
    }
    ~FailNext() { armed = Call::None; }
    FailNext(const FailNext&) = delete;
    FailNext& operator=(const FailNext&) = delete;
};

} // namespace failingsync

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (failingsync::hit(failingsync::Call::Fsync, fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

// The descriptor is released either way, as Linux does when close() fails.
extern "C" int close(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
    const bool fail = failingsync::hit(failingsync::Call::Close, fd);
    const int closed = real(fd);
    if (fail) {
        errno = EIO;
        return -1;
    }
    return closed;
}
