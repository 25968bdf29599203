#pragma once

#include "core/printing/forwarding_surface.h"

// Another surface with everything drawn on it moved by a fixed distance, for a printer that
// does not print quite where it is told. Layouts see their own coordinates; the surface
// beneath gets them moved. Sizes, fonts and the page set-up pass through unchanged.
class ShiftedSurface : public ForwardingSurface
{
public:
    // dx to the right, dy downwards, in twips.
    ShiftedSurface(PrintSurface& inner, double dx, double dy);
    ~ShiftedSurface() override;

    double CurrentX() const override { return m_inner.CurrentX() - m_dx; }
    void setCurrentX(double x) override { m_inner.setCurrentX(x + m_dx); }
    double CurrentY() const override { return m_inner.CurrentY() - m_dy; }
    void setCurrentY(double y) override { m_inner.setCurrentY(y + m_dy); }

    void drawShape(Shape shape, double x1, double y1, double x2, double y2,
                   std::optional<int> colour) override;
    void FillRectangles(const QList<QRectF>& rectangles, int colour) override;
    void Print(const QString& text) override;
    void DrawDocumentPart(const QTextDocument& document, const QRectF& part, const QPointF& at,
                          int from, int to) override;

    void NewPage() override;
    void EndDoc() override;
    void KillDoc() override;
    QPainter& hDC() override;

private:
    void home();

    double m_dx;
    double m_dy;
};
