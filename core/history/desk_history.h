#pragma once

#include <memory>

#include "core/history/history_source.h"

struct Seams;

// The history this desk works with: history.txt in the data folder, or the shared database when the
// desk is set to share it.
std::unique_ptr<HistorySource> deskHistory(const Seams& seams);

// Sends what waits in the shared history's outbox when the desk shares its history and the server
// can be reached; false when consignments still wait.
bool sendWaitingHistory(const Seams& seams);
