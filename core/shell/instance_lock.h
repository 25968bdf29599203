#pragma once

#include <QString>

// One running program per lock file. The lock is the system's advisory lock on the open
// file: it goes with the process however that ends, a crash included, so it never goes
// stale, and taking it writes nothing that would have to reach the disk.
class InstanceLock
{
public:
    explicit InstanceLock(QString path) : m_path(std::move(path)) {}
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another holder has the lock or the file cannot be opened.
    bool tryLock();

private:
    QString m_path;
    int m_fd = -1;
};
