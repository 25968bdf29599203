#pragma once

#include <optional>

#include <QString>

#include "core/printing/label_job_stop.h"

class PrintSurface;
struct CompanyDetails;

// The label stocks, numbered as the dispatch list offers them: 0 A4 four to a sheet, 1 4 x 5
// thermal, 2 A4 / Letter single, 3 4 x 6 thermal.

// The caption of a label stock (0 to 3), as the dispatch list offers it.
QString labelStockCaption(int stock);

// Runs the label layout of the given stock over the job file on the surface; an A4 four job
// starts at startLabel. With barcode, every label also carries its consignment number as a
// barcode. Returns where the job stopped, when it stopped early.
std::optional<LabelJobStop> printLabelStock(int stock, PrintSurface& surface,
                                            const QString& jobPath, const CompanyDetails& sender,
                                            int startLabel = 1, bool barcode = false);

// What is said once the first `labels` labels of the job file have gone out with barcodes on
// the stock, when some of them have none: "N labels were printed without a barcode: CN1 (too
// long for the label), ...". Empty when every one has its barcode.
QString labelsWithoutBarcode(int stock, const QString& jobPath, int labels);

// Pages the stock's layout takes for the job file.
int labelJobPages(int stock, const QString& jobPath, int startLabel = 1);
