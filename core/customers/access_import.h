#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/customers/customer_source.h"

// The customer file of the older Access-based program: db1.mdb as a Jet or ACE database
// rather than SQLite. It is read once into a new SQLite db1.mdb; the original is kept beside.
namespace access_import
{

// True when the file starts as a Jet (Access 97 to 2003) or ACE (Access 2007 on) database.
bool isAccessFile(const QString& path);

// Every row of Table1 in the file's own order, its columns matched to the customer columns
// by name (others ignored, missing ones empty). nullopt and error set when it cannot be read.
std::optional<QList<CustomerRecord>> readTable1(const QString& accessPath, QString& error);

// The name the original is kept under: db1-access.mdb, or db1-access-2.mdb and on when
// that is taken, so no earlier copy is ever overwritten.
QString keptName(const QString& path);

struct Result {
    bool imported = false;
    int count = 0;
    QString keptAs; // where the Access file now is
    QString error;  // why nothing was changed
};

// Replaces the Access file at path by an SQLite customer database with its Table1 rows, the
// original kept under keptName. Either all of it happens or nothing is changed.
Result importCustomers(const QString& path);
// The same with the records already read.
Result replaceWith(const QString& path, const QList<CustomerRecord>& records);

} // namespace access_import
