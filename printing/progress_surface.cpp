/*
 * Counts a page each time the inner surface starts a new one, and lets the callback cancel the job
 * by answering false.
 */
#include "printing/progress_surface.h"

#include "ui/job_failure.h"

ProgressSurface::ProgressSurface(PrintSurface& inner, std::function<bool(int pagesDone)> onPage)
    : ForwardingSurface(inner), m_onPage(std::move(onPage))
{
}

void ProgressSurface::NewPage()
{
    m_inner.NewPage();
    if (m_onPage && !m_onPage(++m_pages))
        throw JobFailure(QStringLiteral("Cancelled by the user"));
}
