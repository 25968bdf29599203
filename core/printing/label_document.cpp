#include "core/printing/label_document.h"

#include <algorithm>

#include <QFile>

#include "core/common/job_failure.h"
#include "core/dispatch/record_line.h"
#include "core/printing/print_surface.h"
#include "core/printing/progress_surface.h"
#include "core/printing/texts_ahead.h"

bool LabelReader::atEnd()
{
    return m_reader.atEnd();
}

DispatchRecord LabelReader::readRecord()
{
    if (m_reader.atEnd()) {
        m_ranOut = true;
        throw JobFailure(QStringLiteral("Input past end of file"));
    }
    ++m_started;
    return m_reader.readRecord();
}

std::optional<LabelJobStop> printLabelDocument(PrintSurface& surface, const QString& jobPath,
                                               const LabelPageSetUp& setUp,
                                               const DrawLabels& drawLabels)
{
    QFile file(jobPath);
    std::optional<RecordLineReader> records;
    std::optional<LabelReader> labels;
    const auto started = [&] { return std::max(labels ? labels->labelsStarted() : 0, 1); };
    std::optional<LabelJobStop> stop;
    try {
        if (setUp.paperSize)
            surface.setPaperSize(*setUp.paperSize);
        surface.setOrientation(setUp.orientation);
        surface.setPrintQuality(setUp.printQuality);
        surface.setForeColor(0);
        surface.setFontName(QStringLiteral("MS Sans Serif"));
        surface.setFontBold(false);

        if (!file.open(QIODevice::ReadOnly))
            throw JobFailure(QStringLiteral("Cannot open %1: %2").arg(jobPath, file.errorString()));
        records.emplace(file);
        labels.emplace(*records);
        // The coming labels' texts laid out on a second core while these are drawn; stopped
        // when the drawing ends, however it ends.
        std::optional<LabelsAhead> ahead;
        if (TextsAhead* texts = surface.textsAhead())
            ahead.emplace(*texts, jobPath, surface, drawLabels);
        drawLabels(surface, *labels);
    } catch (const JobCancelled&) {
        // The user's own doing: nothing to tell.
    } catch (const JobFailure& failure) {
        // Running out of labels is the end of the job, not a stop.
        if (!labels || !labels->ranOut())
            stop = LabelJobStop{started(), 0, failure.message()};
    }
    file.close();

    // What was drawn still prints (a cancelled job's surface abandons it instead): the labels
    // before the one that stopped the job, unless the document could not be handed over.
    const QString unsent = endDocument(surface);
    if (!stop && !unsent.isEmpty())
        stop = LabelJobStop{started(), 0, unsent};
    if (stop) {
        stop->total = countLabels(jobPath);
        stop->labelsOut = unsent.isEmpty() ? started() - 1 : 0;
    }
    return stop;
}

QString endDocument(PrintSurface& surface)
{
    try {
        surface.EndDoc();
    } catch (const JobFailure& failure) {
        // Nothing more can be done for this document; make sure it does not linger into
        // the next job.
        surface.KillDoc();
        return failure.message();
    }
    return QString();
}
