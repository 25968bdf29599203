#pragma once

#include <QString>

#include "core/shared/shared_settings.h"

// Moves a desk over to the shared database: its customers (db1.mdb) and its history
// (history.txt) are added, one transaction each, and the local files are only read.
// Running it again, or on a second desk, adds only what is not there yet: a customer with
// all eight fields equal to one already there is not added twice, and a history record is
// added only as many times as this desk's file holds it beyond what the table already holds
// for this desk.
//
// Use: DeskCopy::Counts c; QString error;
//      if (!DeskCopy::customers(dataFolder, settings, c, &error)) show error; ...
namespace DeskCopy
{

struct Counts {
    int read = 0;  // records in the local file
    int added = 0; // records added to the shared database
};

bool customers(const QString& dataFolder, const SharedSettings& settings, Counts& counts,
               QString* error);
bool history(const QString& dataFolder, const SharedSettings& settings, Counts& counts,
             QString* error);

} // namespace DeskCopy
