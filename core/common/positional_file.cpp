/*
 * Reads with pread at its own offset, which each read advances, so the shared handle's position is
 * left untouched.
 */
#include "core/common/positional_file.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

PositionalFile::PositionalFile(int handle, qint64 offset) : m_handle(handle), m_offset(offset)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 PositionalFile::readData(char* data, qint64 maxSize)
{
    // A read interrupted by a signal is retried. Any other error sets the error string and gives
    // -1. A zero at end of file is returned as it is.
    for (;;) {
        const ssize_t read = ::pread(m_handle, data, size_t(maxSize), off_t(m_offset));
        if (read >= 0) {
            m_offset += read;
            return read;
        }
        if (errno != EINTR) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return -1;
        }
    }
}
