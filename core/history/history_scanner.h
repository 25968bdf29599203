#pragma once

#include <array>
#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QIODevice>

#include "core/dispatch/dispatch_record.h"
#include "core/dispatch/record_field.h"

// Told now and again how many bytes of the device a long reading has taken so far; false
// stops it (the user cancelled).
using ScanProgress = std::function<bool(qint64 done)>;

// Whether a long reading asks its progress at its nth record: after every so many, often
// enough for a screen that answers, seldom enough to cost nothing.
inline bool progressDue(const ScanProgress& progress, qint64 n)
{
    return progress && (n & 0x3FFF) == 0;
}

// Runs once through a history file, record by record, reading it in large blocks and
// splitting them by the same reading rules as a RecordLineReader that reads the history
// (RecordEnd::AtLineEnd), without copying a field: each record's fields are views into the
// current block, valid until the next call of next(). A record starts at a line start and
// ends at a line end outside quotes; a line of other than its 17 fields is damaged.
class HistoryScanner
{
public:
    // Opens a history file for scanning: large reads go straight into the scanner's block,
    // past Qt's own buffering.
    static bool open(QFile& file);

    using Fields = std::array<QByteArrayView, DispatchRecord::FieldCount>;
    static constexpr qsizetype DefaultBlockSize = 1 << 20;

    explicit HistoryScanner(QIODevice& device, qsizetype blockSize = DefaultBlockSize,
                            qsizetype maxRecordBytes = recordline::MaxRecordBytes);

    // Moves to the next whole record, past damaged ones; false at the end of the file, where
    // RecordLineReader would find itself at its end or fail reading past it.
    bool next();
    // The fields of the record next() moved to, as bytes of the file (Windows-1252).
    const Fields& fields() const { return m_fields; }
    // Where that record begins and how long it is, counted in the device's bytes from where
    // the scanner began (its line end included).
    qint64 recordStart() const { return m_recordStart; }
    qsizetype recordLength() const { return m_recordLength; }
    // The bytes taken from the device so far.
    qint64 bytesRead() const { return m_blockStart + m_size; }

    // The file ended inside a record, whose fields were left out.
    bool cutShort() const { return m_cutShort; }
    // Where the last record found before the scanner met the end of the device ends: a reading
    // that starts there reads what this one reads after it, whatever the device holds by then.
    // What comes after it may yet read otherwise once more is appended (a last line without its
    // line end, a quote left open).
    qint64 settledEnd() const { return m_settledEnd; }
    // The damaged records skipped before it.
    qsizetype settledDamaged() const { return m_settledDamaged; }
    // Reading the device failed before its end.
    bool failed() const { return m_failed; }
    // Records skipped as damaged (longer than maxRecordBytes, or lines of other than 17
    // fields) so far.
    qsizetype damaged() const { return m_finder.damaged(); }
    // The room the block takes: whatever the file holds, at most the larger of the block size
    // and twice maxRecordBytes.
    qsizetype blockRoom() const { return m_buffer.capacity(); }

private:
    void readMore();
    const char* quickRecord(const char* p, const char* end);
    void taken(qsizetype begin, qsizetype next);

    QIODevice& m_device;
    qsizetype m_maxRecordBytes;
    recordline::RecordFinder m_finder;
    QByteArray m_buffer;
    qsizetype m_pos = 0;     // the first byte not scanned yet
    qsizetype m_size = 0;    // bytes held in the buffer
    qint64 m_blockStart = 0; // of the buffer's first byte in the device
    qint64 m_recordStart = 0;
    qsizetype m_recordLength = 0;
    bool m_lastBytes = false;
    bool m_cutShort = false;
    qint64 m_settledEnd = 0;
    qsizetype m_settledDamaged = 0;
    bool m_failed = false;
    Fields m_fields;
};
