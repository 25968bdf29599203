#pragma once

#include <functional>

#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include "core/dispatch/dispatch_record.h"
#include "core/dispatch/order_file.h"

// The orders of a file checked row by row with the entry screen's own rules, before anything
// is written: what would be added, and why a row is refused or what it lacks.
namespace ordercheck
{

enum class State { Ready, Warning, Refused };

struct Order {
    int line = 0;          // of the file, where the order starts
    DispatchRecord record; // as the entry screen would add it; No and Colour left empty
    QString phone;         // for a new customer
    State state = State::Ready;
    QString reason; // why refused, or what the warning is about; empty when ready
};

// What the rows are checked against.
struct Context {
    QLocale locale;
    QString today; // in the short date form, the entry screen's date
    // Consignment numbers in the dispatch list as it stands.
    QSet<QString> listed;
    // Whether the history holds a consignment number; none: nothing is looked up.
    std::function<bool(const QString&)> inHistory;
};

// Every order of the file, in file order, read through the mapping. A field with no column
// takes the entry screen's starting value (one package, the first service, today's date).
QList<Order> check(const OrderFile& file, const OrderFile::Mapping& mapping,
                   const Context& context);

// The refused orders as a CSV of problems, for the shop to put right: the line of the file,
// the reason, then the order's own fields under the file's headings. Orders are the file's,
// in its order, as check gave them.
QByteArray problems(const OrderFile& file, const QList<Order>& orders);

// "ready", "warning", "refused".
QString stateName(State state);

} // namespace ordercheck
