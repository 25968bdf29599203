#include "core/printing/shifted_surface.h"

#include <QPainter>
#include <QPointF>

ShiftedSurface::ShiftedSurface(PrintSurface& inner, double dx, double dy)
    : ForwardingSurface(inner), m_dx(dx), m_dy(dy)
{
    m_inner.setCurrentX(m_inner.CurrentX() + m_dx);
    m_inner.setCurrentY(m_inner.CurrentY() + m_dy);
}

// The surface beneath is left with its position in its own terms again.
ShiftedSurface::~ShiftedSurface()
{
    m_inner.setCurrentX(m_inner.CurrentX() - m_dx);
    m_inner.setCurrentY(m_inner.CurrentY() - m_dy);
}

void ShiftedSurface::drawShape(Shape shape, double x1, double y1, double x2, double y2,
                               std::optional<int> colour)
{
    m_inner.drawShape(shape, x1 + m_dx, y1 + m_dy, x2 + m_dx, y2 + m_dy, colour);
}

void ShiftedSurface::FillRectangles(const QList<QRectF>& rectangles, int colour)
{
    QList<QRectF> moved;
    moved.reserve(rectangles.size());
    for (const QRectF& r : rectangles)
        moved.append(r.translated(m_dx, m_dy));
    m_inner.FillRectangles(moved, colour);
}

void ShiftedSurface::Print(const QString& text)
{
    // CurrentX/Y beneath are already moved; a new line starts at the moved left edge.
    m_inner.Print(text);
    m_inner.setCurrentX(m_dx);
}

void ShiftedSurface::DrawDocumentPart(const QTextDocument& document, const QRectF& part,
                                      const QPointF& at, int from, int to)
{
    m_inner.DrawDocumentPart(document, part, at + QPointF(m_dx, m_dy), from, to);
}

// A new page and the end of a document put the position back to the layout's own corner.
void ShiftedSurface::NewPage()
{
    m_inner.NewPage();
    home();
}

void ShiftedSurface::EndDoc()
{
    try {
        m_inner.EndDoc();
    } catch (...) {
        home();
        throw;
    }
    home();
}

void ShiftedSurface::KillDoc()
{
    m_inner.KillDoc();
    home();
}

void ShiftedSurface::home()
{
    m_inner.setCurrentX(m_dx);
    m_inner.setCurrentY(m_dy);
}

QPainter& ShiftedSurface::hDC()
{
    QPainter& painter = m_inner.hDC();
    painter.translate(m_dx, m_dy);
    return painter;
}
