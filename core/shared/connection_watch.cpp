/*
 * Keeps one process-wide list of the PostgreSQL sockets each thread's connections use, guarded by
 * a single mutex. The sockets are found through libpq's PQsocket, taken from the library the
 * driver already loaded. opened adds a socket with its inode, and closing drops it along with the
 * thread's entries whose number now names another file. silentMs reads TCP_INFO for the shortest
 * time since data last arrived, and breakConnections shuts sockets down. giveUp and resume keep
 * the list of threads that mayConnect refuses.
 */
#include "core/shared/connection_watch.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace connectionwatch
{
namespace
{

struct Watched {
    const QThread* thread;
    int socket;
    ino_t inode; // tells the socket from a later file under the same number
};

std::mutex& guard()
{
    // Function-local statics are built on first use, and that first use is thread-safe.
    static std::mutex m;
    return m;
}

std::vector<Watched>& watched()
{
    static std::vector<Watched> w;
    return w;
}

std::vector<const QThread*>& givenUp()
{
    static std::vector<const QThread*> g;
    return g;
}

// libpq's PQsocket, from the library the driver loaded: nothing here links libpq.
using PQsocketCall = int (*)(const void*);
PQsocketCall pqSocket()
{
    static const PQsocketCall call = [] {
        // RTLD_NOLOAD returns a handle only when libpq is already loaded, so this never loads it;
        // without it the call is null and every socket reads as -1.
        void* library = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<PQsocketCall>(dlsym(library, "PQsocket")) : nullptr;
    }();
    return call;
}

int socketOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return -1;
    const QVariant handle = db.driver()->handle();
    // The driver's metatype takes the name of libpq's struct behind the PGconn typedef.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return -1;
    // The variant holds a pointer to the connection; this copies that pointer out.
    const void* connection = *static_cast<void* const*>(handle.constData());
    const PQsocketCall call = pqSocket();
    return connection && call ? call(connection) : -1;
}

ino_t inodeOf(int socket)
{
    struct stat s = {};
    // 0 when fstat fails or the number is no socket; same() never matches an inode of 0.
    return fstat(socket, &s) == 0 && S_ISSOCK(s.st_mode) ? s.st_ino : 0;
}

bool same(const Watched& w)
{
    return w.inode != 0 && inodeOf(w.socket) == w.inode;
}

} // namespace

void opened(const QSqlDatabase& db)
{
    const int socket = socketOf(db);
    if (socket < 0)
        return;
    const std::lock_guard lock(guard());
    // A number opened again replaces its old entry, so each socket has at most one entry.
    std::erase_if(watched(), [socket](const Watched& w) { return w.socket == socket; });
    watched().push_back({QThread::currentThread(), socket, inodeOf(socket)});
}

void closing(const QSqlDatabase& db)
{
    const int socket = socketOf(db);
    const QThread* thread = QThread::currentThread();
    const std::lock_guard lock(guard());
    // Also those libpq closed by itself after a failure: their numbers may be in use again.
    std::erase_if(watched(), [socket, thread](const Watched& w) {
        return w.socket == socket || (w.thread == thread && !same(w));
    });
}

qint64 silentMs(const QThread* thread)
{
    const std::lock_guard lock(guard());
    qint64 least = -1;
    for (const Watched& w : watched()) {
        if (w.thread != thread || !same(w))
            continue;
        tcp_info info = {};
        socklen_t size = sizeof info;
        if (getsockopt(w.socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
            continue;
        // On a unix socket getsockopt fails and the entry is skipped. Two connections silent 120
        // and 4000 ms give 120.
        const qint64 silent = info.tcpi_last_data_recv;
        if (least < 0 || silent < least)
            least = silent;
    }
    return least;
}

void breakConnections(const QThread* thread)
{
    const std::lock_guard lock(guard());
    for (const Watched& w : watched())
        if (w.thread == thread && same(w))
            shutdown(w.socket, SHUT_RDWR);
}

void giveUp(const QThread* thread)
{
    {
        const std::lock_guard lock(guard());
        if (std::find(givenUp().begin(), givenUp().end(), thread) == givenUp().end())
            givenUp().push_back(thread);
    }
    // Called after the lock is released: breakConnections takes the same non-recursive mutex, and
    // holding it here would deadlock.
    breakConnections(thread);
}

void resume(const QThread* thread)
{
    const std::lock_guard lock(guard());
    std::erase(givenUp(), thread);
}

bool mayConnect()
{
    const std::lock_guard lock(guard());
    return std::find(givenUp().begin(), givenUp().end(), QThread::currentThread()) ==
           givenUp().end();
}

QList<int> sockets(const QThread* thread)
{
    const std::lock_guard lock(guard());
    QList<int> out;
    for (const Watched& w : watched())
        if (w.thread == thread && same(w))
            out << w.socket;
    return out;
}

} // namespace connectionwatch
