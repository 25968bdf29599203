#include "core/common/checked_save.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "core/common/job_failure.h"

namespace
{

// A large file is handed to the disk as it is written, a slice at a time, so that the sync
// that ends the save has only the last slice left to wait for.
constexpr qint64 WritebackSlice = 1024 * 1024;

// The file a save replaces: through a link, the file it points at, as QSaveFile did.
QString finalPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return path;
}

// Makes the folder's entries durable, so that the rename survives a power cut. The new file is
// already in place and whole, so a folder that cannot be synced does not fail the save.
void syncFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

CheckedSave::CheckedSave(const QString& path) : m_name(path) {}

CheckedSave::CheckedSave(QIODevice& target, const QString& name) : m_target(&target), m_name(name)
{
}

// A save dropped before commit() removes what it wrote.
CheckedSave::~CheckedSave()
{
    discard();
}

void CheckedSave::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

bool CheckedSave::fail(const QString& cause)
{
    m_failed = true;
    // Without a cause the device saw only a short write, which is what a full disk gives.
    const QString why =
        cause.isEmpty() || cause == QLatin1String("Unknown error")
            ? QStringLiteral("not every byte could be written (the disk may be full)")
            : cause;
    setErrorString(
        QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_name), why));
    return false;
}

bool CheckedSave::failWithErrno()
{
    return fail(qt_error_string(errno));
}

bool CheckedSave::open(OpenMode mode)
{
    if (!(mode & WriteOnly) || (mode & (ReadOnly | Append))) {
        fail(QStringLiteral("a save is written whole"));
        return false;
    }
    m_failed = false;
    m_written = 0;
    m_writebackStarted = 0;
    if (!m_target) {
        discard();
        // Beside the old file, so that the rename stays on one disk.
        m_final = QFile::encodeName(finalPath(m_name));
        const QString target = QFile::decodeName(m_final);
        mode_t permissions = 0666;
        struct stat old;
        if (::stat(QFile::encodeName(target).constData(), &old) == 0)
            permissions = old.st_mode & 07777;
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_temporary = QFile::encodeName(
                target + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate() % 1000000,
                                                   6, 10, QLatin1Char('0')));
            m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          permissions);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0) {
            m_temporary.clear();
            return failWithErrno();
        }
        // The old file's permissions, which the umask may have narrowed.
        if (permissions != 0666)
            ::fchmod(m_fd, permissions);
    }
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 CheckedSave::writeData(const char* data, qint64 size)
{
    if (m_failed)
        return -1;
    // A short write is tried again for the rest, which gives the device's own cause (no
    // space, file too large) when it cannot take any more.
    qint64 done = 0;
    while (done < size) {
        qint64 n;
        if (m_target) {
            n = m_target->write(data + done, size - done);
            if (n <= 0) {
                fail(m_target->errorString());
                return -1;
            }
        } else {
            n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failWithErrno();
                return -1;
            }
            if (n == 0) {
                fail(QString());
                return -1;
            }
        }
        done += n;
    }
    m_written += done;
    if (m_fd >= 0 && m_written - m_writebackStarted >= WritebackSlice) {
        // Only a start: whether the bytes reached the disk is still the final sync's to say.
        ::sync_file_range(m_fd, m_writebackStarted, m_written - m_writebackStarted,
                          SYNC_FILE_RANGE_WRITE);
        m_writebackStarted = m_written;
    }
    return done;
}

bool CheckedSave::commit()
{
    if (!isOpen())
        return false;
    QIODevice::close();
    if (m_target)
        return !m_failed;
    // A disk may take the bytes and fail only when they are synced or the file closed.
    if (!m_failed && ::fsync(m_fd) != 0)
        failWithErrno();
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (!m_failed && closed != 0)
        failWithErrno();
    if (!m_failed && ::rename(m_temporary.constData(), m_final.constData()) != 0)
        failWithErrno();
    if (m_failed) {
        discard();
        return false;
    }
    m_temporary.clear();
    syncFolder(QFile::decodeName(m_final));
    return true;
}

bool CheckedSave::save(const QString& path, QByteArrayView bytes, QString* error)
{
    CheckedSave file(path);
    const bool saved = file.open(WriteOnly) &&
                       file.write(bytes.data(), bytes.size()) == bytes.size() && file.commit();
    if (!saved && error)
        *error = file.errorString();
    return saved;
}

void CheckedSave::saveOrFail(const QString& path, QByteArrayView bytes)
{
    QString error;
    if (!save(path, bytes, &error))
        throw JobFailure(error);
}
