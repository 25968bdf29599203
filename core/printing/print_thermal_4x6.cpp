#include "core/printing/print_thermal_4x6.h"

#include "core/printing/label_text.h"
#include "core/printing/print_surface.h"
#include "core/printing/thermal_job.h"
#include "core/settings/company_details.h"

namespace
{

constexpr int Black = 0;

// The return address on three lines, then a rule and the credit line, all within the frame.
void drawFooter(PrintSurface& s, const CompanyDetails& sender, const thermal::Layout& at,
                const BarcodeBox* barcode)
{
    // The barcode stands beside the return address: a long line stops short of it.
    const double returnEdge = barcode ? barcode->left : at.innerFrame;
    printAt(s, 850, 3800, 8, QStringLiteral("If undelivered please return to:"), returnEdge);
    printAt(s, 850, 4000, 10, sender.CompanyName, returnEdge);
    printAt(s, 850, 4250, 10, sender.CompanyAddress1, returnEdge);
    printAt(s, 850, 4500, 10,
            commaJoined({sender.CompanyAddress2, sender.CompanyAddress3, sender.CompanyPostCode}),
            returnEdge);
    s.Line(750, 4800, at.innerFrame, 4800, Black);
    printAt(s, 1800, 4950, 8, creditLine(), at.innerFrame);
}

constexpr thermal::Layout Layout{
    .frameRight = 8000,
    .frameBottom = 5500,
    .columnLine = 6000,
    .innerFrame = 7750,
    // The addressee in large type.
    .addresseePoints = 16,
    .addresseeStep = 350,
    .attentionTop = 3200,
    // A little left of the rest of its column.
    .packageLeft = 6200,
    .detailsLeft = 6250,
    .consignmentLeft = 1000,
    .consignmentTop = 3500,
    // Beside the return address, above the credit line.
    .barcode = {4700, 3850, 7650, 4750, 8},
    .drawFooter = drawFooter,
};

} // namespace

std::optional<LabelJobStop> PrintThermal4x6(PrintSurface& surface, const QString& jobPath,
                                            const CompanyDetails& sender)
{
    return thermal::printJob(surface, jobPath, sender, Layout);
}

std::optional<LabelJobStop> PrintThermal4x6WithBarcodes(PrintSurface& surface,
                                                        const QString& jobPath,
                                                        const CompanyDetails& sender)
{
    return thermal::printJob(surface, jobPath, sender, Layout, true);
}

BarcodeBox Thermal4x6Barcode()
{
    return Layout.barcode;
}
