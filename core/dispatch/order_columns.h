#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "core/dispatch/order_file.h"

// The columns the user chose for each field of an order file, remembered for the next file
// with the same headings (the same shop's export, day after day). Kept in OrderColumns.txt in
// the data folder, one line per set of headings: a hash of the headings, then the columns.
namespace ordercolumns
{

QString path(const QString& dataFolder);

// The mapping last chosen for files with these headings; nothing when none was, or when the
// file cannot be read.
std::optional<OrderFile::Mapping> recall(const QString& dataFolder, const QStringList& headings);

// Keeps the mapping for these headings in place of the one before; false with the reason when
// the file could not be written.
bool remember(const QString& dataFolder, const QStringList& headings,
              const OrderFile::Mapping& mapping, QString* error);

} // namespace ordercolumns
