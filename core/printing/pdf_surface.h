#pragma once

#include <memory>

#include <QString>

#include "core/printing/painter_surface.h"

class CheckedSave;
class QPdfWriter;
class WriteBatches;

// Writes each document to a PDF file; a later document replaces an earlier one. The file
// appears only at EndDoc, so an abandoned document leaves whatever was there before.
// A file holds one copy whatever Copies says.
class PdfSurface : public PainterSurface
{
public:
    explicit PdfSurface(const QString& filePath, const SurfaceDevice& device = {});
    ~PdfSurface() override;

    QString filePath() const { return m_filePath; }
    // The PDF writer draws laid-out glyphs as they are.
    TextsAhead* textsAhead() override { return sharedTextsAhead(); }

protected:
    void setFilePath(const QString& path) { m_filePath = path; }

    QPaintDevice* openDocument(const QPageLayout& layout) override;
    bool startNextPage() override;
    void closeDocument(bool print) override;

private:
    QString m_filePath;
    std::unique_ptr<CheckedSave> m_file;
    std::unique_ptr<WriteBatches> m_batches;
    std::unique_ptr<QPdfWriter> m_writer;
};
