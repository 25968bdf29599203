#include "core/common/checked_save.h"

#include <QDir>
#include <QSaveFile>

#include "core/common/job_failure.h"

CheckedSave::CheckedSave(const QString& path)
    : m_file(std::make_unique<QSaveFile>(path)), m_target(m_file.get()), m_name(path)
{
}

CheckedSave::CheckedSave(QIODevice& target, const QString& name) : m_target(&target), m_name(name)
{
}

// A save file dropped before commit() removes what it wrote.
CheckedSave::~CheckedSave() = default;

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

bool CheckedSave::open(OpenMode mode)
{
    if (!(mode & WriteOnly) || (mode & (ReadOnly | Append))) {
        fail(QStringLiteral("a save is written whole"));
        return false;
    }
    m_failed = false;
    if (m_file && !m_file->open(WriteOnly | Unbuffered))
        return fail(m_file->errorString());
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
        const qint64 n = m_target->write(data + done, size - done);
        if (n <= 0) {
            fail(m_target->errorString());
            return -1;
        }
        done += n;
    }
    return done;
}

bool CheckedSave::commit()
{
    if (!isOpen())
        return false;
    QIODevice::close();
    if (!m_file)
        return !m_failed;
    if (!m_failed && !m_file->flush())
        fail(m_file->errorString());
    if (m_failed) {
        m_file->cancelWriting();
        m_file->commit(); // only closes: nothing takes the old file's place
        return false;
    }
    if (!m_file->commit())
        return fail(m_file->errorString());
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
