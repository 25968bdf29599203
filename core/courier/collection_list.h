#pragma once

#include <QList>
#include <QString>

#include "core/dispatch/dispatch_record.h"

struct Seams;

// The consignments printed today at this desk, from the history: its file's records dated
// today, or on the shared database this desk's records dated today together with those still
// waiting in its outbox. One record per consignment number, in the order first printed; a
// reprint adds nothing, and a record without a number (which no scanner can find) is left out.
namespace collectionlist
{

// today: the date as the entry screen fills it in (the short date form). error says why the
// history could not be read; the list is then empty or partial.
QList<DispatchRecord> todays(const Seams& seams, const QString& today, QString* error);

// The package count of a consignment as the labels were printed: the whole number its
// Items field starts with, none below 1.
int packages(const DispatchRecord& record);

} // namespace collectionlist
