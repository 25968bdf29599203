#include "core/printing/pdf_surface.h"

#include <QPdfWriter>

#include "core/common/checked_save.h"
#include "core/common/job_failure.h"
#include "core/common/maker.h"

// The PDF writer hands on a few bytes at a time, several times for every drawing; the file
// takes them in batches, each written (and checked) whole.
class WriteBatches : public QIODevice
{
public:
    explicit WriteBatches(QIODevice& target) : m_target(target)
    {
        m_batch.reserve(Batch);
        QIODevice::open(WriteOnly | Unbuffered);
    }
    bool isSequential() const override { return true; }

    // Whether every byte reached the target.
    bool flushBatch()
    {
        if (m_batch.isEmpty())
            return m_ok;
        m_ok = m_ok && m_target.write(m_batch) == m_batch.size();
        m_batch.clear();
        return m_ok;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_batch.size() + size > Batch && !flushBatch())
            return -1;
        if (size >= Batch)
            return (m_ok = m_target.write(data, size) == size) ? size : -1;
        m_batch.append(data, size);
        return size;
    }

private:
    static constexpr qint64 Batch = 64 * 1024;
    QIODevice& m_target;
    QByteArray m_batch;
    bool m_ok = true;
};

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
    m_batches = std::make_unique<WriteBatches>(*m_file);
    m_writer = std::make_unique<QPdfWriter>(m_batches.get());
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
    if (m_batches && print)
        m_batches->flushBatch();
    m_batches.reset();
    // Dropped without commit(), the save leaves the old file as it was.
    const std::unique_ptr<CheckedSave> file = std::move(m_file);
    if (!file || !print)
        return;
    if (!file->commit())
        throw JobFailure(file->errorString());
}
