#pragma once

#include "core/printing/painter_surface.h"

class QPrinter;

// Draws a layout into the printer a print preview hands out, so the preview shows the very
// pages the label layouts print.
class PreviewSurface : public PainterSurface
{
public:
    PreviewSurface(QPrinter& printer, const SurfaceDevice& device);
    ~PreviewSurface() override;

protected:
    QPaintDevice* openDocument(const QPageLayout& layout) override;
    bool startNextPage() override;
    void closeDocument(bool print) override;

private:
    QPrinter& m_printer;
};
