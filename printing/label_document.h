#pragma once

#include <functional>
#include <optional>

#include <QString>

class PrintSurface;
class RecordLineReader;

struct LabelPageSetUp {
    std::optional<int> paperSize; // unset: the paper the printer holds, such as label stock
    int orientation;
    int printQuality;
};

// Prints a label job file as one document: sets up the page and the labels' font (MS Sans
// Serif, regular, black), opens the file and hands its reader to drawLabels. Whatever ends
// the job (the file missing, a read past its end, a bad field, a surface failure, each a
// JobFailure) it ends quietly: the file is closed and the document printed with what was
// drawn so far.
void printLabelDocument(PrintSurface& surface, const QString& jobPath, const LabelPageSetUp& setUp,
                        const std::function<void(RecordLineReader&)>& drawLabels);

// Hands the document to the queue with what was drawn; one that cannot be handed over is
// thrown away, so it does not linger into the next job.
void endDocument(PrintSurface& surface);
