/*
 * Prints a label job one label to a sheet, in landscape at high quality. printSingles picks the
 * paper with singleLabelPaper, then, inside printLabelDocument, reads records until the reader is
 * at its end. For each record it draws the label, adds the consignment barcode when asked, and
 * starts a new page. PrintA4Single and PrintA4SingleWithBarcodes differ only in that barcode flag.
 */
#include "core/printing/print_a4_single.h"

#include "core/dispatch/record_line.h"
#include "core/printing/label_barcode.h"
#include "core/printing/label_document.h"
#include "core/printing/label_text.h"
#include "core/printing/print_surface.h"

namespace
{

constexpr int Black = 0;
// Right-hand edges of the boxes texts stand in.
constexpr double ColumnLine = 5000; // left of it the sender, right of it the details
constexpr double InnerBox = 7250;
constexpr double OuterBox = 7500;

// Below the receiver box, where the sheet is otherwise empty.
constexpr BarcodeBox Barcode{1000, 8100, 7000, 9500, 12};

// Every position is fixed, with no offset. The upper box holds sender and numbers left of
// ColumnLine and details in a grid right of it. The box below holds the receiver. The item count
// always prints, so an empty Items still shows " item(s)".
void drawLabel(PrintSurface& s, const DispatchRecord& r, const CompanyDetails& sender)
{
    s.Box(500, 500, 7500, 10000, Black);
    s.Box(750, 750, 7250, 3750, Black);
    s.Line(5000, 750, 5000, 3750, Black);
    for (double y : {1250, 1750, 2250})
        s.Line(5000, y, 7250, y, Black);
    // These two rows run across both columns. The consignment number sits below the first line
    // (2800) and the invoice number below the second (3300).
    for (double y : {2750, 3250})
        s.Line(750, y, 7250, y, Black);
    s.Box(750, 4000, 7250, 7750, Black);

    printAt(s, 2000, 10100, 10, creditWebLine(), OuterBox);
    printAt(s, 1000, 850, 10, QStringLiteral("Sender:"), ColumnLine);
    double y = 1100;
    // Each sender field is 250 further down. With six fields the last starts at 2350, above the
    // consignment row's line at 2750.
    for (const QString& line : sender.fields()) {
        printAt(s, 1000, y, 10, line, ColumnLine);
        y += 250;
    }

    printAt(s, 5250, 800, 12, r.Items + QStringLiteral(" item(s)"), InnerBox);
    if (!r.Kgs.isEmpty())
        printAt(s, 5250, 1300, 12, r.Kgs + QStringLiteral(" kgs"), InnerBox);
    if (!r.Pack.isEmpty())
        printAt(s, 5250, 1800, 12, r.Pack, InnerBox);
    if (!r.Serv.isEmpty())
        printAt(s, 5250, 2300, 12, r.Serv, InnerBox);
    if (!r.Date.isEmpty())
        printAt(s, 5250, 2800, 12, r.Date, InnerBox);
    if (!r.COD.isEmpty())
        printAt(s, 5200, 3300, 16, QStringLiteral("COD ") + r.COD, InnerBox);
    if (!r.InvNo.isEmpty())
        printAt(s, 1000, 3300, 10, QStringLiteral("Invoice Number ") + r.InvNo, ColumnLine);
    if (!r.ConsigNo.isEmpty())
        printAt(s, 1000, 2800, 10, QStringLiteral("Consignment No.") + r.ConsigNo, ColumnLine);

    printAt(s, 1000, 4250, 10, QStringLiteral("Receiver:"), InnerBox);
    const QString addressee[] = {r.DeliverTo, r.Address1, r.Address2, r.Town, r.County, r.PostCode};
    y = 4600;
    for (const QString& line : addressee) {
        printAt(s, 1000, y, 16, line, InnerBox);
        y += 400;
    }
    // Attention prints only when the text is longer than three characters.
    if (r.Att.size() > 3)
        printAt(s, 1000, 7300, 16, QStringLiteral("Att: ") + r.Att, InnerBox);
}

} // namespace

// Letter, whatever the name says: the frame fits either paper. A printer that takes A4 and not
// Letter would hold the job waiting for Letter, so it gets A4, drawn the same.
int singleLabelPaper(const PrintSurface& s)
{
    if (!s.offersPaper(PrintSurface::PaperLetter) && s.offersPaper(PrintSurface::PaperA4))
        return PrintSurface::PaperA4;
    return PrintSurface::PaperLetter;
}

namespace
{

std::optional<LabelJobStop> printSingles(PrintSurface& surface, const QString& jobPath,
                                         const CompanyDetails& sender, bool barcode)
{
    // The paper is asked of the surface before the document opens, so the choice follows what the
    // surface says it takes.
    const LabelPageSetUp setUp{singleLabelPaper(surface), PrintSurface::Landscape,
                               PrintSurface::QualityHigh};
    return printLabelDocument(surface, jobPath, setUp,
                              [&sender, barcode](PrintSurface& surface, LabelReader& reader) {
                                  BarcodeDrawer barcodes;
                                  while (!reader.atEnd()) {
                                      const DispatchRecord record = reader.readRecord();
                                      // This is set again for every label, so each frame is drawn
                                      // 4 wide even if a drawing before it changed the width.
                                      surface.setDrawWidth(4);
                                      drawLabel(surface, record, sender);
                                      if (barcode)
                                          barcodes.draw(surface, Barcode, record.ConsigNo);
                                      surface.NewPage();
                                  }
                              });
}

} // namespace

std::optional<LabelJobStop> PrintA4Single(PrintSurface& surface, const QString& jobPath,
                                          const CompanyDetails& sender)
{
    return printSingles(surface, jobPath, sender, false);
}

std::optional<LabelJobStop> PrintA4SingleWithBarcodes(PrintSurface& surface, const QString& jobPath,
                                                      const CompanyDetails& sender)
{
    return printSingles(surface, jobPath, sender, true);
}

BarcodeBox A4SingleBarcode()
{
    return Barcode;
}
