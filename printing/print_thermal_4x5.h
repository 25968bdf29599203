#pragma once

class PrintSurface;
class QString;
struct CompanyDetails;

// Prints the label job in jobPath on 4 x 5 inch thermal labels, one to a page in landscape,
// each numbered within its consignment and carrying the sender's return address. Failures
// end the job quietly; the labels drawn so far still print.
void PrintThermal4x5(PrintSurface& surface, const QString& jobPath, const CompanyDetails& sender);
// The same, each label also carrying its consignment number as a barcode.
void PrintThermal4x5WithBarcodes(PrintSurface& surface, const QString& jobPath,
                                 const CompanyDetails& sender);
