#include "core/printing/painter_surface.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QTextDocument>
#include <QTextLayout>

#include "core/common/colour_number.h"
#include "core/common/job_failure.h"
#include "core/printing/texts_ahead.h"

namespace
{

constexpr double TwipsPerInch = 1440;
constexpr double TwipsPerPoint = 20;

struct PaperCode {
    int code;
    QPageSize::PageSizeId id;
};

constexpr PaperCode PaperCodes[] = {
    {PrintSurface::PaperLetter, QPageSize::Letter}, {PrintSurface::PaperLegal, QPageSize::Legal},
    {PrintSurface::PaperA3, QPageSize::A3},         {PrintSurface::PaperA4, QPageSize::A4},
    {PrintSurface::PaperA5, QPageSize::A5},
};

std::optional<QPageSize::PageSizeId> pageSizeOf(int code)
{
    for (const PaperCode& p : PaperCodes) {
        if (p.code == code)
            return p.id;
    }
    return std::nullopt;
}

[[noreturn]] void invalid(const char* property, double value)
{
    throw JobFailure(
        QStringLiteral("Invalid property value: %1 = %2").arg(QLatin1String(property)).arg(value));
}

// The paper's own size, from the units it is defined in: the rounded sizes that QPageSize
// gives in other units are off by several twips.
QSizeF paperTwips(const QPageLayout& layout)
{
    const QPageSize page = layout.pageSize();
    const QSizeF defined = page.definitionSize();
    QSizeF size;
    switch (page.definitionUnits()) {
    case QPageSize::Millimeter:
        size = defined * (TwipsPerInch / 25.4);
        break;
    case QPageSize::Inch:
        size = defined * TwipsPerInch;
        break;
    case QPageSize::Point:
        size = defined * TwipsPerPoint;
        break;
    default:
        size = page.size(QPageSize::Point) * TwipsPerPoint;
        break;
    }
    return layout.orientation() == QPageLayout::Landscape ? size.transposed() : size;
}

} // namespace

PainterSurface::PainterSurface(const SurfaceDevice& device)
    : m_device(device), m_textsAhead(std::make_unique<TextsAhead>(device.resolution))
{
}

PainterSurface::~PainterSurface() = default;

QPageSize PainterSurface::paper() const
{
    return m_paper.value_or(m_device.paper);
}

int PainterSurface::PaperSize() const
{
    const QPageSize::PageSizeId id = paper().id();
    for (const PaperCode& p : PaperCodes) {
        if (p.id == id)
            return p.code;
    }
    return PaperUser;
}

void PainterSurface::setPaperSize(int code)
{
    const std::optional<QPageSize::PageSizeId> id = pageSizeOf(code);
    if (!id)
        invalid("PaperSize", code);
    m_paper = QPageSize(*id);
}

bool PainterSurface::offersPaper(int code) const
{
    const std::optional<QPageSize::PageSizeId> id = pageSizeOf(code);
    if (!id)
        return false;
    if (m_device.papers.isEmpty())
        return true;
    // By size: a queue may name the same sheet otherwise, or list it twice with other margins.
    const QPageSize wanted(*id);
    return std::any_of(m_device.papers.begin(), m_device.papers.end(),
                       [&](const QPageSize& p) { return p.isEquivalentTo(wanted); });
}

void PainterSurface::setOrientation(int code)
{
    if (code != Portrait && code != Landscape)
        invalid("Orientation", code);
    m_orientation = code;
}

void PainterSurface::setPrintQuality(int quality)
{
    if (quality == 0 || quality < QualityHigh)
        invalid("PrintQuality", quality);
    m_printQuality = quality;
}

void PainterSurface::setCopies(int copies)
{
    if (copies < 1)
        invalid("Copies", copies);
    m_copies = copies;
}

void PainterSurface::setScaleMode(int mode)
{
    if (mode != ScaleTwips)
        invalid("ScaleMode", mode);
}

void PainterSurface::setDrawWidth(int pixels)
{
    if (pixels < 1 || pixels > 32767)
        invalid("DrawWidth", pixels);
    m_drawWidth = pixels;
}

void PainterSurface::setFontSize(double points)
{
    if (!(points > 0 && points <= 2160))
        invalid("FontSize", points);
    m_fontSize = points;
}

QFont PainterSurface::font() const
{
    return textFont().font;
}

// Labels switch between a few sizes for every line; making the font and its metrics afresh
// each time costs more than drawing the text.
PainterSurface::TextFont& PainterSurface::textFont() const
{
    for (TextFont& t : m_textFonts) {
        if (t.key == FontKey{m_fontName, m_fontSize, m_fontBold})
            return t;
    }
    const QFont f = labelFont(m_fontName, m_fontSize, m_fontBold);
    const QFontMetricsF metrics(f);
    // A few fonts are in use at a time; a caller going through many sizes starts afresh.
    if (m_textFonts.size() == 16)
        m_textFonts.clear();
    m_textFonts.append(TextFont{{m_fontName, m_fontSize, m_fontBold},
                                f,
                                metrics,
                                metrics.ascent(),
                                metrics.lineSpacing(),
                                {},
                                {}});
    return m_textFonts.last();
}

QPageLayout PainterSurface::layoutFor(const QPageSize& paper,
                                      QPageLayout::Orientation orientation) const
{
    QMarginsF m = m_device.margins;
    // Turned a quarter to the left, as a printer turns a landscape page.
    if (orientation == QPageLayout::Landscape)
        m = QMarginsF(m.top(), m.right(), m.bottom(), m.left());
    return QPageLayout(paper, orientation, m, QPageLayout::Point);
}

QPageLayout PainterSurface::currentLayout() const
{
    if (m_open)
        return m_layout;
    return layoutFor(paper(),
                     m_orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void PainterSurface::ensurePage()
{
    if (!m_open) {
        m_layout = currentLayout();
        QPaintDevice* device = openDocument(m_layout);
        if (!m_painter.begin(device)) {
            closeDocument(false);
            throw JobFailure(QStringLiteral("The document cannot start"));
        }
        m_open = true;
        m_pagePending = false;
        m_prepared = false;
        m_painterFont.reset();
        m_drawsGlyphs = m_painter.paintEngine()->type() == QPaintEngine::Pdf;
        // Layouts belong to the device they were made for; what was fitted goes with the
        // job it was fitted for.
        for (TextFont& t : m_textFonts) {
            t.shaped.clear();
            t.first.reset();
        }
        // Texts laid out ahead are laid out for a device of the surface's resolution.
        m_takesAhead = m_drawsGlyphs && device->logicalDpiX() == m_textsAhead->resolution() &&
                       device->logicalDpiY() == m_textsAhead->resolution();
        m_textFits.clear();
    } else if (m_pagePending) {
        m_pagePending = false;
        if (!startNextPage())
            throw JobFailure(QStringLiteral("The printer cannot start a new page"));
    }
}

void PainterSurface::prepare()
{
    // Setting the same state again is not free: the PDF writer repeats it in the page for
    // every drawing.
    if (m_prepared)
        return;
    m_prepared = true;
    const double scale = m_device.resolution / TwipsPerInch;
    m_painter.setTransform(QTransform::fromScale(scale, scale));
    m_painter.setClipping(false);
    m_painter.setOpacity(1);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.setBackgroundMode(Qt::TransparentMode);
}

void PainterSurface::drawShape(Shape shape, double x1, double y1, double x2, double y2,
                               std::optional<int> colour)
{
    ensurePage();
    prepare();
    const int c = colour.value_or(m_foreColor);
    m_painter.setPen(
        shapePen(colourFromNumber(c), m_drawWidth * TwipsPerInch / m_device.resolution));
    const QRectF box = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    switch (shape) {
    case Shape::Line:
        m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
        break;
    case Shape::Box:
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(box);
        break;
    case Shape::FilledBox:
        m_painter.setBrush(colourFromNumber(c));
        m_painter.drawRect(box);
        break;
    }
    drawnShape(shape, x1, y1, x2, y2, c, colour.has_value());
    m_x = x2;
    m_y = y2;
}

const QPen& PainterSurface::shapePen(const QColor& colour, double width)
{
    for (const QPen& pen : m_shapePens) {
        if (pen.color() == colour && pen.widthF() == width && pen.capStyle() == Qt::RoundCap &&
            pen.joinStyle() == Qt::MiterJoin)
            return pen;
    }
    QPen& pen = m_shapePens[m_nextShapePen];
    m_nextShapePen = (m_nextShapePen + 1) % int(std::size(m_shapePens));
    pen = QPen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    // Square corners, so that a filled box covers an outline box of the same corners.
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void PainterSurface::FillRectangles(const QList<QRectF>& rectangles, int colour)
{
    ensurePage();
    prepare();
    // One brush for all: the painter takes a solid brush's colour, not the brush itself.
    const QBrush fill(colourFromNumber(colour));
    for (const QRectF& r : rectangles)
        m_painter.fillRect(r, fill);
    drawnRectangles(rectangles, colour);
}

void PainterSurface::Print(const QString& text)
{
    ensurePage();
    prepare();
    TextFont& f = textFont();
    const QColor colour = colourFromNumber(m_foreColor);
    if (m_textPen.color() != colour)
        m_textPen = QPen(colour);
    m_painter.setPen(m_textPen);
    const QPointF baseline(m_x, m_y + f.ascent);
    if (m_drawsGlyphs && plainLine(text)) {
        // Laid-out glyphs carry their font: the painter's is not used.
        drawShaped(f, text, baseline);
    } else {
        const FontKey key{m_fontName, m_fontSize, m_fontBold};
        if (m_painterFont != key) {
            m_painter.setFont(f.font);
            m_painterFont = key;
        }
        m_painter.drawText(baseline, text);
    }
    drawnText(text);
    m_x = 0;
    m_y += f.lineSpacing;
}

// Label jobs print the same captions and, for each package of a consignment, the same
// address again: laying a text out once, rather than for every label, saves most of the
// work of drawing it. The PDF writer draws the glyphs exactly as drawText would.
const PainterSurface::Shaped& PainterSurface::shaped(TextFont& font, const QString& text) const
{
    if (const Shaped* kept = font.shaped.find(text))
        return *kept;
    std::optional<LaidOutText> ahead;
    if (m_takesAhead)
        ahead = m_textsAhead->take({font.key.name, font.key.size, font.key.bold, text});
    if (ahead && firstEngine(font).isValid()) {
        // Put back into a run of this thread's own font engine.
        QGlyphRun run;
        run.setRawFont(*font.first);
        run.setGlyphIndexes(ahead->glyphs);
        run.setPositions(ahead->positions);
        run.setFlags(QGlyphRun::GlyphRunFlags(ahead->flags));
        run.setBoundingRect(ahead->bounds);
        return font.shaped.keep(text, {{run}, ahead->width});
    }
    double width = 0;
    QList<QGlyphRun> runs = layOutLine(text, font.font, m_painter.device(), &width);
    return font.shaped.keep(text, {runs, width});
}

// The engine a text of one run in the font is laid out in, as the look-ahead finds it.
const QRawFont& PainterSurface::firstEngine(TextFont& font) const
{
    if (!font.first) {
        double width = 0;
        const QList<QGlyphRun> probe =
            layOutLine(QStringLiteral("0"), font.font, m_painter.device(), &width);
        font.first = probe.isEmpty() ? QRawFont() : probe.first().rawFont();
    }
    return *font.first;
}

void PainterSurface::drawShaped(TextFont& font, const QString& text, const QPointF& baseline)
{
    for (const QGlyphRun& run : shaped(font, text).runs)
        m_painter.drawGlyphRun(baseline, run);
}

void PainterSurface::DrawDocumentPart(const QTextDocument& document, const QRectF& part,
                                      const QPointF& at, int from, int to)
{
    ensurePage();
    prepare();
    m_painter.save();
    m_painter.translate(at - part.topLeft());
    m_painter.setClipRect(part);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = part;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&m_painter, context);
    m_painter.restore();
    drawnDocumentPart(document, part, at, from, to);
}

double PainterSurface::TextWidth(const QString& text) const
{
    TextFont& font = textFont();
    // A text is mostly measured to be drawn: laid out once, it gives its width as the font's
    // metrics would, and its glyphs.
    if (m_open && m_drawsGlyphs && plainLine(text))
        return shaped(font, text).width;
    return font.metrics.horizontalAdvance(text);
}

double PainterSurface::TextHeight(const QString& text) const
{
    return (text.count(QLatin1Char('\n')) + 1) * textFont().lineSpacing;
}

void PainterSurface::NewPage()
{
    // A second NewPage in a row makes the pending page real: a deliberate blank page.
    ensurePage();
    m_textsAhead->pageDrawn();
    m_pagePending = true;
    m_x = 0;
    m_y = 0;
}

void PainterSurface::close(bool print)
{
    m_open = false;
    m_pagePending = false;
    m_x = 0;
    m_y = 0;
    m_painter.end();
    closeDocument(print);
}

void PainterSurface::EndDoc()
{
    if (m_open)
        close(true);
    m_x = 0;
    m_y = 0;
}

void PainterSurface::KillDoc()
{
    if (m_open)
        close(false);
    m_x = 0;
    m_y = 0;
}

QPainter& PainterSurface::hDC()
{
    ensurePage();
    prepare();
    // The caller may leave anything set on the painter.
    m_prepared = false;
    m_painterFont.reset();
    return m_painter;
}

double PainterSurface::Width() const
{
    return paperTwips(currentLayout()).width();
}

double PainterSurface::Height() const
{
    return paperTwips(currentLayout()).height();
}

double PainterSurface::ScaleWidth() const
{
    const QPageLayout layout = currentLayout();
    const QMarginsF m = layout.margins(QPageLayout::Point);
    return paperTwips(layout).width() - (m.left() + m.right()) * TwipsPerPoint;
}

double PainterSurface::ScaleHeight() const
{
    const QPageLayout layout = currentLayout();
    const QMarginsF m = layout.margins(QPageLayout::Point);
    return paperTwips(layout).height() - (m.top() + m.bottom()) * TwipsPerPoint;
}

double PainterSurface::ScaleX(double pixels) const
{
    return pixels * TwipsPerInch / m_device.resolution;
}

double PainterSurface::ScaleY(double pixels) const
{
    return pixels * TwipsPerInch / m_device.resolution;
}

int PainterSurface::PhysicalOffsetX() const
{
    return qRound(currentLayout().margins(QPageLayout::Point).left() * m_device.resolution / 72);
}

int PainterSurface::PhysicalOffsetY() const
{
    return qRound(currentLayout().margins(QPageLayout::Point).top() * m_device.resolution / 72);
}

void PainterSurface::drawnShape(Shape, double, double, double, double, int, bool) {}

void PainterSurface::drawnRectangles(const QList<QRectF>&, int) {}

void PainterSurface::drawnText(const QString&) {}

void PainterSurface::drawnDocumentPart(const QTextDocument&, const QRectF&, const QPointF&, int,
                                       int)
{
}
