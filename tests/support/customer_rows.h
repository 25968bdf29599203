#pragma once

#include <memory>

#include <QList>
#include <QStringList>

#include "core/customers/customer_source.h"

// Customers as rows of text, column by column in the order of CustomerRecord::Column, so that
// a test writes and compares them as plain lists.

QList<CustomerRecord> customerRecords(const QList<QStringList>& rows);
QList<QStringList> customerRows(const QList<CustomerRecord>& records);
// The customers stored in the database file, in their order; one row "cannot open" when the
// file cannot be opened, so that a comparison says so.
QList<QStringList> storedCustomers(const QString& path);

struct SharedSettings;
// A source of its own, refreshed, on the customers the test keeps: db1.mdb at sqlitePath, or the
// shared database of settings when shared. A second screen, a second desk or another program.
std::unique_ptr<CustomerRecordSource> anotherSource(bool shared, const QString& sqlitePath,
                                                    const SharedSettings& settings);
