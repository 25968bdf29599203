#pragma once

#include <optional>

#include <QString>

#include "core/printing/label_job_stop.h"
#include "core/printing/label_barcode.h"

#include "core/settings/company_details.h"

class PrintSurface;

// The label job at jobPath one label to a sheet, Letter in landscape (A4 on a printer that
// takes A4 and not Letter): a sender box above a receiver box, with no label colour. A
// failure ends the job with the sheets drawn so far printed, and is returned (see
// printLabelDocument).
std::optional<LabelJobStop> PrintA4Single(PrintSurface& surface, const QString& jobPath,
                                          const CompanyDetails& sender);
// The same, each label also carrying its consignment number as a barcode.
std::optional<LabelJobStop> PrintA4SingleWithBarcodes(PrintSurface& surface, const QString& jobPath,
                                                      const CompanyDetails& sender);

// Where the barcode stands on the label.
BarcodeBox A4SingleBarcode();

// The paper the single label goes on, on this printer: a PaperSize code.
int singleLabelPaper(const PrintSurface& surface);
