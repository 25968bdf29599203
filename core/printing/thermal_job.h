#pragma once

#include <optional>

#include <QString>

#include "core/printing/label_job_stop.h"

#include "core/printing/label_barcode.h"

class PrintSurface;
struct CompanyDetails;
struct DispatchRecord;

// What the two thermal label layouts share: the job that runs through printlabels.txt one
// label to a page, the drawing of a label, and the numbering of a consignment's packages.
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

// Where a thermal layout puts a label's parts, in twips on the page. Both stocks draw the
// same label: a frame in the record's colour, the addressee left of a column line and the
// details right of it, the return address and credit lines below.
struct Layout {
    double frameRight, frameBottom; // the frame runs from (500, 500)
    double columnLine;              // the addressee's texts end here, the details' rules start
    double innerFrame;              // right-hand edge of the texts within the frame
    double addresseePoints, addresseeStep;
    double attentionTop;
    double packageLeft; // the package line, "1 of 3 item(s)"
    double detailsLeft; // the rest of the details column
    double consignmentLeft, consignmentTop;
    BarcodeBox barcode;
    // The return address and the credit lines; barcode where the job prints one.
    void (*drawFooter)(PrintSurface& surface, const CompanyDetails& sender, const Layout& layout,
                       const BarcodeBox* barcode);
};

// Landscape at high quality on whatever paper the printer holds, each record of the job
// file drawn on a page of its own. A failure ends the job, and what was drawn so far, the
// page in progress included, is still handed to the queue; where it stopped is returned.
// With barcodes, each label also carries its consignment number in the layout's barcode box.
std::optional<LabelJobStop> printJob(PrintSurface& surface, const QString& jobPath,
                                     const CompanyDetails& sender, const Layout& layout,
                                     bool barcodes = false);

} // namespace thermal
