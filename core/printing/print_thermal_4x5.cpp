/*
 * Lays out the 4 x 5 inch thermal label as one thermal::Layout of twip positions and hands every
 * job to thermal::printJob with it; the barcode variant also passes true. The footer callback
 * draws the return address and the credit lines. It ignores the barcode box, since that box sits
 * higher up, between the attention line and the consignment number.
 */
#include "core/printing/print_thermal_4x5.h"

#include "core/common/maker.h"
#include "core/printing/label_text.h"
#include "core/printing/print_surface.h"
#include "core/printing/thermal_job.h"
#include "core/settings/company_details.h"

namespace
{

// Within the frame the return address; under it the credit lines.
void drawFooter(PrintSurface& s, const CompanyDetails& sender, const thermal::Layout& at,
                const BarcodeBox*)
{
    // The two return-address lines end at innerFrame (6750), while the credit lines below may run
    // out to frameRight (7000).
    printAt(s, 875, 3800, 8, QStringLiteral("If undelivered please return to:"), at.innerFrame);
    printAt(s, 875, 4000, 10, senderLine(sender), at.innerFrame);
    // Y positions 4700 and 5000 lie below frameBottom (4600), so the credit lines fall under the
    // frame rather than inside it.
    printAt(s, 1500, 4700, 10, creditWebLine(), at.frameRight);
    printAt(s, 1650, 5000, 10, makerTelephone(), at.frameRight);
}

constexpr thermal::Layout Layout{
    .frameRight = 7000,
    .frameBottom = 4600,
    .columnLine = 5000,
    .innerFrame = 6750,
    .addresseePoints = 10,
    .addresseeStep = 250,
    .attentionTop = 2500,
    .packageLeft = 5250,
    .detailsLeft = 5250,
    .consignmentLeft = 800,
    .consignmentTop = 3450,
    // Across the address column, between the attention line and the consignment number.
    .barcode = {800, 2780, 4900, 3430, 8},
    .drawFooter = drawFooter,
};

} // namespace

std::optional<LabelJobStop> PrintThermal4x5(PrintSurface& surface, const QString& jobPath,
                                            const CompanyDetails& sender)
{
    return thermal::printJob(surface, jobPath, sender, Layout);
}

std::optional<LabelJobStop> PrintThermal4x5WithBarcodes(PrintSurface& surface,
                                                        const QString& jobPath,
                                                        const CompanyDetails& sender)
{
    return thermal::printJob(surface, jobPath, sender, Layout, true);
}

// Read straight from the constexpr layout, so the box reported here is always the one printJob
// draws into.
BarcodeBox Thermal4x5Barcode()
{
    return Layout.barcode;
}
