#include "core/printing/print_thermal_4x6.h"

#include "core/dispatch/dispatch_record.h"
#include "core/printing/label_barcode.h"
#include "core/printing/label_text.h"
#include "core/printing/print_surface.h"
#include "core/printing/thermal_job.h"
#include "core/settings/company_details.h"

namespace
{

constexpr int Black = 0;
// Beside the return address, above the credit line.
constexpr BarcodeBox Barcode{4700, 3850, 7650, 4750, 8};
constexpr double DetailsX = 6250; // texts of the details column
// Right-hand edges of the boxes texts stand in: left of the column line the addressee,
// right of it the details.
constexpr double ColumnLine = 6000;
constexpr double InnerFrame = 7750;

void drawLabel(PrintSurface& s, const DispatchRecord& r, const CompanyDetails& sender,
               thermal::PackageCounter& counter, const BarcodeBox* barcode)
{

    drawLabelFrame(s, 500, 500, 8000, 5500, labelColour(r.Colour));
    s.Line(750, 3750, 7750, 3750, Black);
    s.Line(6000, 750, 6000, 3750, Black);
    for (double y : {1175, 1575, 2025, 2475, 2925, 3275})
        s.Line(6000, y, 7750, y, Black);

    // The barcode stands beside the return address: a long line stops short of it.
    const double returnEdge = barcode ? barcode->left : InnerFrame;
    printAt(s, 850, 3800, 8, QStringLiteral("If undelivered please return to:"), returnEdge);
    printAt(s, 850, 4000, 10, sender.CompanyName, returnEdge);
    printAt(s, 850, 4250, 10, sender.CompanyAddress1, returnEdge);
    printAt(s, 850, 4500, 10,
            commaJoined({sender.CompanyAddress2, sender.CompanyAddress3, sender.CompanyPostCode}),
            returnEdge);
    s.Line(750, 4800, 7750, 4800, Black);
    printAt(s, 1800, 4950, 8, creditLine(), InnerFrame);

    const QString addressee[] = {r.DeliverTo, r.Address1, r.Address2, r.Town, r.County, r.PostCode};
    double y = 1000;
    for (const QString& line : addressee) {
        printAt(s, 1000, y, 16, line, ColumnLine);
        y += 350;
    }
    // Empty, or a stub such as "n/a": no attention line.
    if (r.Att.size() > 3)
        printAt(s, 1000, 3200, 10, QStringLiteral("Att: ") + r.Att, ColumnLine);

    // The package line stands a little left of the rest of its column.
    const qint16 package = counter.raise();
    printAt(s, 6200, 900, 8,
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
        printAt(s, 1000, 3500, 10, QStringLiteral("Consignment No.") + r.ConsigNo, ColumnLine);
}

} // namespace

std::optional<LabelJobStop> PrintThermal4x6(PrintSurface& surface, const QString& jobPath,
                                            const CompanyDetails& sender)
{
    return thermal::printJob(surface, jobPath, sender, drawLabel);
}

std::optional<LabelJobStop> PrintThermal4x6WithBarcodes(PrintSurface& surface,
                                                        const QString& jobPath,
                                                        const CompanyDetails& sender)
{
    return thermal::printJob(surface, jobPath, sender, drawLabel, &Barcode);
}
