#include "core/printing/label_stock.h"

#include "core/printing/print_a4_four.h"
#include "core/printing/print_a4_single.h"
#include "core/printing/print_thermal_4x5.h"
#include "core/printing/print_thermal_4x6.h"

QString labelStockCaption(int stock)
{
    switch (stock) {
    case 1:
        return QStringLiteral("4\"x 5\" (Thermal - 1 per sheet)");
    case 2:
        return QStringLiteral("A4 / Letter (1 per sheer)");
    case 3:
        return QStringLiteral("4\"x 6\" (Thermal - 1 per sheet)");
    default:
        return QStringLiteral("A4 (4 per sheet)");
    }
}

std::optional<LabelJobStop> printLabelStock(int stock, PrintSurface& surface,
                                            const QString& jobPath, const CompanyDetails& sender,
                                            int startLabel, bool barcode)
{
    switch (stock) {
    case 0:
        return PrintA4FourFrom(surface, jobPath, sender, startLabel, barcode);
    case 1:
        return (barcode ? PrintThermal4x5WithBarcodes : PrintThermal4x5)(surface, jobPath, sender);
    case 2:
        return (barcode ? PrintA4SingleWithBarcodes : PrintA4Single)(surface, jobPath, sender);
    case 3:
        return (barcode ? PrintThermal4x6WithBarcodes : PrintThermal4x6)(surface, jobPath, sender);
    }
    return std::nullopt;
}

int labelJobPages(int stock, const QString& jobPath, int startLabel)
{
    const int labels = labeljob::countLabels(jobPath);
    // Every layout but the A4 four draws one label to a page.
    return stock == 0 ? A4FourPages(labels, startLabel) : labels;
}
