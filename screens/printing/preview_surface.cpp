/*
 * Points the painter surface at the printer a preview hands out. Opening takes the layout's page
 * settings, new pages come from the printer, and closing does nothing.
 */
#include "screens/printing/preview_surface.h"

#include <QPrinter>

PreviewSurface::PreviewSurface(QPrinter& printer, const SurfaceDevice& device)
    : PainterSurface(device), m_printer(printer)
{
}

PreviewSurface::~PreviewSurface()
{
    KillDoc();
}

QPaintDevice* PreviewSurface::openDocument(const QPageLayout& layout)
{
    m_printer.setPageLayout(layout);
    return &m_printer;
}

bool PreviewSurface::startNextPage()
{
    return m_printer.newPage();
}

void PreviewSurface::closeDocument(bool) {}
