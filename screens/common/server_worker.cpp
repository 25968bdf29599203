#include "screens/common/server_worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "core/shared/connection_watch.h"

namespace
{

// Most pieces of work (a record's fields, a count) end at once: waited for without an event
// loop, they cost no more than a call.
constexpr auto QuickWait = std::chrono::milliseconds(30);
constexpr int PollMs = 10;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the waiting thread and the worker share about one piece of work; kept by both, so that
// either may end first.
struct Piece {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::exception_ptr thrown;
    std::atomic<qint64> done{0};
    std::atomic<qint64> heardAt{0};
    std::atomic<bool> stop{false};
};

} // namespace

struct ServerWorker::Private {
    bool eventLoop = true;
    QThread thread;
    QObject context; // lives on the worker: what is queued to it runs there
};

ServerWorker::ServerWorker() : d(std::make_unique<Private>())
{
    d->thread.setObjectName(QStringLiteral("ServerWorker"));
    d->context.moveToThread(&d->thread);
    d->thread.start();
}

ServerWorker::~ServerWorker()
{
    d->thread.quit();
    d->thread.wait();
    // Another thread may be made at the same address.
    connectionwatch::resume(&d->thread);
}

void ServerWorker::waitWithoutEvents()
{
    d->eventLoop = false;
}

ServerWorker::End ServerWorker::run(const std::function<void(const ScanProgress&)>& work,
                                    const ScanProgress& shown)
{
    auto piece = std::make_shared<Piece>();
    const qint64 start = nowMs();
    piece->heardAt = start;
    QMetaObject::invokeMethod(
        &d->context,
        [piece, work, worker = &d->thread] {
            // A server given up by the piece before is tried afresh.
            connectionwatch::resume(worker);
            const ScanProgress progress = [piece](qint64 done) {
                piece->done = done;
                piece->heardAt = nowMs();
                return !piece->stop;
            };
            std::exception_ptr thrown;
            try {
                work(progress);
            } catch (...) {
                thrown = std::current_exception();
            }
            const std::lock_guard lock(piece->mutex);
            piece->thrown = thrown;
            piece->finished = true;
            piece->ended.notify_all();
        },
        Qt::QueuedConnection);

    const auto finished = [&piece] {
        const std::lock_guard lock(piece->mutex);
        return piece->finished;
    };
    {
        std::unique_lock lock(piece->mutex);
        piece->ended.wait_for(lock, QuickWait, [&piece] { return piece->finished; });
    }

    End end = End::Done;
    const QThread* worker = &d->thread;
    // A server that sent nothing for too long has the work's connections broken.
    const auto watch = [&] {
        const qint64 now = nowMs();
        qint64 quiet = std::min(now - start, now - piece->heardAt);
        const qint64 silent = connectionwatch::silentMs(worker);
        if (silent >= 0)
            quiet = std::min(quiet, silent);
        if (quiet > SilentMs) {
            if (end == End::Done)
                end = End::Silent;
            piece->stop = true;
            connectionwatch::giveUp(worker);
        }
    };
    if (!d->eventLoop) {
        std::unique_lock lock(piece->mutex);
        while (!piece->ended.wait_for(lock, std::chrono::milliseconds(PollMs),
                                      [&piece] { return piece->finished; })) {
            lock.unlock();
            watch();
            lock.lock();
        }
    } else if (!finished()) {
        const QWidget* modalBefore = QApplication::activeModalWidget();
        bool takeInput = false;
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(PollMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finished()) {
                loop.quit();
                return;
            }
            if (shown && end == End::Done && !shown(piece->done)) {
                // Stopped at once, also when the server answers no more.
                end = End::Cancelled;
                piece->stop = true;
                connectionwatch::giveUp(worker);
            }
            // The user may act while the progress dialog (or another modal one a timer opened)
            // is up: it keeps the other windows out.
            const QWidget* modal = QApplication::activeModalWidget();
            if ((modal && modal != modalBefore) != takeInput) {
                takeInput = !takeInput;
                loop.quit();
            }
            watch();
        });
        poll.start();
        while (!finished()) {
            const bool couldTakeInput = takeInput;
            loop.exec(takeInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
            // Left for no reason of ours: the program is ending. The work is told to stop and
            // waited for here.
            if (!finished() && takeInput == couldTakeInput) {
                piece->stop = true;
                connectionwatch::giveUp(worker);
                std::unique_lock lock(piece->mutex);
                piece->ended.wait(lock, [&piece] { return piece->finished; });
            }
        }
    }
    if (piece->thrown)
        std::rethrow_exception(piece->thrown);
    return end;
}

ServerWorker::End ServerWorker::runOnce(const std::function<void(const ScanProgress&)>& work,
                                        const ScanProgress& shown)
{
    ServerWorker worker;
    return worker.run(work, shown);
}
