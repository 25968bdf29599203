#include "printing/save_pdf.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include "printing/job_progress.h"
#include "printing/pdf_surface.h"
#include "ui/clock.h"
#include "ui/job_failure.h"
#include "ui/maker.h"
#include "ui/message_service.h"
#include "ui/screens.h"

namespace
{

const QString FolderKey = QStringLiteral("Pdf/LastFolder");
const QString StockKey = QStringLiteral("Labels/LastStock");
const QString BarcodeKey = QStringLiteral("Labels/Barcode");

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
    QPaintDevice* openDocument(const QPageLayout& layout) override
    {
        try {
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

QString askPdfFileName(QWidget* parent, const QString& suggested)
{
    QFileDialog dialog(parent, QStringLiteral("Save as PDF"), suggested,
                       QStringLiteral("PDF files (*.pdf)"));
    dialog.setObjectName(QStringLiteral("SavePdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A native dialog may ask about the name as typed, before the suffix is added.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString choosePdfFile(QWidget* parent, Screens& screens, const PdfFileChooser& chooser,
                      const QString& document)
{
    QSettings settings(settingsFile(screens), QSettings::IniFormat);
    const QString name =
        QStringLiteral("%1 %2.pdf")
            .arg(document, screens.seams().clock->now().date().toString(Qt::ISODate));
    const QString folder = settings.value(FolderKey).toString();
    const QString path = chooser(parent, folder.isEmpty() ? name : QDir(folder).filePath(name));
    if (!path.isEmpty())
        settings.setValue(FolderKey, QFileInfo(path).absolutePath());
    return path;
}

int lastLabelStock(Screens& screens)
{
    const int stock =
        QSettings(settingsFile(screens), QSettings::IniFormat).value(StockKey).toInt();
    return stock >= 0 && stock <= 3 ? stock : 0;
}

void rememberLabelStock(Screens& screens, int stock)
{
    QSettings(settingsFile(screens), QSettings::IniFormat).setValue(StockKey, stock);
}

bool labelBarcodes(Screens& screens)
{
    return QSettings(settingsFile(screens), QSettings::IniFormat).value(BarcodeKey).toBool();
}

void rememberLabelBarcodes(Screens& screens, bool on)
{
    QSettings(settingsFile(screens), QSettings::IniFormat).setValue(BarcodeKey, on);
}

SurfaceDevice labelStockDevice(int stock)
{
    SurfaceDevice device;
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
    {
        CheckedPdfSurface surface(path, device);
        runWithProgress(parent, label, totalPages, surface, job);
        failed = surface.failed();
    }
    if (failed)
        screens.messages().show(QStringLiteral("The PDF file could not be written:\n") +
                                    QDir::toNativeSeparators(path),
                                applicationTitle(), MessageService::Icon::Exclamation);
    return !failed;
}
