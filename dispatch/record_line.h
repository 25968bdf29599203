#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include "dispatch/dispatch_record.h"

// Record lines: every field between double quotes, commas between, CR LF at the end, in
// Windows-1252. The one writer and the one reader of every file that holds them.
namespace recordline
{

// A double quote cannot stand inside a quoted field: it would end the field early and shift
// every field after it. It is stored as a single quote instead.
QString storable(const QString& text);

QByteArray encode(const QStringList& fields);

// Writes one line; a write that fails is a job failure.
void write(QIODevice& device, const QStringList& fields);
inline void write(QIODevice& device, const DispatchRecord& record)
{
    write(device, record.fields());
}

// Opens the file for appending (creating it), writes one line, flushes and closes. A write
// that fails is a job failure and leaves the file as it was.
void append(const QString& path, const DispatchRecord& record);

} // namespace recordline

// Reads fields one after another from a device opened for reading, by the reading rules of
// recordline::findField. Callers test atEnd() before a record; reading past the end is a job
// failure.
class RecordLineReader
{
public:
    explicit RecordLineReader(QIODevice& device);

    bool atEnd();
    QString readField();
    QStringList readFields(int count);
    DispatchRecord readRecord();

private:
    bool readMore();

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_lastBytes = false; // the buffer holds the end of the file
};
