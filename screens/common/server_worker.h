#pragma once

#include <functional>
#include <memory>

#include "core/history/history_scanner.h"

// A thread of its own for work that waits on the shared database, so that the window keeps
// painting while the server is slow or silent. The window's thread waits for each piece of work
// in an event loop that takes no input from the user until the progress shows its dialog (after
// its quiet second), so nothing starts a second piece meanwhile; the dialog's Cancel then reaches
// the work through the progress it is given. A server that sends nothing for SilentMs has the
// worker's connections broken, so that no one waits on it for longer.
//
// Qt Sql's connections belong to the thread that made them: a connection the work opens is used
// and closed by work on the same worker. run() returns only once the work has ended, so the work
// may use what its caller holds, but never a widget: the screen that started it may close while
// it waits, and code after run() checks that its screen is still there before touching it.
class ServerWorker
{
public:
    enum class End {
        Done,
        Cancelled, // the progress answered false
        Silent,    // the server sent nothing for SilentMs: its connections were broken
    };
    static constexpr int SilentMs = 4000;

    ServerWorker();
    // Waits for the piece of work under way.
    ~ServerWorker();
    ServerWorker(const ServerWorker&) = delete;
    ServerWorker& operator=(const ServerWorker&) = delete;

    // Runs work on the worker and waits for its end. shown, when given, is called on this thread
    // now and again with what the work last told its own progress; false cancels the work.
    // Whatever the work throws is thrown here.
    End run(const std::function<void(const ScanProgress&)>& work, const ScanProgress& shown = {});

    // Runs work on a worker of its own, made for it.
    static End runOnce(const std::function<void(const ScanProgress&)>& work,
                       const ScanProgress& shown = {});

    // From now on run() waits without running the event loop (still no longer than a silent
    // server allows): for a screen being destroyed, whose events must not be delivered.
    void waitWithoutEvents();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
