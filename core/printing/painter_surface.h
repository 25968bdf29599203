#pragma once

#include <memory>
#include <optional>

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QRawFont>

#include "core/printing/print_surface.h"
#include "core/printing/text_fits.h"
#include "core/printing/texts_ahead.h"

class QPaintDevice;

// Paper and resolution of a back end that has no printer to ask.
struct SurfaceDevice {
    QPageSize paper = QPageSize(QPageSize::A4); // until PaperSize is set
    QList<QPageSize> papers;                    // what the printer takes; empty: it does not say
    QMarginsF margins;                          // unprintable edges, points, portrait
    int resolution = 600;                       // device pixels per inch
};

// The one drawing routine behind every back end: a QPainter scaled so that one unit is one
// twip, its origin at the printable area. A back end only opens, advances and closes the
// paint device; the page rules (when a document starts, blank pages, positions) live here.
class PainterSurface : public PrintSurface
{
public:
    int PaperSize() const override;
    void setPaperSize(int code) override;
    bool offersPaper(int code) const override;
    int Orientation() const override { return m_orientation; }
    void setOrientation(int code) override;
    int PrintQuality() const override { return m_printQuality.value_or(resolution()); }
    void setPrintQuality(int quality) override;
    int Copies() const override { return m_copies; }
    void setCopies(int copies) override;
    int ScaleMode() const override { return ScaleTwips; }
    void setScaleMode(int mode) override;

    int DrawWidth() const override { return m_drawWidth; }
    void setDrawWidth(int pixels) override;
    int ForeColor() const override { return m_foreColor; }
    void setForeColor(int colour) override { m_foreColor = colour; }
    double CurrentX() const override { return m_x; }
    void setCurrentX(double x) override { m_x = x; }
    double CurrentY() const override { return m_y; }
    void setCurrentY(double y) override { m_y = y; }
    QString FontName() const override { return m_fontName; }
    void setFontName(const QString& name) override { m_fontName = name; }
    double FontSize() const override { return m_fontSize; }
    void setFontSize(double points) override;
    bool FontBold() const override { return m_fontBold; }
    void setFontBold(bool bold) override { m_fontBold = bold; }

    void drawShape(Shape shape, double x1, double y1, double x2, double y2,
                   std::optional<int> colour) override;
    void FillRectangles(const QList<QRectF>& rectangles, int colour) override;
    void Print(const QString& text) override;
    double TextWidth(const QString& text) const override;
    double TextHeight(const QString& text) const override;
    // A text's width depends on its font alone, whatever the device.
    TextFits* textFits() override { return &m_textFits; }
    void DrawDocumentPart(const QTextDocument& document, const QRectF& part, const QPointF& at,
                          int from, int to) override;

    void NewPage() override;
    void EndDoc() override;
    void KillDoc() override;
    bool DocumentOpen() const override { return m_open; }
    QPainter& hDC() override;

    double Width() const override;
    double Height() const override;
    double ScaleWidth() const override;
    double ScaleHeight() const override;
    double ScaleX(double pixels) const override;
    double ScaleY(double pixels) const override;
    int PhysicalOffsetX() const override;
    int PhysicalOffsetY() const override;

    // The font a text is drawn in: sized in twips, so its measures are the same on every
    // device.
    QFont font() const;

protected:
    explicit PainterSurface(const SurfaceDevice& device);
    // Where a back end that draws laid-out glyphs takes texts laid out ahead of the drawing.
    TextsAhead* sharedTextsAhead() { return m_textsAhead.get(); }
    // Back ends end an open document in their own destructor, while their device still exists.
    ~PainterSurface() override;

    // The paper as this back end prints it: size, orientation and printable margins.
    virtual QPageLayout layoutFor(const QPageSize& paper,
                                  QPageLayout::Orientation orientation) const;
    int resolution() const { return m_device.resolution; }
    // The set-up the open document started with.
    const QPageLayout& documentLayout() const { return m_layout; }

    // Opens a document laid out as given and returns the device to paint on; throws
    // JobFailure when it cannot start.
    virtual QPaintDevice* openDocument(const QPageLayout& layout) = 0;
    virtual bool startNextPage() = 0;
    // Called once the painter has ended: print hands the document over, otherwise it is
    // thrown away. May throw JobFailure when printing; must not throw otherwise.
    virtual void closeDocument(bool print) = 0;
    // Told of every drawing, before CurrentX/Y move; the state is still that of the call.
    virtual void drawnShape(Shape shape, double x1, double y1, double x2, double y2, int colour,
                            bool colourGiven);
    virtual void drawnRectangles(const QList<QRectF>& rectangles, int colour);
    virtual void drawnText(const QString& text);
    virtual void drawnDocumentPart(const QTextDocument& document, const QRectF& part,
                                   const QPointF& at, int from, int to);

private:
    const QPen& shapePen(const QColor& colour, double width);

    struct FontKey {
        QString name;
        double size;
        bool bold;
        bool operator==(const FontKey&) const = default;
    };
    struct Shaped {
        QList<QGlyphRun> runs;
        double width;
    };
    // A text font with the measures Print needs, made once per name, size and weight.
    struct TextFont {
        FontKey key;
        QFont font;
        QFontMetricsF metrics;
        double ascent;
        double lineSpacing;
        // Texts as laid out for the open document, baseline at y = 0, with their widths:
        // the recent ones and those before them, so that a long job's addresses come and go
        // while the texts on every label stay.
        LaidOutKept<Shaped> shaped;
        std::optional<QRawFont> first; // see firstEngine; for the open document
    };
    TextFont& textFont() const;
    const Shaped& shaped(TextFont& font, const QString& text) const;
    const QRawFont& firstEngine(TextFont& font) const;
    void drawShaped(TextFont& font, const QString& text, const QPointF& baseline);

    QPageLayout currentLayout() const;
    QPageSize paper() const;
    void ensurePage();
    void prepare();
    void close(bool print);

    SurfaceDevice m_device;
    std::optional<QPageSize> m_paper; // unset: the back end's own
    int m_orientation = Portrait;
    std::optional<int> m_printQuality; // unset: the device's own resolution
    int m_copies = 1;

    int m_drawWidth = 1;
    int m_foreColor = 0;
    double m_x = 0;
    double m_y = 0;
    QString m_fontName = QStringLiteral("MS Sans Serif");
    double m_fontSize = 8.25;
    bool m_fontBold = false;

    mutable QList<TextFont> m_textFonts;
    TextFits m_textFits;
    std::unique_ptr<TextsAhead> m_textsAhead;
    bool m_takesAhead = false; // the open document draws texts laid out ahead

    QPainter m_painter;
    // The painter holds the state prepare() sets, and no caller of hDC has had it since.
    bool m_prepared = false;
    bool m_drawsGlyphs = false; // the engine takes laid-out glyphs as they are: PDF
    // The pens of recent lines and texts: a label changes between a few colours for every
    // shape, and a pen made afresh is an allocation each time.
    QPen m_shapePens[4];
    int m_nextShapePen = 0;
    QPen m_textPen{QColor(Qt::black)};
    std::optional<FontKey> m_painterFont; // the font Print last set on the painter
    QPageLayout m_layout;
    bool m_open = false;
    bool m_pagePending = false; // NewPage seen; the page starts at the next drawing
};
