#include "printing/pdf_surface.h"

#include <QPdfWriter>
#include <QSaveFile>

#include "ui/job_failure.h"
#include "ui/maker.h"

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
    m_file = std::make_unique<QSaveFile>(m_filePath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString error = m_file->errorString();
        m_file.reset();
        throw JobFailure(QStringLiteral("Cannot write %1: %2").arg(m_filePath, error));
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
    const std::unique_ptr<QSaveFile> file = std::move(m_file);
    if (!file)
        return;
    if (!print) {
        file->cancelWriting();
        return;
    }
    // A short write (a full disk) can pass the final flush unreported; the size tells, and
    // must tell before the file takes the place of the old one.
    const qint64 written = file->pos();
    if (!file->flush() || file->size() != written) {
        file->cancelWriting();
        throw JobFailure(QStringLiteral("Cannot write %1: the disk is full").arg(m_filePath));
    }
    if (!file->commit())
        throw JobFailure(
            QStringLiteral("Cannot write %1: %2").arg(m_filePath, file->errorString()));
}
