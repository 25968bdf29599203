#include "core/warnings/rich_text_printing.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QTextDocument>

#include "core/printing/document_lines.h"
#include "core/printing/print_surface.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/common/twips.h"

namespace
{

// The printer's physical offsets in twips; they cancel out of every rectangle but the one
// drawn into, which is measured from the printable area.
struct Offsets {
    double x = 0;
    double y = 0;
};

Offsets startJob(PrintSurface& printer)
{
    // The first drawing opens the document, so its page set-up is the one in force.
    printer.Print(QStringLiteral(" "));
    printer.setScaleMode(PrintSurface::ScaleTwips);
    return {printer.ScaleX(printer.PhysicalOffsetX()), printer.ScaleY(printer.PhysicalOffsetY())};
}

// The editor's text laid out for paper: a copy measured on a 1440 dots per inch device, so
// that one layout unit is a twip, broken to the width of the rectangle printed into.
class PaperLayout
{
public:
    PaperLayout(const QTextDocument& editor, double width)
        : m_device(1, 1, QImage::Format_RGB32), m_doc(editor.clone())
    {
        const int dotsPerMetre = qRound(twips::PerInch / 0.0254);
        m_device.setDotsPerMeterX(dotsPerMetre);
        m_device.setDotsPerMeterY(dotsPerMetre);
        m_doc->documentLayout()->setPaintDevice(&m_device);
        m_doc->setDocumentMargin(0);
        m_doc->setTextWidth(width);
        m_lines = documentLines(*m_doc);
        // Down the page: the cells of a table row each start again at the row's top.
        std::stable_sort(
            m_lines.begin(), m_lines.end(),
            [](const DocumentLine& a, const DocumentLine& b) { return a.top < b.top; });
    }

    // Draws the lines from `top` down that fit into rc and gives the top of the first line
    // not drawn whole: `top` itself when not even one line fits, nothing when every line is
    // drawn. The page ends between lines; in a table row, where no cell's line is cut, unless
    // that leaves most of the page empty (cells of different line heights may never line up):
    // then a line the page end cuts is drawn whole again at the top of the next page.
    std::optional<double> FormatRange(PrintSurface& printer, const QRectF& rc, double top) const
    {
        const double limit = top + rc.height();
        double clean = top; // the lowest end that cuts no line
        double end = top;   // the lowest end of any line
        for (const DocumentLine& line : m_lines) {
            if (line.top > limit)
                break;
            if (line.top < top - Slack || line.bottom() > limit + Slack)
                continue;
            end = std::max(end, line.bottom());
            if (line.bottom() > clean && !cutsALine(line.bottom()))
                clean = line.bottom();
        }
        if (clean - top >= rc.height() / 2 || clean == end)
            end = clean;
        if (end == top)
            return top;
        int from = std::numeric_limits<int>::max();
        int to = 0;
        std::optional<double> next;
        for (const DocumentLine& line : m_lines) {
            if (line.bottom() > end + Slack) {
                next = next ? std::min(*next, line.top) : line.top;
            } else if (line.top >= top - Slack) {
                from = std::min(from, line.start);
                to = std::max(to, int(line.start + line.text.size()));
            }
        }
        printer.DrawDocumentPart(*m_doc, QRectF(0, top, rc.width(), end - top), rc.topLeft(), from,
                                 to);
        return next;
    }

private:
    // Lines may end a hair apart where they meet.
    static constexpr double Slack = 0.01;

    bool cutsALine(double y) const
    {
        for (const DocumentLine& line : m_lines) {
            if (line.top >= y - Slack)
                break;
            if (line.bottom() > y + Slack)
                return true;
        }
        return false;
    }

    QImage m_device; // outlives the layout that measures on it
    std::unique_ptr<QTextDocument> m_doc;
    QList<DocumentLine> m_lines;
};

} // namespace

RichTextArea SetRichTextTarget(QTextDocument& editor, PrintSurface& printer, int left, int right,
                               int top, int bottom)
{
    const Offsets offset = startJob(printer);
    const double width = (printer.Width() - right - offset.x) - (left - offset.x);
    const double height = (printer.Height() - bottom - offset.y) - (top - offset.y);
    const RichTextArea area{qRound(width), qRound(height)};
    setTargetLineWidth(editor, area.W);
    printer.KillDoc();
    return area;
}

double targetLineWidth(const QTextDocument& editor, int W)
{
    return double(W) / twips::PerPixel + 2 * editor.documentMargin();
}

void setTargetLineWidth(QTextDocument& editor, int W)
{
    editor.setTextWidth(targetLineWidth(editor, W));
}

void PrintRichText(const QTextDocument& editor, PrintSurface& printer, MessageService& messages,
                   int left, int top, int right, int bottom)
{
    const Offsets offset = startJob(printer);
    const QRectF rc(
        QPointF(left - offset.x, top - offset.y),
        QPointF(printer.Width() - right - offset.x, printer.Height() - bottom - offset.y));
    const PaperLayout paper(editor, rc.width());
    double pageTop = 0; // in the document
    for (;;) {
        const std::optional<double> next = paper.FormatRange(printer, rc, pageTop);
        if (!next)
            break;
        if (*next <= pageTop) {
            // Not one line fits the page: what was printed goes out, the rest cannot.
            printer.EndDoc();
            messages.show(QStringLiteral("The rest of the text cannot be printed: it is too "
                                         "tall to fit on the page."),
                          applicationTitle(), MessageService::Icon::Exclamation);
            return;
        }
        pageTop = *next;
        printer.NewPage();
        printer.Print(QStringLiteral(" "));
    }
    printer.EndDoc();
}
