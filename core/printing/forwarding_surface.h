/*
 * Passes every virtual call of PrintSurface unchanged to an inner surface held by reference, with
 * the same arguments and result, so a ForwardingSurface on its own behaves exactly as the inner
 * one. A derived wrapper overrides only the calls it changes and uses m_inner to reach the inner
 * surface for the rest of its work. The wrapper holds no state: paper, pen, font and the current
 * position all live in the inner surface, so a setting made through the wrapper is seen by anyone
 * using the inner surface directly, and the other way round.
 */
#pragma once

#include "core/printing/print_surface.h"

// A surface that hands every call on to another one; a wrapper that changes a few calls
// (moving what is drawn, counting pages) derives from it and overrides only those.
class ForwardingSurface : public PrintSurface
{
public:
    // The inner surface is referred to, not owned, so it must live as long as the wrapper does.
    explicit ForwardingSurface(PrintSurface& inner) : m_inner(inner) {}

    int PaperSize() const override { return m_inner.PaperSize(); }
    void setPaperSize(int code) override { m_inner.setPaperSize(code); }
    bool offersPaper(int code) const override { return m_inner.offersPaper(code); }
    int Orientation() const override { return m_inner.Orientation(); }
    void setOrientation(int code) override { m_inner.setOrientation(code); }
    int PrintQuality() const override { return m_inner.PrintQuality(); }
    void setPrintQuality(int quality) override { m_inner.setPrintQuality(quality); }
    int Copies() const override { return m_inner.Copies(); }
    void setCopies(int copies) override { m_inner.setCopies(copies); }
    int ScaleMode() const override { return m_inner.ScaleMode(); }
    void setScaleMode(int mode) override { m_inner.setScaleMode(mode); }

    int DrawWidth() const override { return m_inner.DrawWidth(); }
    void setDrawWidth(int pixels) override { m_inner.setDrawWidth(pixels); }
    int ForeColor() const override { return m_inner.ForeColor(); }
    void setForeColor(int colour) override { m_inner.setForeColor(colour); }
    // The current position is the inner surface's; a wrapper that moves what is drawn has to
    // decide whether these report the moved position or the inner one.
    double CurrentX() const override { return m_inner.CurrentX(); }
    void setCurrentX(double x) override { m_inner.setCurrentX(x); }
    double CurrentY() const override { return m_inner.CurrentY(); }
    void setCurrentY(double y) override { m_inner.setCurrentY(y); }
    QString FontName() const override { return m_inner.FontName(); }
    void setFontName(const QString& name) override { m_inner.setFontName(name); }
    double FontSize() const override { return m_inner.FontSize(); }
    void setFontSize(double points) override { m_inner.setFontSize(points); }
    bool FontBold() const override { return m_inner.FontBold(); }
    void setFontBold(bool bold) override { m_inner.setFontBold(bold); }

    void drawShape(Shape shape, double x1, double y1, double x2, double y2,
                   std::optional<int> colour) override
    {
        m_inner.drawShape(shape, x1, y1, x2, y2, colour);
    }
    void FillRectangles(const QList<QRectF>& rectangles, int colour) override
    {
        m_inner.FillRectangles(rectangles, colour);
    }
    void Print(const QString& text) override { m_inner.Print(text); }
    double TextWidth(const QString& text) const override { return m_inner.TextWidth(text); }
    double TextHeight(const QString& text) const override { return m_inner.TextHeight(text); }
    // The helpers are handed on as the inner surface returns them; calls made through them do not
    // pass through this wrapper, so an override here does not reach them.
    TextFits* textFits() override { return m_inner.textFits(); }
    TextsAhead* textsAhead() override { return m_inner.textsAhead(); }
    void DrawDocumentPart(const QTextDocument& document, const QRectF& part, const QPointF& at,
                          int from, int to) override
    {
        m_inner.DrawDocumentPart(document, part, at, from, to);
    }

    // A wrapper that counts pages overrides these; the calls still have to reach the inner surface
    // for the page to be started or the document ended.
    void NewPage() override { m_inner.NewPage(); }
    void EndDoc() override { m_inner.EndDoc(); }
    void KillDoc() override { m_inner.KillDoc(); }
    bool DocumentOpen() const override { return m_inner.DocumentOpen(); }
    // The inner painter itself: drawing on it directly goes round every override of a derived
    // wrapper.
    QPainter& hDC() override { return m_inner.hDC(); }

    // Sizes and scale conversions are the inner surface's, whatever a derived wrapper does to the
    // positions it draws at.
    double Width() const override { return m_inner.Width(); }
    double Height() const override { return m_inner.Height(); }
    double ScaleWidth() const override { return m_inner.ScaleWidth(); }
    double ScaleHeight() const override { return m_inner.ScaleHeight(); }
    double ScaleX(double pixels) const override { return m_inner.ScaleX(pixels); }
    double ScaleY(double pixels) const override { return m_inner.ScaleY(pixels); }
    int PhysicalOffsetX() const override { return m_inner.PhysicalOffsetX(); }
    int PhysicalOffsetY() const override { return m_inner.PhysicalOffsetY(); }

protected:
    // Protected so that a derived wrapper can call the inner surface directly, past its own
    // overrides.
    PrintSurface& m_inner;
};
