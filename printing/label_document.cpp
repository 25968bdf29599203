#include "printing/label_document.h"

#include <QFile>

#include "dispatch/record_line.h"
#include "printing/print_surface.h"
#include "ui/job_failure.h"

void printLabelDocument(PrintSurface& surface, const QString& jobPath, const LabelPageSetUp& setUp,
                        const std::function<void(RecordLineReader&)>& drawLabels)
{
    try {
        if (setUp.paperSize)
            surface.setPaperSize(*setUp.paperSize);
        surface.setOrientation(setUp.orientation);
        surface.setPrintQuality(setUp.printQuality);
        surface.setForeColor(0);
        surface.setFontName(QStringLiteral("MS Sans Serif"));
        surface.setFontBold(false);

        QFile file(jobPath);
        if (!file.open(QIODevice::ReadOnly))
            throw JobFailure(QStringLiteral("Cannot open %1: %2").arg(jobPath, file.errorString()));
        RecordLineReader reader(file);
        drawLabels(reader);
    } catch (const JobFailure&) {
        // The job ends here; what was drawn still prints.
    }

    endDocument(surface);
}

void endDocument(PrintSurface& surface)
{
    try {
        surface.EndDoc();
    } catch (const JobFailure&) {
        // Nothing more can be done for this document; make sure it does not linger into
        // the next job.
        surface.KillDoc();
    }
}
