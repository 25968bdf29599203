#pragma once

#include <optional>

#include <QList>
#include <QString>

class QPainter;
class QRectF;
class QPointF;
class QTextDocument;
class TextFits;
class TextsAhead;

// The page every printed layout draws on. Positions are twips (1440 to the inch) from the
// top-left corner of the printable area, x to the right, y downwards; colours are colour
// numbers (red + 256 * green + 65536 * blue). The first drawing starts a document; EndDoc
// hands it to the queue, KillDoc throws it away. Any failure throws JobFailure.
class PrintSurface
{
public:
    static constexpr int PaperLetter = 1;
    static constexpr int PaperLegal = 5;
    static constexpr int PaperA3 = 8;
    static constexpr int PaperA4 = 9;
    static constexpr int PaperA5 = 11;
    static constexpr int PaperUser = 256; // a paper with no code of its own, such as label stock
    static constexpr int Portrait = 1;
    static constexpr int Landscape = 2;
    static constexpr int QualityDraft = -1;
    static constexpr int QualityLow = -2;
    static constexpr int QualityMedium = -3;
    static constexpr int QualityHigh = -4;
    static constexpr int ScaleTwips = 1;

    enum class Shape { Line, Box, FilledBox };

    virtual ~PrintSurface() = default;

    // Page set-up. A document keeps the set-up it started with; a change made while a
    // document is open applies to the next one.
    virtual int PaperSize() const = 0;
    virtual void setPaperSize(int code) = 0;
    // Whether the printer takes this paper (a PaperSize code); true when it does not say.
    virtual bool offersPaper(int code) const = 0;
    virtual int Orientation() const = 0;
    virtual void setOrientation(int code) = 0;
    virtual int PrintQuality() const = 0;
    virtual void setPrintQuality(int quality) = 0;
    virtual int Copies() const = 0;
    virtual void setCopies(int copies) = 0;
    virtual int ScaleMode() const = 0;
    virtual void setScaleMode(int mode) = 0;

    // Drawing state; it lasts from one document to the next.
    virtual int DrawWidth() const = 0; // device pixels
    virtual void setDrawWidth(int pixels) = 0;
    virtual int ForeColor() const = 0;
    virtual void setForeColor(int colour) = 0;
    virtual double CurrentX() const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual double CurrentY() const = 0;
    virtual void setCurrentY(double y) = 0;
    virtual QString FontName() const = 0;
    virtual void setFontName(const QString& name) = 0;
    virtual double FontSize() const = 0; // points
    virtual void setFontSize(double points) = 0;
    virtual bool FontBold() const = 0;
    virtual void setFontBold(bool bold) = 0;

    // The three forms of a line: plain, outline box (inside untouched), filled box (border
    // included). Without a colour they use ForeColor. The end point becomes CurrentX/Y.
    void Line(double x1, double y1, double x2, double y2)
    {
        drawShape(Shape::Line, x1, y1, x2, y2, std::nullopt);
    }
    void Line(double x1, double y1, double x2, double y2, int colour)
    {
        drawShape(Shape::Line, x1, y1, x2, y2, colour);
    }
    void Box(double x1, double y1, double x2, double y2)
    {
        drawShape(Shape::Box, x1, y1, x2, y2, std::nullopt);
    }
    void Box(double x1, double y1, double x2, double y2, int colour)
    {
        drawShape(Shape::Box, x1, y1, x2, y2, colour);
    }
    void FilledBox(double x1, double y1, double x2, double y2)
    {
        drawShape(Shape::FilledBox, x1, y1, x2, y2, std::nullopt);
    }
    void FilledBox(double x1, double y1, double x2, double y2, int colour)
    {
        drawShape(Shape::FilledBox, x1, y1, x2, y2, colour);
    }
    virtual void drawShape(Shape shape, double x1, double y1, double x2, double y2,
                           std::optional<int> colour) = 0;

    // Rectangles filled in a colour, with no outline, each exactly its size: for bars whose
    // widths carry meaning, where a pen would widen them. CurrentX/Y do not move.
    virtual void FillRectangles(const QList<QRectF>& rectangles, int colour) = 0;

    // One line of text in ForeColor with its top-left corner at (CurrentX, CurrentY), on a
    // transparent background, never wrapped or clipped; then CurrentX is 0 and CurrentY one
    // line lower.
    virtual void Print(const QString& text) = 0;
    virtual double TextWidth(const QString& text) const = 0;
    virtual double TextHeight(const QString& text) const = 0; // lines * line height
    // Where texts fitted to their boxes are kept, so that one that comes again is not
    // measured again; null where the widths may change from one call to the next.
    virtual TextFits* textFits() { return nullptr; }
    // Where a label job hands the texts it lays out ahead of the drawing, on another thread;
    // null where the drawing would not use them.
    virtual TextsAhead* textsAhead() { return nullptr; }

    // Draws the part of a rich-text document that lies in `part` (document units), clipped
    // to it, with its top-left corner at `at`. The document must be laid out for a 1440 dots
    // per inch device, so that one document unit is a twip. `from` and `to` are the
    // characters the part holds, for the record; CurrentX/Y do not move.
    virtual void DrawDocumentPart(const QTextDocument& document, const QRectF& part,
                                  const QPointF& at, int from, int to) = 0;

    // A NewPage directly before EndDoc adds no blank page. Both put CurrentX/Y back to 0.
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void KillDoc() = 0;
    virtual bool DocumentOpen() const = 0;

    // The painter of the current page, in twips from the printable area's corner; asking for
    // it starts a document. One unit being a twip, a font sized in points comes out at the
    // scale of the paint device's own resolution: size fonts in twips (points * 20), or lay
    // text out for a 1440 dots-per-inch device, as Print does.
    virtual QPainter& hDC() = 0;

    // Whole paper and printable area, in twips, for the set-up in force.
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;
    // Device pixels to twips.
    virtual double ScaleX(double pixels) const = 0;
    virtual double ScaleY(double pixels) const = 0;
    // Distance from the paper's left and top edges to the printable area, in device pixels.
    virtual int PhysicalOffsetX() const = 0;
    virtual int PhysicalOffsetY() const = 0;
};
