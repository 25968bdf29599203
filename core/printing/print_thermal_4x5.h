#pragma once

#include <optional>

#include "core/printing/label_job_stop.h"
#include "core/printing/label_barcode.h"

class PrintSurface;
struct CompanyDetails;

// Prints the label job in jobPath on 4 x 5 inch thermal labels, one to a page in landscape,
// each numbered within its consignment and carrying the sender's return address. A failure ends
// the job with the labels drawn so far printed, and is returned (see printLabelDocument).
std::optional<LabelJobStop> PrintThermal4x5(PrintSurface& surface, const QString& jobPath,
                                            const CompanyDetails& sender);
// The same, each label also carrying its consignment number as a barcode.
std::optional<LabelJobStop> PrintThermal4x5WithBarcodes(PrintSurface& surface,
                                                        const QString& jobPath,
                                                        const CompanyDetails& sender);

// Where the barcode stands on the label.
BarcodeBox Thermal4x5Barcode();
