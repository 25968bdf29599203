#include "warnings/rich_text_printing.h"

#include <memory>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "printing/print_surface.h"
#include "ui/maker.h"
#include "ui/message_service.h"
#include "ui/twips.h"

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
        const QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
        for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* lines = block.layout();
            const double top = layout->blockBoundingRect(block).top();
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                m_lines.append(
                    Line{block.position() + line.textStart(), top + line.y(), line.height()});
            }
        }
    }

    // Characters in the text, paragraph breaks counted as the layout counts them.
    int length() const { return m_doc->characterCount() - 1; }

    // Draws the lines from cpMin on that fit into rc and gives the first character not drawn:
    // cpMin itself when not even one line fits.
    int FormatRange(PrintSurface& printer, const QRectF& rc, int cpMin) const
    {
        qsizetype first = 0;
        while (first < m_lines.size() && m_lines.at(first).start < cpMin)
            ++first;
        if (first == m_lines.size())
            return length();
        const double top = m_lines.at(first).y;
        qsizetype end = first;
        while (end < m_lines.size() &&
               m_lines.at(end).y + m_lines.at(end).height - top <= rc.height())
            ++end;
        if (end == first)
            return cpMin;
        const Line& last = m_lines.at(end - 1);
        const int next = end < m_lines.size() ? m_lines.at(end).start : length();
        printer.DrawDocumentPart(*m_doc, QRectF(0, top, rc.width(), last.y + last.height - top),
                                 rc.topLeft(), cpMin, next);
        return next;
    }

private:
    struct Line {
        int start;
        double y;
        double height;
    };

    QImage m_device; // outlives the layout that measures on it
    std::unique_ptr<QTextDocument> m_doc;
    QList<Line> m_lines;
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
    const int length = paper.length();
    int cpMin = 0;
    for (;;) {
        const int next = paper.FormatRange(printer, rc, cpMin);
        if (next >= length)
            break;
        if (next <= cpMin) {
            // Not one line fits the page: what was printed goes out, the rest cannot.
            printer.EndDoc();
            messages.show(QStringLiteral("The rest of the text cannot be printed: it is too "
                                         "tall to fit on the page."),
                          applicationTitle(), MessageService::Icon::Exclamation);
            return;
        }
        cpMin = next;
        printer.NewPage();
        printer.Print(QStringLiteral(" "));
    }
    printer.EndDoc();
}
