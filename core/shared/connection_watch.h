#pragma once

#include <QList>

class QSqlDatabase;
class QThread;

// The sockets of the shared database's open connections, by the thread that opened them, so that
// a thread waiting for a worker can tell whether the server still answers it, and can break a
// connection the worker would otherwise wait on for as long as the network holds it (a peer that
// acknowledges every byte but answers none, as a stalled relay or a hung server does, is never
// noticed by TCP's own timeouts).
namespace connectionwatch
{

// Keeps an open QPSQL connection's socket under the calling thread.
void opened(const QSqlDatabase& db);
// Before the connection is closed: its socket's number may be another file's a moment later.
void closing(const QSqlDatabase& db);

// Milliseconds since the server last sent anything on one of the thread's connections over the
// network, the most recent; -1 when it has none open, or none whose silence can be told (a unix
// socket).
qint64 silentMs(const QThread* thread);
// Breaks every connection the thread has open: what waits on one fails at once, as if the
// network had dropped it.
void breakConnections(const QThread* thread);
// Breaks them, and has every connection the thread tries next refused at once (see mayConnect())
// until resume(): work that found the server silent does not wait on it again.
void giveUp(const QThread* thread);
void resume(const QThread* thread);
// False on a thread whose work gave the server up.
bool mayConnect();

// The sockets the thread has open.
QList<int> sockets(const QThread* thread);

} // namespace connectionwatch
