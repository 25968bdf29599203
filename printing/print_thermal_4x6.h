#pragma once

class PrintSurface;
class QString;
struct CompanyDetails;

// Prints the label job in jobPath on 4 x 6 inch thermal labels, one to a page in landscape,
// each numbered within its consignment, the addressee in large type and the return address
// on three lines. Failures end the job quietly; the labels drawn so far still print.
void PrintThermal4x6(PrintSurface& surface, const QString& jobPath, const CompanyDetails& sender);
// The same, each label also carrying its consignment number as a barcode.
void PrintThermal4x6WithBarcodes(PrintSurface& surface, const QString& jobPath,
                                 const CompanyDetails& sender);
