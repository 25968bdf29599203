#include "core/printing/print_a4_four.h"

#include <iterator>

#include "core/common/job_failure.h"
#include "core/common/number_rules.h"
#include "core/dispatch/record_line.h"
#include "core/printing/label_barcode.h"
#include "core/printing/label_document.h"
#include "core/printing/label_text.h"
#include "core/printing/print_surface.h"

namespace
{

constexpr int Black = 0;
constexpr int White = 16777215;
// Right-hand edges of the boxes texts stand in, before the label's offset.
constexpr double ColumnLine = 5000; // left of it the addressee, right of it the details
constexpr double InnerFrame = 7250;
constexpr double OuterFrame = 7500;

struct Offset {
    double dx;
    double dy;
};

// Top left, top right, bottom left, bottom right.
constexpr Offset Positions[] = {{0, 0}, {8000, 0}, {0, 6000}, {8000, 6000}};
constexpr int PerSheet = int(std::size(Positions));

int firstPosition(int startLabel)
{
    return qBound(1, startLabel, PerSheet) - 1;
}

// Between the attention line and the invoice line, across the address column.
constexpr BarcodeBox Barcode{900, 2750, 4850, 3190, 7};

// An empty colour is white; any other text must be a colour number.
int sheetLabelColour(const QString& colour)
{
    return colour.isEmpty() ? White : labelColour(colour);
}

// The texts every label of a job prints the same, made once for the job.
struct JobTexts {
    QString sender;
    QString credit;
};

void drawLabel(PrintSurface& s, const DispatchRecord& r, int position, const JobTexts& job)
{
    // Checked before anything is drawn, so a bad colour leaves no half label.
    const int colour = sheetLabelColour(r.Colour);
    const double dx = Positions[position].dx;
    const double dy = Positions[position].dy;
    const bool first = position == 0;
    const bool last = position == 3;
    const auto text = [&](double x, double y, double points, const QString& t, double right) {
        printAt(s, x + dx, y + dy, points, t, right + dx);
    };

    drawLabelFrame(s, 500 + dx, 500 + dy, 7500 + dx, 4500 + dy, colour);
    s.Line(750 + dx, 3750 + dy, 7250 + dx, 3750 + dy, Black);
    s.Line(5000 + dx, 750 + dy, 5000 + dx, 3750 + dy, Black);
    for (double y : {1250, 1750, 2250, 2750, 3250})
        s.Line(5000 + dx, y + dy, 7250 + dx, y + dy, Black);

    text(800, 3800, 8, QStringLiteral("If undelivered please return to:"), InnerFrame);
    text(800, 4000, 10, job.sender, InnerFrame);
    // The upper row's credit lines stand in the gap between the rows.
    text(800, first ? 4800 : 4700, 8, job.credit, OuterFrame);

    const QString addressee[] = {r.DeliverTo, r.Address1, r.Address2, r.Town, r.County, r.PostCode};
    double y = 1000;
    for (const QString& line : addressee) {
        text(1000, y, 10, line, ColumnLine);
        y += 250;
    }
    if (r.Att.size() > 3)
        text(1000, 2500, 10, (first ? QStringLiteral("Att:") : QStringLiteral("Att: ")) + r.Att,
             ColumnLine);

    if (!last || !r.Items.isEmpty())
        text(5250, 800, 16, r.Items + QStringLiteral(" item(s)"), InnerFrame);
    if (!r.Kgs.isEmpty())
        text(5250, 1300, 16, r.Kgs + QStringLiteral(" kgs"), InnerFrame);
    text(5250, 1800, 16, r.Pack, InnerFrame);
    text(5250, 2300, 16, r.Serv, InnerFrame);
    text(5250, 2800, 16, r.Date, InnerFrame);
    if (!r.COD.isEmpty())
        text(5250, 3300, 16, QStringLiteral("COD ") + r.COD, InnerFrame);
    if (!r.ConsigNo.isEmpty())
        text(800, 3450, 10, QStringLiteral("Consignment No.") + r.ConsigNo, ColumnLine);
    if (!r.InvNo.isEmpty())
        text(800, 3200, 10, QStringLiteral("Invoice Number ") + r.InvNo, ColumnLine);
}

} // namespace

std::optional<LabelJobStop> PrintA4Four(PrintSurface& surface, const QString& jobPath,
                                        const CompanyDetails& sender)
{
    return PrintA4FourFrom(surface, jobPath, sender, 1);
}

std::optional<LabelJobStop> PrintA4FourFrom(PrintSurface& surface, const QString& jobPath,
                                            const CompanyDetails& sender, int startLabel,
                                            bool barcode)
{
    const LabelPageSetUp setUp{PrintSurface::PaperA4, PrintSurface::Landscape,
                               PrintSurface::QualityDraft};
    return printLabelDocument(
        surface, jobPath, setUp,
        [&sender, startLabel, barcode](PrintSurface& surface, LabelReader& reader) {
            int first = firstPosition(startLabel);
            const JobTexts texts{senderLine(sender), creditLine()};
            BarcodeDrawer barcodes;
            // The end of the file is looked for only before a sheet: a job that runs out inside
            // one ends at the failed read, with the sheet printed as far as it got.
            while (!reader.atEnd()) {
                for (int position = first; position < PerSheet; ++position) {
                    const DispatchRecord record = reader.readRecord();
                    drawLabel(surface, record, position, texts);
                    if (barcode) {
                        const Offset at = Positions[position];
                        barcodes.draw(surface,
                                      {Barcode.left + at.dx, Barcode.top + at.dy,
                                       Barcode.right + at.dx, Barcode.bottom + at.dy,
                                       Barcode.textPoints},
                                      record.ConsigNo);
                    }
                }
                first = 0;
                surface.NewPage();
            }
        });
}

int A4FourPages(int labels, int startLabel)
{
    if (labels == 0)
        return 0;
    labels += firstPosition(startLabel);
    return (labels + PerSheet - 1) / PerSheet;
}

BarcodeBox A4FourBarcode()
{
    return Barcode;
}
