#pragma once

#include <memory>

#include "core/history/history_source.h"

struct Seams;

// The history this desk works with: history.txt in the data folder, or the shared database
// when the desk is set to share it.
std::unique_ptr<HistorySource> deskHistory(const Seams& seams);
