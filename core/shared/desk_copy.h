#pragma once

#include <QString>

#include "core/shared/shared_settings.h"

#include <functional>

// Moves a desk over to the shared database: its customers (db1.mdb) and its history
// (history.txt) are added, and the local files are only read.
// Running it again, or on a second desk, adds only what is not there yet: a customer with
// all eight fields equal to one already there is not added twice. Each history record gets an
// identity made of this desk's name, where the record starts in history.txt and what it holds,
// which the table holds once: a copy run again after a cancel or a failure adds only what the
// last one did not, and a second desk's equal records are its own.
//
// The history is read and sent in batches, each in a transaction of its own, so that memory
// stays flat however long the file is; it may run on a worker thread (it opens its own
// connection there). A record the server refuses for good is set aside beside the outbox with
// the server's reason, and the others go on.
//
// Use: DeskCopy::Counts c; QString error;
//      if (!DeskCopy::customers(dataFolder, settings, c, &error)) show error; ...
namespace DeskCopy
{

struct Counts {
    int read = 0;    // records in the local file (read so far, when cancelled)
    int added = 0;   // records added to the shared database
    int refused = 0; // records the server refused for good, set aside
    bool cancelled = false;
};

// Told the bytes of history.txt done and their total now and again; false cancels the copy,
// which ends after the batch under way.
using Progress = std::function<bool(qint64 done, qint64 total)>;

bool customers(const QString& dataFolder, const SharedSettings& settings, Counts& counts,
               QString* error);
bool history(const QString& dataFolder, const SharedSettings& settings, Counts& counts,
             QString* error, const Progress& progress = {});

// Where the records the server refused are set aside, with its reasons.
QString refusedPath(const QString& dataFolder);

} // namespace DeskCopy
