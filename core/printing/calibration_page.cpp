/*
 * Prints a page to measure a printer by. The paper is set from the stock number, then corner
 * marks, a centre cross, the two rulers and the caption are drawn through a PaperPen, which takes
 * positions in twips from the paper's corner. A JobFailure thrown while drawing stops the drawing
 * but not the page: endDocument is reached in every case, so whatever was drawn still prints.
 */
#include "core/printing/calibration_page.h"

#include <tuple>

#include <QStringList>

#include "core/printing/label_document.h"
#include "core/printing/print_a4_single.h"
#include "core/printing/print_surface.h"
#include "core/printing/printer_offsets.h"
#include "core/common/job_failure.h"

namespace
{

using namespace calibration;

// Every mark's position is worked out in twips; this turns millimetres measured from the paper's
// edges into them.
double mm(double millimetres)
{
    return PrinterOffset::twips(millimetres);
}

// Draws in twips from the paper's corner: the printable area's corner is the surface's origin.
struct PaperPen {
    PrintSurface& s;
    // The printable area's offset from the paper's corner, in twips; it is taken off every
    // position, so a mark lands at its distance from the paper's edge and not from the printable
    // area's.
    double ox;
    double oy;

    void line(double x1, double y1, double x2, double y2)
    {
        s.Line(x1 - ox, y1 - oy, x2 - ox, y2 - oy, 0);
    }
    void text(double x, double y, const QString& t)
    {
        s.setCurrentX(x - ox);
        s.setCurrentY(y - oy);
        s.Print(t);
    }
};

void setUpPaper(PrintSurface& s, int stock)
{
    // Stock 0 is A4 and stock 2 the single-label paper; any other number leaves the paper size as
    // the printer has it. The orientation is landscape in every case.
    switch (stock) {
    case 0:
        s.setPaperSize(PrintSurface::PaperA4);
        break;
    case 2:
        s.setPaperSize(singleLabelPaper(s));
        break;
    default:
        break; // thermal labels: the stock the printer holds
    }
    s.setOrientation(PrintSurface::Landscape);
}

void drawRulers(PaperPen& pen, double width, double height)
{
    pen.s.setFontSize(6);
    const double top = mm(RulerInset);
    const double left = mm(RulerInset);
    pen.line(mm(CornerInset), top, width - mm(CornerInset), top);
    pen.line(left, mm(CornerInset), left, height - mm(CornerInset));
    // A tick every millimetre, longer at every fifth and tenth; the tenths numbered.
    for (int at = int(CornerInset); mm(at) <= width - mm(CornerInset); ++at) {
        // The tick's length in millimetres: at 30 it is 4 and the tick is numbered, at 25 it is
        // 2.5, at 27 it is 1.5. Ticks start at CornerInset and stop at the last whole millimetre
        // before the far corner inset.
        const double length = at % 10 == 0 ? 4 : at % 5 == 0 ? 2.5 : 1.5;
        pen.line(mm(at), top, mm(at), top + mm(length));
        if (at % 10 == 0)
            pen.text(mm(at) + mm(0.5), top + mm(2.5), QString::number(at));
    }
    for (int at = int(CornerInset); mm(at) <= height - mm(CornerInset); ++at) {
        const double length = at % 10 == 0 ? 4 : at % 5 == 0 ? 2.5 : 1.5;
        pen.line(left, mm(at), left + mm(length), mm(at));
        if (at % 10 == 0)
            pen.text(left + mm(2.5), mm(at) + mm(0.5), QString::number(at));
    }
}

} // namespace

void printCalibrationPage(PrintSurface& surface, int stock, const QStringList& caption)
{
    try {
        setUpPaper(surface, stock);
        surface.setDrawWidth(1);
        surface.setForeColor(0);
        surface.setFontName(QStringLiteral("MS Sans Serif"));
        surface.setFontBold(false);
        const double width = surface.Width();
        const double height = surface.Height();
        // The physical offsets come in device pixels and are scaled to twips here, so they can be
        // taken off positions worked out in twips.
        PaperPen pen{surface, surface.ScaleX(surface.PhysicalOffsetX()),
                     surface.ScaleY(surface.PhysicalOffsetY())};

        const double in = mm(CornerInset);
        const double arm = mm(CornerArm);
        // Each corner's point, with the directions its two arms run so that both point into the
        // paper: at the top right sx is -1 and the horizontal arm runs left.
        for (const auto& [x, y, sx, sy] :
             {std::tuple{in, in, 1, 1}, std::tuple{width - in, in, -1, 1},
              std::tuple{in, height - in, 1, -1}, std::tuple{width - in, height - in, -1, -1}}) {
            pen.line(x, y, x + sx * arm, y);
            pen.line(x, y, x, y + sy * arm);
        }
        const double cx = width / 2;
        const double cy = height / 2;
        pen.line(cx - mm(CrossArm), cy, cx + mm(CrossArm), cy);
        pen.line(cx, cy - mm(CrossArm), cx, cy + mm(CrossArm));

        drawRulers(pen, width, height);

        // The rulers left the font at 6 points. The caption starts 10 mm inside the rulers'
        // corner, and each line goes one text height below the one before it.
        surface.setFontSize(10);
        double y = mm(RulerInset) + mm(10);
        for (const QString& line : caption) {
            pen.text(mm(RulerInset) + mm(10), y, line);
            y += surface.TextHeight(line);
        }
    } catch (const JobFailure&) {
        // What was drawn still prints.
    }
    // Also reached after a JobFailure, so the page is ended and printed with what was drawn.
    endDocument(surface);
}
