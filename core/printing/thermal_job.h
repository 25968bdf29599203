#pragma once

#include <optional>

#include <QString>

#include "core/dispatch/label_job.h"

class PrintSurface;
struct BarcodeBox;
struct CompanyDetails;
struct DispatchRecord;

// What the two thermal label layouts share: the job that runs through printlabels.txt one
// label to a page, and the numbering of a consignment's packages.
namespace thermal
{

// Numbers the labels of one consignment 1 to N. The job file holds no consignment
// boundaries, so the count starts again only when it reaches the consignment's Items.
class PackageCounter
{
public:
    // Raised just before the package line is drawn. The count is 16 bits: past 32767 it
    // ends the job rather than wrap to a negative label number.
    qint16 raise();
    // Right after the package line: back to 0 when the count equals Items read as a number
    // by the locale's rules; a whole count never equals a fractional Items, so the numbering
    // runs on. Items that is not a number ends the job.
    void settle(const QString& items);
    qint16 value() const { return m_count; }

private:
    qint16 m_count = 0;
};

// A label of the layout; barcode is where its barcode goes, when the job prints barcodes.
using DrawLabel = void (*)(PrintSurface& surface, const DispatchRecord& record,
                           const CompanyDetails& sender, PackageCounter& counter,
                           const BarcodeBox* barcode);

// Landscape at high quality on whatever paper the printer holds, each record of the job
// file drawn on a page of its own. A failure ends the job, and what was drawn so far, the
// page in progress included, is still handed to the queue; where it stopped is returned.
// With a barcode box, each label also carries its consignment number as a barcode there.
std::optional<LabelJobStop> printJob(PrintSurface& surface, const QString& jobPath,
                                     const CompanyDetails& sender, DrawLabel drawLabel,
                                     const BarcodeBox* barcode = nullptr);

} // namespace thermal
