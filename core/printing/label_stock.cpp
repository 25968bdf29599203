/*
 * Maps the four label stock numbers to their captions, layouts, page counts and barcode boxes, and
 * says after a barcode job which labels went out without one. Any number outside 1 to 3 takes the
 * A4 four caption and barcode box, but printLabelStock runs no layout for a number outside 0 to 3.
 */
#include "core/printing/label_stock.h"

#include <QFile>
#include <QStringList>

#include "core/common/job_failure.h"
#include "core/dispatch/record_line.h"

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
        // The one-per-page layouts take no start label; barcode only picks which of two functions
        // with the same arguments runs.
        return (barcode ? PrintThermal4x5WithBarcodes : PrintThermal4x5)(surface, jobPath, sender);
    case 2:
        return (barcode ? PrintA4SingleWithBarcodes : PrintA4Single)(surface, jobPath, sender);
    case 3:
        return (barcode ? PrintThermal4x6WithBarcodes : PrintThermal4x6)(surface, jobPath, sender);
    }
    // An unknown stock prints nothing and reports no stop.
    return std::nullopt;
}

int labelJobPages(int stock, const QString& jobPath, int startLabel)
{
    const int labels = countLabels(jobPath);
    // Every layout but the A4 four draws one label to a page.
    return stock == 0 ? A4FourPages(labels, startLabel) : labels;
}

QString labelsWithoutBarcode(int stock, const QString& jobPath, int labels)
{
    const BarcodeBox box = stock == 1   ? Thermal4x5Barcode()
                           : stock == 2 ? A4SingleBarcode()
                           : stock == 3 ? Thermal4x6Barcode()
                                        : A4FourBarcode();
    QFile file(jobPath);
    // With no labels out, or no file to read, there is nothing to say.
    if (labels <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    RecordLineReader reader(file);
    int without = 0;
    QStringList numbers;
    QStringList named; // each number once, with why
    try {
        // Only the first `labels` records are checked, those that went out; the count ends early
        // at the file's end.
        for (int i = 0; i < labels && !reader.atEnd(); ++i) {
            const QString number = reader.readRecord().ConsigNo;
            const QString refusal = barcodeRefusal(box, number);
            if (refusal.isEmpty())
                continue;
            // Every label without a barcode counts, but a repeated number is named once: three
            // packages of CN1, too long, count 3 and name CN1 once.
            ++without;
            if (numbers.contains(number))
                continue;
            numbers << number;
            // A blank number is quoted so that it still shows in the message.
            named << QStringLiteral("%1 (%2)").arg(
                number.trimmed().isEmpty() ? u'"' + number + u'"' : number, refusal);
        }
    } catch (const JobFailure&) {
        // The labels read so far are those that printed.
    }
    if (without == 0)
        return {};
    constexpr qsizetype Named = 10;
    // Past ten names the rest are summed up: 13 names become ten and "and 3 more".
    if (named.size() > Named) {
        const qsizetype more = named.size() - Named;
        named.resize(Named);
        named << QStringLiteral("and %1 more").arg(more);
    }
    return QStringLiteral("%1 labels were printed without a barcode: %2.")
        .arg(without)
        .arg(named.join(QStringLiteral(", ")));
}
