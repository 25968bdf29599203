#pragma once

#include <memory>

#include "core/history/history_source.h"

class Screens;

// The desk's history as the screens and the label job use it: history.txt as deskHistory() gives
// it, or, when the desk shares its history, the shared database reached from a worker thread
// (ServerWorker), so that the window repaints while the server is slow or silent and no one waits
// on a server that stopped answering for longer than a few seconds. Searches and statistics stop
// when their progress says so; a job's consignments the server did not take wait in the outbox,
// which the user is told the first time.
std::unique_ptr<HistorySource> screenHistory(Screens& screens);
