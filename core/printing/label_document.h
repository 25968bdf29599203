#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "core/dispatch/dispatch_record.h"
#include "core/printing/label_job_stop.h"

class PrintSurface;
class RecordLineReader;

struct LabelPageSetUp {
    std::optional<int> paperSize; // unset: the paper the printer holds, such as label stock
    int orientation;
    int printQuality;
};

// The labels of a job file, counted as they are read, so that a job that stops can say at
// which one.
class LabelReader
{
public:
    explicit LabelReader(RecordLineReader& reader) : m_reader(reader) {}

    bool atEnd();
    // The next label's record. Past the last one it throws JobFailure, which ends the job as
    // the normal end of the file would: an A4 sheet may be left part-filled.
    DispatchRecord readRecord();
    // Labels whose reading has begun: the one being drawn, or the one that could not be read.
    int labelsStarted() const { return m_started; }
    bool ranOut() const { return m_ranOut; }

private:
    RecordLineReader& m_reader;
    int m_started = 0;
    bool m_ranOut = false;
};

// Prints a label job file as one document: sets up the page and the labels' font (MS Sans
// Serif, regular, black), opens the file and hands its labels to drawLabels. Whatever ends
// the job early (the file missing, a bad field, a surface failure, each a JobFailure) ends
// the document with what was drawn so far and is returned: where the job stopped and why. A
// cancel (JobCancelled) abandons the document and is no stop.
// Where the surface takes texts laid out ahead, drawLabels also runs on another thread, on a
// surface of its own and a reader of its own: it must keep no state outside the call, and
// what it reads must be safe to read from two threads.
using DrawLabels = std::function<void(PrintSurface&, LabelReader&)>;
std::optional<LabelJobStop> printLabelDocument(PrintSurface& surface, const QString& jobPath,
                                               const LabelPageSetUp& setUp,
                                               const DrawLabels& drawLabels);

// Hands the document to the queue with what was drawn; one that cannot be handed over is
// thrown away, so it does not linger into the next job. Returns why it could not be handed
// over; empty when it was (or there was no document).
QString endDocument(PrintSurface& surface);
