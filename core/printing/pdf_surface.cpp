#include "core/printing/pdf_surface.h"

#include <QPdfWriter>

#include "core/common/checked_save.h"
#include "core/common/job_failure.h"
#include "core/common/maker.h"

PdfSurface::PdfSurface(const QString& filePath, const SurfaceDevice& device)
    : PainterSurface(device), m_filePath(filePath)
{
}

PdfSurface::~PdfSurface()
{
    KillDoc();
}

QPaintDevice* PdfSurface::openDocument(const QPageLayout& layout)
{
    m_file = std::make_unique<CheckedSave>(m_filePath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString error = m_file->errorString();
        m_file.reset();
        throw JobFailure(error);
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setResolution(resolution());
    m_writer->setCreator(applicationTitle());
    m_writer->setTitle(applicationTitle());
    if (!m_writer->setPageLayout(layout)) {
        closeDocument(false);
        throw JobFailure(QStringLiteral("The page set-up is not possible"));
    }
    return m_writer.get();
}

bool PdfSurface::startNextPage()
{
    return m_writer->newPage();
}

void PdfSurface::closeDocument(bool print)
{
    // The writer finishes the file when it goes, before the file is kept or dropped.
    m_writer.reset();
    // Dropped without commit(), the save leaves the old file as it was.
    const std::unique_ptr<CheckedSave> file = std::move(m_file);
    if (!file || !print)
        return;
    if (!file->commit())
        throw JobFailure(file->errorString());
}
