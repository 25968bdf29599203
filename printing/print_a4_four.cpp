#include "printing/print_a4_four.h"

#include "dispatch/record_line.h"
#include "printing/label_document.h"
#include "printing/label_text.h"
#include "printing/print_surface.h"
#include "ui/job_failure.h"
#include "ui/number_rules.h"

namespace
{

constexpr int Black = 0;
constexpr int White = 16777215;

struct Offset {
    double dx;
    double dy;
};

// Top left, top right, bottom left, bottom right.
constexpr Offset Positions[] = {{0, 0}, {8000, 0}, {0, 6000}, {8000, 6000}};

// An empty colour is white; any other text must be a colour number.
int sheetLabelColour(const QString& colour)
{
    return colour.isEmpty() ? White : labelColour(colour);
}

void drawLabel(PrintSurface& s, const DispatchRecord& r, int position, const CompanyDetails& sender)
{
    // Checked before anything is drawn, so a bad colour leaves no half label.
    const int colour = sheetLabelColour(r.Colour);
    const double dx = Positions[position].dx;
    const double dy = Positions[position].dy;
    const bool first = position == 0;
    const bool last = position == 3;
    const auto text = [&](double x, double y, double points, const QString& t) {
        printAt(s, x + dx, y + dy, points, t);
    };

    drawLabelFrame(s, 500 + dx, 500 + dy, 7500 + dx, 4500 + dy, colour);
    s.Line(750 + dx, 3750 + dy, 7250 + dx, 3750 + dy, Black);
    s.Line(5000 + dx, 750 + dy, 5000 + dx, 3750 + dy, Black);
    for (double y : {1250, 1750, 2250, 2750, 3250})
        s.Line(5000 + dx, y + dy, 7250 + dx, y + dy, Black);

    text(800, 3800, 8, QStringLiteral("If undelivered please return to:"));
    text(800, 4000, 10, senderLine(sender));
    // The upper row's credit lines stand in the gap between the rows.
    text(800, first ? 4800 : 4700, 8, creditLine());

    const QString addressee[] = {r.DeliverTo, r.Address1, r.Address2, r.Town, r.County, r.PostCode};
    double y = 1000;
    for (const QString& line : addressee) {
        text(1000, y, 10, line);
        y += 250;
    }
    if (r.Att.size() > 3)
        text(1000, 2500, 10, (first ? QStringLiteral("Att:") : QStringLiteral("Att: ")) + r.Att);

    if (!last || !r.Items.isEmpty())
        text(5250, 800, 16, r.Items + QStringLiteral(" item(s)"));
    if (!r.Kgs.isEmpty())
        text(5250, 1300, 16, r.Kgs + QStringLiteral(" kgs"));
    text(5250, 1800, 16, r.Pack);
    text(5250, 2300, 16, r.Serv);
    text(5250, 2800, 16, r.Date);
    if (!r.COD.isEmpty())
        text(5250, 3300, 16, QStringLiteral("COD ") + r.COD);
    if (!r.ConsigNo.isEmpty())
        text(800, 3450, 10, QStringLiteral("Consignment No.") + r.ConsigNo);
    if (!r.InvNo.isEmpty())
        text(800, 3200, 10, QStringLiteral("Invoice Number ") + r.InvNo);
}

} // namespace

std::optional<LabelJobStop> PrintA4Four(PrintSurface& surface, const QString& jobPath,
                                        const CompanyDetails& sender)
{
    return PrintA4FourFrom(surface, jobPath, sender, 1);
}

std::optional<LabelJobStop> PrintA4FourFrom(PrintSurface& surface, const QString& jobPath,
                                            const CompanyDetails& sender, int startLabel)
{
    int first = qBound(1, startLabel, 4) - 1;
    const LabelPageSetUp setUp{PrintSurface::PaperA4, PrintSurface::Landscape,
                               PrintSurface::QualityDraft};
    return printLabelDocument(surface, jobPath, setUp, [&](LabelReader& reader) {
        // The end of the file is looked for only before a sheet: a job that runs out inside
        // one ends at the failed read, with the sheet printed as far as it got.
        while (!reader.atEnd()) {
            for (int position = first; position < 4; ++position)
                drawLabel(surface, reader.readRecord(), position, sender);
            first = 0;
            surface.NewPage();
        }
    });
}
