#include "printing/thermal_job.h"

#include <limits>

#include <QFile>
#include <QLocale>

#include "dispatch/record_line.h"
#include "printing/print_surface.h"
#include "ui/job_failure.h"
#include "ui/number_rules.h"

namespace thermal
{

namespace
{
constexpr int Black = 0;
constexpr int LineWidth = 4; // device pixels
} // namespace

qint16 PackageCounter::raise()
{
    if (m_count == std::numeric_limits<qint16>::max())
        throw JobFailure(QStringLiteral("Overflow: more than 32767 packages in a row"));
    return ++m_count;
}

void PackageCounter::settle(const QString& items)
{
    // Items is what the user typed, so it is read as the entry screen checked it.
    const auto value = numbers::localeNumber(items, QLocale());
    if (!value)
        throw JobFailure(QStringLiteral("Type mismatch: \"%1\" is not a number").arg(items));
    if (*value == m_count)
        m_count = 0;
}

void printJob(PrintSurface& surface, const QString& jobPath, const CompanyDetails& sender,
              DrawLabel drawLabel)
{
    try {
        surface.setOrientation(PrintSurface::Landscape);
        surface.setPrintQuality(PrintSurface::QualityHigh);
        // Black regular text whatever an earlier document left set. The paper is left as the
        // printer holds it: the label stock.
        surface.setFontName(QStringLiteral("MS Sans Serif"));
        surface.setFontBold(false);
        surface.setForeColor(Black);

        QFile file(jobPath);
        if (!file.open(QIODevice::ReadOnly))
            throw JobFailure(QStringLiteral("Cannot open %1: %2").arg(jobPath, file.errorString()));
        RecordLineReader reader(file);
        PackageCounter counter;
        while (!reader.atEnd()) {
            const DispatchRecord record = reader.readRecord();
            surface.setDrawWidth(LineWidth);
            drawLabel(surface, record, sender, counter);
            surface.NewPage();
        }
    } catch (const JobFailure&) {
        // The job just stops here; the file is closed by now.
    }
    try {
        surface.EndDoc();
    } catch (const JobFailure&) {
        // Nothing more can be done for a document the queue refused, and no one to tell.
    }
}

} // namespace thermal
