/*
 * Asks for a PDF file name, remembers its folder in pdf.ini, gives the paper of a label stock, and
 * runs a print job into a PDF file behind the progress dialog. The job and the layouts catch
 * JobFailure themselves, so CheckedPdfSurface sets a flag whenever opening or closing the file
 * throws. savePdf reads that flag, lets the surface go, and only then tells the user.
 */
#include "printing/save_pdf.h"

#include <QFileDialog>
#include <QFileInfo>

#include "printing/ini_text.h"
#include "printing/job_progress.h"
#include "printing/pdf_surface.h"
#include "ui/checked_save.h"
#include "ui/job_failure.h"
#include "ui/maker.h"
#include "ui/message_service.h"
#include "ui/screens.h"

namespace
{

const QString Section = QStringLiteral("Pdf");
const QString FolderKey = QStringLiteral("LastFolder");

QString settingsFile(Screens& screens)
{
    return screens.seams().dataFile(QStringLiteral("pdf.ini"));
}

// Remembers whether the file could not be opened or kept, which the layouts end quietly.
class CheckedPdfSurface : public PdfSurface
{
public:
    using PdfSurface::PdfSurface;
    bool failed() const { return m_failed; }

protected:
    // A file that cannot be created, or a page layout the writer refuses, sets the flag; the same
    // exception is then rethrown, so the caller handles it as before.
    QPaintDevice* openDocument(const QPageLayout& layout) override
    {
        try {
            return PdfSurface::openDocument(layout);
        } catch (const JobFailure&) {
            m_failed = true;
            throw;
        }
    }
    // A failed flush, a size that does not match what was written, or a failed commit all set the
    // flag here.
    void closeDocument(bool print) override
    {
        try {
            PdfSurface::closeDocument(print);
        } catch (const JobFailure&) {
            m_failed = true;
            throw;
        }
    }

private:
    bool m_failed = false;
};

} // namespace

QString askPdfFileName(QWidget* parent, const QString& folder)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save as PDF"), folder,
                                        QStringLiteral("PDF files (*.pdf)"));
}

QString choosePdfFile(QWidget* parent, Screens& screens, const PdfFileChooser& chooser)
{
    const QString ini = settingsFile(screens);
    initext::Document settings = initext::read(ini);
    // The chooser starts in the folder saved last time; an empty path means the user cancelled,
    // and nothing is stored.
    QString path = chooser(parent, settings.value(Section, FolderKey));
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    // info keeps the name as chosen, so "C:/out/report" becomes "C:/out/report.pdf" and the folder
    // kept is "C:/out".
    if (info.suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // The settings file is rewritten only when the folder has changed.
    if (info.absolutePath() == settings.value(Section, FolderKey))
        return path;
    // Written whole, with anything else the file holds; a failure keeps the old file, and the
    // PDF is still written.
    settings.entries.removeIf(
        [](const initext::Entry& e) { return e.section == Section && e.key == FolderKey; });
    // Any earlier entries for this key are removed first, so the file holds exactly one.
    settings.entries.append({Section, FolderKey, info.absolutePath()});
    QString error;
    if (!CheckedSave::save(ini, initext::format(settings.entries), &error))
        screens.messages().show(
            QStringLiteral("The folder of this PDF could not be kept for next time.\n") + error,
            applicationTitle(), MessageService::Icon::Exclamation);
    return path;
}

SurfaceDevice labelStockDevice(int stock)
{
    SurfaceDevice device;
    // Only stocks 1 and 3 get a paper size in inches; any other stock keeps the paper of a default
    // SurfaceDevice.
    if (stock == 1)
        device.paper = QPageSize(QSizeF(4, 5), QPageSize::Inch, QStringLiteral("4 x 5 in"));
    else if (stock == 3)
        device.paper = QPageSize(QSizeF(4, 6), QPageSize::Inch, QStringLiteral("4 x 6 in"));
    return device;
}

void savePdf(QWidget* parent, Screens& screens, const QString& path, const SurfaceDevice& device,
             const QString& label, int totalPages, const std::function<void(PrintSurface&)>& job)
{
    bool failed = false;
    {
        // The surface lives in its own block, so it is destroyed, and its destructor's KillDoc
        // run, before any message is shown.
        CheckedPdfSurface surface(path, device);
        runWithProgress(parent, label, totalPages, surface, job);
        // Read while the surface still exists; the flag covers failures that the job itself
        // caught.
        failed = surface.failed();
    }
    if (failed)
        screens.messages().show(QStringLiteral("The PDF file could not be written:\n") +
                                    QDir::toNativeSeparators(path),
                                applicationTitle(), MessageService::Icon::Exclamation);
}
