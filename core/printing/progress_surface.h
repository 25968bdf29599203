#pragma once

#include <functional>

#include "core/common/job_failure.h"
#include "core/printing/forwarding_surface.h"

// The user cancelled the job: its document is thrown away, never printed with the pages done.
class JobCancelled : public JobFailure
{
public:
    using JobFailure::JobFailure;
};

// Passes every call on to another surface and tells onPage of each page finished, so a long
// job can show how far it got without the layouts knowing. When onPage answers false the job
// is cancelled: the document on the inner surface is abandoned at once and the NewPage throws
// JobCancelled; from then on drawing throws it too, and EndDoc abandons rather than prints.
class ProgressSurface : public ForwardingSurface
{
public:
    ProgressSurface(PrintSurface& inner, std::function<bool(int pagesDone)> onPage);

    bool cancelled() const { return m_cancelled; }

    void drawShape(Shape shape, double x1, double y1, double x2, double y2,
                   std::optional<int> colour) override;
    void Print(const QString& text) override;
    void DrawDocumentPart(const QTextDocument& document, const QRectF& part, const QPointF& at,
                          int from, int to) override;
    QPainter& hDC() override;
    void NewPage() override;
    void EndDoc() override;

private:
    void refuseIfCancelled() const;

    std::function<bool(int)> m_onPage;
    int m_pages = 0;
    bool m_cancelled = false;
};
