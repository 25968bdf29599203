#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/dispatch/dispatch_record.h"

// Test files written and read back whole, and the record lines of the job and history files.

// The file's bytes; empty when it cannot be opened.
QByteArray readFile(const QString& path);
// Writes the file whole; a test that cannot set up its file stops there.
void writeFile(const QString& path, const QByteArray& bytes);

// Record lines of the records given, as the program writes them.
QByteArray recordLines(const QList<QStringList>& records);
QByteArray recordLines(const QList<DispatchRecord>& records);
// The records of a job or history file, as the program reads them; none when it is missing.
QList<DispatchRecord> recordsIn(const QString& path);
