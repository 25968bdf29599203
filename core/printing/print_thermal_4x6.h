#pragma once

#include <optional>

#include "core/printing/label_job_stop.h"
#include "core/printing/label_barcode.h"

class PrintSurface;
struct CompanyDetails;

// Prints the label job in jobPath on 4 x 6 inch thermal labels, one to a page in landscape,
// each numbered within its consignment, the addressee in large type and the return address
// on three lines. A failure ends the job with the labels drawn so far printed, and is
// returned (see printLabelDocument).
std::optional<LabelJobStop> PrintThermal4x6(PrintSurface& surface, const QString& jobPath,
                                            const CompanyDetails& sender);
// The same, each label also carrying its consignment number as a barcode.
std::optional<LabelJobStop> PrintThermal4x6WithBarcodes(PrintSurface& surface,
                                                        const QString& jobPath,
                                                        const CompanyDetails& sender);

// Where the barcode stands on the label.
BarcodeBox Thermal4x6Barcode();
