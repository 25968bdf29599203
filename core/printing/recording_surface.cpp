/*
 * Records each drawing call a PainterSurface makes, document by document and page by page, so
 * tests can compare them as text. openDocument starts a document with the surface's page set-up
 * and one empty page, and returns a fresh QPicture to draw on. startNextPage adds a page, and
 * closeDocument drops the picture and marks the document printed or abandoned. Each drawn hook
 * builds a RecordedCall from the current font, width and ForeColor, fills in its own coordinates,
 * colour or text, and appends it to the last page of the last document, so a document must be open
 * first.
 */
#include "core/printing/recording_surface.h"

#include <QStringList>
#include <QTextDocument>

#include "core/printing/document_lines.h"

namespace
{

QString number(double value)
{
    // Ten significant digits with no trailing zeros: 1250 gives "1250" and 0.5 gives "0.5".
    return QString::number(value, 'g', 10);
}

} // namespace

QString RecordedCall::toString() const
{
    QStringList parts{op};
    for (double c : coords)
        parts << number(c);
    if (op == QLatin1String("DocumentPart")) {
        // Its fonts and colours are the document's own.
        parts << QLatin1Char('"') + text + QLatin1Char('"');
        return parts.join(QLatin1Char(' '));
    }
    if (op == QLatin1String("Print")) {
        parts << QLatin1Char('"') + text + QLatin1Char('"') << fontName << number(fontSize);
        if (fontBold)
            parts << QStringLiteral("bold");
    }
    // Every op but DocumentPart ends with its colour; only non-Print ops add the width.
    parts << QStringLiteral("colour") << QString::number(colour);
    if (op != QLatin1String("Print"))
        parts << QStringLiteral("width") << QString::number(drawWidth);
    return parts.join(QLatin1Char(' '));
}

RecordingSurface::RecordingSurface(const SurfaceDevice& device) : PainterSurface(device) {}

RecordingSurface::~RecordingSurface()
{
    KillDoc();
}

QList<RecordedDocument> RecordingSurface::printed() const
{
    QList<RecordedDocument> out;
    for (const RecordedDocument& d : m_documents) {
        if (d.end == RecordedDocument::End::Printed)
            out.append(d);
    }
    return out;
}

QPaintDevice* RecordingSurface::openDocument(const QPageLayout&)
{
    RecordedDocument d;
    d.paperSize = PaperSize();
    d.orientation = Orientation();
    d.printQuality = PrintQuality();
    d.copies = Copies();
    d.pages.append(RecordedPage{});
    m_documents.append(d);
    m_picture = std::make_unique<QPicture>();
    return m_picture.get();
}

bool RecordingSurface::startNextPage()
{
    // Later calls land on this new last page.
    m_documents.last().pages.append(RecordedPage{});
    return true;
}

void RecordingSurface::closeDocument(bool print)
{
    m_picture.reset();
    m_documents.last().end =
        print ? RecordedDocument::End::Printed : RecordedDocument::End::Abandoned;
}

RecordedCall RecordingSurface::call(const QString& op) const
{
    RecordedCall c;
    c.op = op;
    c.fontName = FontName();
    c.fontSize = FontSize();
    c.fontBold = FontBold();
    c.drawWidth = DrawWidth();
    c.colour = ForeColor();
    return c;
}

void RecordingSurface::drawnShape(Shape shape, double x1, double y1, double x2, double y2,
                                  int colour, bool colourGiven)
{
    // Indexed by the Shape's value, so this order must follow the enum's.
    static const QString names[] = {QStringLiteral("Line"), QStringLiteral("Box"),
                                    QStringLiteral("FilledBox")};
    RecordedCall c = call(names[static_cast<int>(shape)]);
    c.coords = {x1, y1, x2, y2};
    // The colour passed in replaces the ForeColor taken by call(); colourGiven tells the two cases
    // apart.
    c.colour = colour;
    c.colourGiven = colourGiven;
    m_documents.last().pages.last().append(c);
}

void RecordingSurface::drawnRectangles(const QList<QRectF>& rectangles, int colour)
{
    RecordedCall c = call(QStringLiteral("Rectangles"));
    for (const QRectF& r : rectangles)
        c.coords << r.left() << r.top() << r.right() << r.bottom();
    c.colour = colour;
    c.colourGiven = true;
    m_documents.last().pages.last().append(c);
}

void RecordingSurface::drawnText(const QString& text)
{
    RecordedCall c = call(QStringLiteral("Print"));
    c.coords = {CurrentX(), CurrentY()};
    c.text = text;
    m_documents.last().pages.last().append(c);
}

void RecordingSurface::drawnDocumentPart(const QTextDocument& document, const QRectF& part,
                                         const QPointF& at, int, int)
{
    RecordedCall c = call(QStringLiteral("DocumentPart"));
    // For example, at (100, 200) with a 500 by 300 part gives 100 200 600 500.
    c.coords = {at.x(), at.y(), at.x() + part.width(), at.y() + part.height()};
    // The text as it shows: the lines wholly inside the part, whatever characters it was
    // said to hold.
    constexpr double Slack = 0.01;
    for (const DocumentLine& line : documentLines(document)) {
        // The 0.01 tolerance keeps a line whose top is 999.995 inside a part that starts at 1000.
        if (line.top < part.top() - Slack || line.bottom() > part.bottom() + Slack)
            continue;
        c.text += line.text;
        // Paragraphs are joined by newlines, with none after the last one.
        if (line.endsParagraph && !line.lastParagraph)
            c.text += QLatin1Char('\n');
    }
    m_documents.last().pages.last().append(c);
}
