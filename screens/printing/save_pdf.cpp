/*
 * Keeps the PDF and label choices in pdf.ini and runs jobs that write a PDF file. Each reader
 * reads the whole file afresh through initext. Each writer updates one value, skips the write when
 * the file already holds it, and tells the user when the write fails. choosePdfFile proposes a
 * dated name in the last folder used, labelStockDevice turns a stock number into a paper, and
 * savePdf runs a job with progress into a surface that notes whether opening or closing the file
 * threw.
 */
#include "screens/printing/save_pdf.h"

#include <QDir>
#include <QFileInfo>

#include "core/common/clock.h"
#include "core/common/job_failure.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/printing/ini_text.h"
#include "core/printing/pdf_surface.h"
#include "screens/common/file_chooser.h"
#include "screens/common/screens.h"
#include "screens/printing/job_progress.h"

namespace
{

// Section and key names in pdf.ini; the label stock and the barcode choice share the Labels
// section.
const QString PdfSection = QStringLiteral("Pdf");
const QString FolderKey = QStringLiteral("LastFolder");
const QString LabelsSection = QStringLiteral("Labels");
const QString StockKey = QStringLiteral("LastStock");
const QString BarcodeKey = QStringLiteral("Barcode");

QString settingsFile(Screens& screens)
{
    return screens.seams().dataFile(QStringLiteral("pdf.ini"));
}

// Writes one value of pdf.ini whole, with anything else the file holds; a failure keeps the old
// file and is told, and what the user was doing goes on.
void keepSetting(Screens& screens, const QString& section, const QString& key, const QString& value,
                 const QString& failure)
{
    const QString ini = settingsFile(screens);
    // An unchanged value is not rewritten, so choosing the same thing again causes no disk write
    // and no failure message.
    if (initext::read(ini).value(section, key) == value)
        return;
    QString error;
    if (!initext::update(ini, {{section, key, value}}, &error))
        screens.messages().show(failure + QLatin1Char('\n') + error, applicationTitle(),
                                MessageService::Icon::Exclamation);
}

// Remembers whether the file could not be opened or kept, which the layouts end quietly.
class CheckedPdfSurface : public PdfSurface
{
public:
    using PdfSurface::PdfSurface;
    bool failed() const { return m_failed; }

protected:
    QPaintDevice* openDocument(const QPageLayout& layout) override
    {
        try {
            // The flag is set before the JobFailure is rethrown, so it still records the failure
            // when the layouts catch the exception and end quietly.
            return PdfSurface::openDocument(layout);
        } catch (const JobFailure&) {
            m_failed = true;
            throw;
        }
    }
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

QString choosePdfFile(QWidget* parent, Screens& screens, const QString& document)
{
    // The name is the document name followed by the seams clock's date in ISO form, not the system
    // date.
    const QString name =
        QStringLiteral("%1 %2.pdf")
            .arg(document, screens.seams().clock->now().date().toString(Qt::ISODate));
    const QString folder = initext::read(settingsFile(screens)).value(PdfSection, FolderKey);
    const QString path =
        FileChooser::of(screens.seams().files)
            .savePdfFileName(parent, folder.isEmpty() ? name : QDir(folder).filePath(name));
    // A cancelled chooser gives an empty path. Then nothing is kept, and the empty path is
    // returned.
    if (!path.isEmpty())
        keepSetting(screens, PdfSection, FolderKey, QFileInfo(path).absolutePath(),
                    QStringLiteral("The folder of this PDF could not be kept for next time."));
    return path;
}

int lastLabelStock(Screens& screens)
{
    // A missing or non-numeric value reads as 0 through toInt. Anything outside 0 to 3, such as 7
    // or -1, also falls back to 0.
    const int stock = initext::read(settingsFile(screens)).value(LabelsSection, StockKey).toInt();
    return stock >= 0 && stock <= 3 ? stock : 0;
}

void rememberLabelStock(Screens& screens, int stock)
{
    keepSetting(screens, LabelsSection, StockKey, QString::number(stock),
                QStringLiteral("The label stock could not be kept for next time."));
}

bool labelBarcodes(Screens& screens)
{
    return initext::read(settingsFile(screens)).value(LabelsSection, BarcodeKey) ==
           QLatin1String("true");
}

void rememberLabelBarcodes(Screens& screens, bool on)
{
    keepSetting(screens, LabelsSection, BarcodeKey,
                on ? QStringLiteral("true") : QStringLiteral("false"),
                QStringLiteral("The barcode choice could not be kept for next time."));
}

SurfaceDevice labelStockDevice(int stock)
{
    SurfaceDevice device;
    // Stocks 1 and 3 get 4 x 5 and 4 x 6 inch pages. Stocks 0 and 2, and any other number, keep
    // the paper SurfaceDevice starts with.
    if (stock == 1)
        device.paper = QPageSize(QSizeF(4, 5), QPageSize::Inch, QStringLiteral("4 x 5 in"));
    else if (stock == 3)
        device.paper = QPageSize(QSizeF(4, 6), QPageSize::Inch, QStringLiteral("4 x 6 in"));
    return device;
}

bool savePdf(QWidget* parent, Screens& screens, const QString& path, const SurfaceDevice& device,
             const QString& label, int totalPages, const std::function<void(PrintSurface&)>& job)
{
    bool failed = false;
    bool finished = false;
    {
        CheckedPdfSurface surface(path, device);
        finished = runWithProgress(parent, label, totalPages, surface, job);
        failed = surface.failed();
    }
    if (failed)
        sayPdfNotWritten(screens, path);
    // Returns true only when the run finished and the file was opened and closed without a
    // JobFailure. An unfinished run whose file did not fail returns false with no message.
    return finished && !failed;
}

void sayPdfNotWritten(Screens& screens, const QString& path)
{
    // The path is shown with the platform's separators.
    screens.messages().show(QStringLiteral("The PDF file could not be written:\n") +
                                QDir::toNativeSeparators(path),
                            applicationTitle(), MessageService::Icon::Exclamation);
}
