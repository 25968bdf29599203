#pragma once

#include <optional>

#include <QString>

#include "core/printing/label_job_stop.h"
#include "core/printing/label_barcode.h"

#include "core/settings/company_details.h"

class PrintSurface;

// The label job at jobPath on A4 sheets in landscape, four labels to a sheet in a
// two-by-two grid, each label framed in its record's colour. A failure ends the job with
// the labels drawn so far printed, and is returned (see printLabelDocument).
std::optional<LabelJobStop> PrintA4Four(PrintSurface& surface, const QString& jobPath,
                                        const CompanyDetails& sender);
// The same on a part-used first sheet: the job starts at startLabel (1 top left, 2 top right,
// 3 bottom left, 4 bottom right) and the earlier positions stay empty; later sheets are full.
// With barcode, each label also carries its consignment number as a barcode.
std::optional<LabelJobStop> PrintA4FourFrom(PrintSurface& surface, const QString& jobPath,
                                            const CompanyDetails& sender, int startLabel,
                                            bool barcode = false);

// Where the barcode stands on the top left label; on the others it moves with the label.
BarcodeBox A4FourBarcode();

// Pages that many labels take from startLabel on: a part-used first sheet's empty positions
// count as labels on it.
int A4FourPages(int labels, int startLabel = 1);
