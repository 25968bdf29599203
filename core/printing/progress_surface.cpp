/*
 * Wraps another surface so each finished page is reported to onPage, and the job can be cancelled
 * between pages. Every drawing entry point checks the cancelled flag first. NewPage counts pages
 * and, on a false answer, kills the inner document and throws. EndDoc then kills the document
 * again rather than printing it.
 */
#include "core/printing/progress_surface.h"

ProgressSurface::ProgressSurface(PrintSurface& inner, std::function<bool(int pagesDone)> onPage)
    : ForwardingSurface(inner), m_onPage(std::move(onPage))
{
}

void ProgressSurface::refuseIfCancelled() const
{
    // A drawing now would start a new document on the inner surface.
    if (m_cancelled)
        throw JobCancelled(QStringLiteral("Cancelled by the user"));
}

void ProgressSurface::drawShape(Shape shape, double x1, double y1, double x2, double y2,
                                std::optional<int> colour)
{
    refuseIfCancelled();
    m_inner.drawShape(shape, x1, y1, x2, y2, colour);
}

void ProgressSurface::Print(const QString& text)
{
    refuseIfCancelled();
    m_inner.Print(text);
}

void ProgressSurface::DrawDocumentPart(const QTextDocument& document, const QRectF& part,
                                       const QPointF& at, int from, int to)
{
    refuseIfCancelled();
    m_inner.DrawDocumentPart(document, part, at, from, to);
}

QPainter& ProgressSurface::hDC()
{
    refuseIfCancelled();
    return m_inner.hDC();
}

void ProgressSurface::NewPage()
{
    refuseIfCancelled();
    m_inner.NewPage();
    // The count rises before the call, so finishing the first page reports 1.
    if (m_onPage && !m_onPage(++m_pages)) {
        m_cancelled = true;
        m_inner.KillDoc();
        // m_cancelled is now set, so this throws JobCancelled at once and the layout stops
        // mid-job.
        refuseIfCancelled();
    }
}

void ProgressSurface::EndDoc()
{
    // EndDoc does not throw after cancelling, so a caller's cleanup can still call it; the inner
    // surface then gets KillDoc once more.
    if (m_cancelled)
        m_inner.KillDoc();
    else
        m_inner.EndDoc();
}
