#pragma once

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// A tmpfs of a few kilobytes mounted on a folder for the life of the object: a real disk that
// fills up. Mounting needs root (and the right to mount); without it tests skip with reason().
class SmallDisk
{
public:
    explicit SmallDisk(const QString& folder, int kilobytes = 16) : m_folder(folder)
    {
        if (geteuid() != 0) {
            m_reason = QStringLiteral("mounting a small tmpfs needs root");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
        if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                  options.constData()) != 0) {
            m_reason = QStringLiteral("cannot mount a tmpfs: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }

    // Takes up every byte still free, so that the next write finds no space.
    void fill() const
    {
        QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
    }
    void makeRoom() const { QFile::remove(QDir(m_folder).filePath(QStringLiteral("filler"))); }

private:
    QString m_folder;
    QString m_reason;
    bool m_mounted = false;
};
