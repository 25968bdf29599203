#include "core/printing/print_thermal_4x5.h"

#include "core/dispatch/dispatch_record.h"
#include "core/printing/label_barcode.h"
#include "core/printing/label_text.h"
#include "core/printing/print_surface.h"
#include "core/printing/thermal_job.h"
#include "core/settings/company_details.h"
#include "core/common/maker.h"

namespace
{

constexpr int Black = 0;
// Across the address column, between the attention line and the consignment number.
constexpr BarcodeBox Barcode{800, 2780, 4900, 3430, 8};
constexpr double DetailsX = 5250; // texts of the details column
// Right-hand edges of the boxes texts stand in: left of the column line the addressee,
// right of it the details; under the frame the credit lines.
constexpr double ColumnLine = 5000;
constexpr double InnerFrame = 6750;
constexpr double OuterFrame = 7000;

void drawLabel(PrintSurface& s, const DispatchRecord& r, const CompanyDetails& sender,
               thermal::PackageCounter& counter, const BarcodeBox*)
{

    drawLabelFrame(s, 500, 500, 7000, 4600, labelColour(r.Colour));
    s.Line(750, 3750, 6750, 3750, Black);
    s.Line(5000, 750, 5000, 3750, Black);
    for (double y : {1175, 1575, 2025, 2475, 2925, 3275})
        s.Line(5000, y, 6750, y, Black);

    printAt(s, 875, 3800, 8, QStringLiteral("If undelivered please return to:"), InnerFrame);
    printAt(s, 875, 4000, 10, senderLine(sender), InnerFrame);
    // Under the frame.
    printAt(s, 1500, 4700, 10, creditWebLine(), OuterFrame);
    printAt(s, 1650, 5000, 10, makerTelephone(), OuterFrame);

    const QString addressee[] = {r.DeliverTo, r.Address1, r.Address2, r.Town, r.County, r.PostCode};
    double y = 1000;
    for (const QString& line : addressee) {
        printAt(s, 1000, y, 10, line, ColumnLine);
        y += 250;
    }
    // Empty, or a stub such as "n/a": no attention line.
    if (r.Att.size() > 3)
        printAt(s, 1000, 2500, 10, QStringLiteral("Att: ") + r.Att, ColumnLine);

    const qint16 package = counter.raise();
    printAt(s, DetailsX, 900, 8,
            QString::number(package) + QStringLiteral(" of ") + r.Items +
                QStringLiteral(" item(s)"),
            InnerFrame);
    counter.settle(r.Items);

    if (!r.Kgs.isEmpty())
        printAt(s, DetailsX, 1225, 12, r.Kgs + QStringLiteral(" kgs"), InnerFrame);
    printAt(s, DetailsX, 1650, 12, r.Pack, InnerFrame);
    printAt(s, DetailsX, 2075, 12, r.Serv, InnerFrame);
    printAt(s, DetailsX, 2575, 12, r.Date, InnerFrame);
    if (!r.COD.isEmpty())
        printAt(s, DetailsX, 2975, 12, QStringLiteral("COD ") + r.COD, InnerFrame);
    if (!r.InvNo.isEmpty())
        printAt(s, DetailsX, 3400, 12, QStringLiteral("Inv. ") + r.InvNo, InnerFrame);
    if (!r.ConsigNo.isEmpty())
        printAt(s, 800, 3450, 10, QStringLiteral("Consignment No.") + r.ConsigNo, ColumnLine);
}

} // namespace

std::optional<LabelJobStop> PrintThermal4x5(PrintSurface& surface, const QString& jobPath,
                                            const CompanyDetails& sender)
{
    return thermal::printJob(surface, jobPath, sender, drawLabel);
}

std::optional<LabelJobStop> PrintThermal4x5WithBarcodes(PrintSurface& surface,
                                                        const QString& jobPath,
                                                        const CompanyDetails& sender)
{
    return thermal::printJob(surface, jobPath, sender, drawLabel, &Barcode);
}
