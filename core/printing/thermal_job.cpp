#include "core/printing/thermal_job.h"

#include <limits>

#include <QLocale>

#include "core/dispatch/record_line.h"
#include "core/printing/label_barcode.h"
#include "core/printing/label_document.h"
#include "core/printing/print_surface.h"
#include "core/common/job_failure.h"
#include "core/common/number_rules.h"

namespace thermal
{

namespace
{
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

std::optional<LabelJobStop> printJob(PrintSurface& surface, const QString& jobPath,
                                     const CompanyDetails& sender, DrawLabel drawLabel,
                                     const BarcodeBox* barcode)
{
    // The paper is left as the printer holds it: the label stock.
    const LabelPageSetUp setUp{std::nullopt, PrintSurface::Landscape, PrintSurface::QualityHigh};
    PackageCounter counter;
    return printLabelDocument(surface, jobPath, setUp, [&](LabelReader& reader) {
        while (!reader.atEnd()) {
            const DispatchRecord record = reader.readRecord();
            surface.setDrawWidth(LineWidth);
            drawLabel(surface, record, sender, counter, barcode);
            if (barcode)
                drawBarcode(surface, *barcode, record.ConsigNo);
            surface.NewPage();
        }
    });
}

} // namespace thermal
