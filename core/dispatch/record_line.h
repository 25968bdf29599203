#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include "core/dispatch/dispatch_record.h"
#include "core/dispatch/record_field.h"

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

// Opens the file for appending (creating it), writes the records' lines in one write, flushes
// and closes. A file that does not end with a line end is first cut back to the end of its
// last whole line: what follows it can only be an append torn by a kill, and the new lines
// would join it. A write that fails is a job failure and leaves the file as it was.
// beforeWrite, when given, is called with the file's size before and after the lines, and the
// lines themselves, once they are ready and the torn end is cut, just before the write.
void append(const QString& path, const std::vector<DispatchRecord>& records,
            const std::function<void(qint64 from, qint64 to, const QByteArray& lines)>&
                beforeWrite = {});
inline void append(const QString& path, const DispatchRecord& record)
{
    append(path, std::vector<DispatchRecord>{record});
}

} // namespace recordline

// Reads records one after another from a device opened for reading, by the reading rules of
// recordline::findField. Callers test atEnd() before a record; reading past the end is a job
// failure. A record longer than maxRecordBytes is damaged data: it is skipped and counted,
// and never held whole; so is, read as the history is (RecordEnd::AtLineEnd), a line that does
// not hold exactly fieldCount fields.
class RecordLineReader
{
public:
    explicit RecordLineReader(QIODevice& device, int fieldCount = DispatchRecord::FieldCount,
                              qsizetype maxRecordBytes = recordline::MaxRecordBytes,
                              recordline::RecordEnd ends = recordline::RecordEnd::AfterFields);

    // No record of fieldCount fields is left, damaged ones skipped.
    bool atEnd();
    QStringList readFields(int count);
    DispatchRecord readRecord();

    // Records skipped as damaged so far.
    qsizetype damaged() const { return m_finder.damaged(); }
    // The room the reader's buffer takes: at most about twice maxRecordBytes, whatever the
    // file holds.
    qsizetype bufferRoom() const { return m_buffer.capacity(); }

private:
    enum class Next { Record, End, CutShort };
    Next findNext(int count);
    bool readMore();

    QIODevice& m_device;
    const int m_fieldCount;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_lastBytes = false; // the buffer holds the end of the file
    recordline::RecordFinder m_finder;
    // The record findNext() found at m_pos: its fields and where the next one starts.
    int m_foundCount = -1; // none found
    QVarLengthArray<QByteArrayView, DispatchRecord::FieldCount> m_found;
    qsizetype m_next = 0;
};
