/*
 * Draws dispatch labels on a thermal printer, one job-file record to a page. printJob hands
 * printLabelDocument a drawing step that reads records until the reader ends. For each record it
 * draws the label through drawLabel at the layout's positions and, with barcodes on, adds the
 * consignment number as a barcode before starting a new page. One PackageCounter lives through the
 * whole job; drawLabel raises it before each package line and settles it after, so labels read 1
 * of N until the count meets Items.
 */
#include "core/printing/thermal_job.h"

#include <limits>

#include <QLocale>

#include "core/common/job_failure.h"
#include "core/common/number_rules.h"
#include "core/dispatch/dispatch_record.h"
#include "core/dispatch/record_line.h"
#include "core/printing/label_barcode.h"
#include "core/printing/label_document.h"
#include "core/printing/label_text.h"
#include "core/printing/print_surface.h"

namespace thermal
{

namespace
{
constexpr int LineWidth = 4; // device pixels
} // namespace

qint16 PackageCounter::raise()
{
    // Checked before the increment so that at 32767 the job ends instead of ++ wrapping to -32768.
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
    // With Items "3" the labels read 1, 2 and 3; after the third, 3 equals 3, the count goes back
    // to 0 and the next record starts at 1.
    if (*value == m_count)
        m_count = 0;
}

namespace
{

constexpr int Black = 0;

void drawLabel(PrintSurface& s, const Layout& at, const DispatchRecord& r,
               const CompanyDetails& sender, PackageCounter& counter, const BarcodeBox* barcode)
{
    drawLabelFrame(s, 500, 500, at.frameRight, at.frameBottom, labelColour(r.Colour));
    s.Line(750, 3750, at.innerFrame, 3750, Black);
    s.Line(at.columnLine, 750, at.columnLine, 3750, Black);
    // These rules part the details column between the text rows drawn below, at y 1225 through
    // 3400.
    for (double y : {1175, 1575, 2025, 2475, 2925, 3275})
        s.Line(at.columnLine, y, at.innerFrame, y, Black);

    at.drawFooter(s, sender, at, barcode);

    const QString addressee[] = {r.DeliverTo, r.Address1, r.Address2, r.Town, r.County, r.PostCode};
    double y = 1000;
    for (const QString& line : addressee) {
        printAt(s, 1000, y, at.addresseePoints, line, at.columnLine);
        y += at.addresseeStep;
    }
    // Empty, or a stub such as "n/a": no attention line.
    if (r.Att.size() > 3)
        printAt(s, 1000, at.attentionTop, 10, QStringLiteral("Att: ") + r.Att, at.columnLine);

    // Raised before drawing and settled after, so each label shows a count that includes itself.
    const qint16 package = counter.raise();
    printAt(s, at.packageLeft, 900, 8,
            QString::number(package) + QStringLiteral(" of ") + r.Items +
                QStringLiteral(" item(s)"),
            at.innerFrame);
    counter.settle(r.Items);

    const double x = at.detailsLeft;
    if (!r.Kgs.isEmpty())
        printAt(s, x, 1225, 12, r.Kgs + QStringLiteral(" kgs"), at.innerFrame);
    printAt(s, x, 1650, 12, r.Pack, at.innerFrame);
    printAt(s, x, 2075, 12, r.Serv, at.innerFrame);
    printAt(s, x, 2575, 12, r.Date, at.innerFrame);
    if (!r.COD.isEmpty())
        printAt(s, x, 2975, 12, QStringLiteral("COD ") + r.COD, at.innerFrame);
    if (!r.InvNo.isEmpty())
        printAt(s, x, 3400, 12, QStringLiteral("Inv. ") + r.InvNo, at.innerFrame);
    if (!r.ConsigNo.isEmpty())
        printAt(s, at.consignmentLeft, at.consignmentTop, 10,
                QStringLiteral("Consignment No.") + r.ConsigNo, at.columnLine);
}

} // namespace

std::optional<LabelJobStop> printJob(PrintSurface& surface, const QString& jobPath,
                                     const CompanyDetails& sender, const Layout& layout,
                                     bool barcodes)
{
    // The paper is left as the printer holds it: the label stock.
    const LabelPageSetUp setUp{std::nullopt, PrintSurface::Landscape, PrintSurface::QualityHigh};
    // A null box means no barcode, both for the footer and for the drawing loop below.
    const BarcodeBox* barcode = barcodes ? &layout.barcode : nullptr;
    return printLabelDocument(
        surface, jobPath, setUp,
        [&sender, &layout, barcode](PrintSurface& surface, LabelReader& reader) {
            // Created once per job, outside the loop, so the numbering runs on from one record to
            // the next.
            PackageCounter counter;
            BarcodeDrawer bars;
            while (!reader.atEnd()) {
                const DispatchRecord record = reader.readRecord();
                surface.setDrawWidth(LineWidth);
                drawLabel(surface, layout, record, sender, counter, barcode);
                if (barcode)
                    bars.draw(surface, *barcode, record.ConsigNo);
                surface.NewPage();
            }
        });
}

} // namespace thermal
