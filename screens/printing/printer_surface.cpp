/*
 * Prints on a CUPS queue by drawing the document as PDF into a file in a private temporary folder
 * and handing that file to lp when the document ends. The paper, the list of papers and the
 * resolution come from QPrinterInfo when the surface is built, and layoutFor asks a QPrinter for
 * the printable margins of each paper. openDocument checks the queue, lp and the spool folder
 * before any drawing. closeDocument deletes the spool file on every path and submits it only when
 * told to print, so a document closed without printing never reaches the queue.
 */
#include "screens/printing/printer_surface.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include "core/common/job_failure.h"
#include "core/common/maker.h"

namespace
{

// Device pixels are what DrawWidth counts in: the printer's own resolution where it has
// one not above 600 dpi, as a laser or a label printer prints.
int resolutionOf(const QPrinterInfo& printer)
{
    // Supported resolutions of 300, 600 and 1200 pick 600. When only 1200 is listed, or none is,
    // the fallback of 600 is used.
    int best = 0;
    const QList<int> resolutions = printer.supportedResolutions();
    for (int r : resolutions) {
        if (r <= 600 && r > best)
            best = r;
    }
    return best > 0 ? best : 600;
}

SurfaceDevice deviceOf(const QPrinterInfo& printer)
{
    SurfaceDevice device;
    // An invalid default paper leaves device.paper as SurfaceDevice sets it.
    const QPageSize paper = printer.defaultPageSize();
    if (paper.isValid())
        device.paper = paper;
    device.papers = printer.supportedPageSizes();
    device.resolution = resolutionOf(printer);
    return device;
}

// IPP print-quality: 3 draft, 4 normal, 5 high.
QString ippQuality(int quality)
{
    // Draft and low share the lowest IPP value. Any other quality yields empty text, and submit
    // then sends no print-quality option.
    switch (quality) {
    case PrintSurface::QualityDraft:
    case PrintSurface::QualityLow:
        return QStringLiteral("3");
    case PrintSurface::QualityMedium:
        return QStringLiteral("4");
    case PrintSurface::QualityHigh:
        return QStringLiteral("5");
    default:
        return QString();
    }
}

} // namespace

QString printClientProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("lp"));
}

PrinterSurface::PrinterSurface(const QPrinterInfo& printer)
    : PdfSurface(QString(), deviceOf(printer)), m_queue(printer.printerName()),
      m_printer(printer, QPrinter::HighResolution)
{
    // The spool file lives in the QTemporaryDir, which by default removes the folder and its
    // contents when the surface is destroyed.
    setFilePath(m_spool.filePath(QStringLiteral("document.pdf")));
}

PrinterSurface::~PrinterSurface()
{
    KillDoc();
}

QPageLayout PrinterSurface::layoutFor(const QPageSize& paper,
                                      QPageLayout::Orientation orientation) const
{
    // m_printer is mutable because this const override sets its page size and orientation in order
    // to read back the layout.
    m_printer.setPageSize(paper);
    m_printer.setPageOrientation(orientation);
    const QPageLayout layout = m_printer.pageLayout();
    // The printable area is what the printer can reach, not Qt's default margins.
    return QPageLayout(layout.pageSize(), orientation, layout.minimumMargins(), layout.units());
}

QPaintDevice* PrinterSurface::openDocument(const QPageLayout& layout)
{
    // The queue is looked up again, because it may have been removed since the surface was built.
    // Each failure throws before PdfSurface opens the file.
    if (QPrinterInfo::printerInfo(m_queue).isNull())
        throw JobFailure(QStringLiteral("The printer %1 is not installed").arg(m_queue));
    if (printClientProgram().isEmpty())
        throw JobFailure(QStringLiteral("The print queue cannot be reached: lp is missing"));
    if (!m_spool.isValid())
        throw JobFailure(
            QStringLiteral("No room for the spool file: %1").arg(m_spool.errorString()));
    return PdfSurface::openDocument(layout);
}

void PrinterSurface::closeDocument(bool print)
{
    // The guard deletes the spool file on every exit, including when the base class's close or
    // submit throws.
    const auto dropSpoolFile = qScopeGuard([this] { QFile::remove(filePath()); });
    PdfSurface::closeDocument(print);
    // The PDF is complete only once the base class has closed it, so submit runs after that.
    if (print)
        submit();
}

void PrinterSurface::submit()
{
    // -d names the queue, -t gives the job title and -n the copy count.
    QStringList args{QStringLiteral("-d"), m_queue,
                     QStringLiteral("-t"), applicationTitle(),
                     QStringLiteral("-n"), QString::number(Copies())};
    // Whole documents one after another; a queue that cannot make copies itself then gets
    // them from the filters, where otherwise only one would come out.
    if (Copies() > 1)
        args << QStringLiteral("-o") << QStringLiteral("collate=true");
    // The key of the document's page size names the media; an empty key adds no media option.
    const QString media = documentLayout().pageSize().key();
    if (!media.isEmpty())
        args << QStringLiteral("-o") << QStringLiteral("media=") + media;
    if (const QString quality = ippQuality(PrintQuality()); !quality.isEmpty())
        args << QStringLiteral("-o") << QStringLiteral("print-quality=") + quality;
    // "--" ends the options, so a spool path beginning with a dash is still read as a file.
    args << QStringLiteral("--") << filePath();

    QProcess lp;
    lp.start(printClientProgram(), args);
    // lp has 10 seconds to start and 60 to finish. On either timeout it is killed and the document
    // counts as not taken.
    if (!lp.waitForStarted(10000) || !lp.waitForFinished(60000)) {
        lp.kill();
        lp.waitForFinished(1000);
        throw JobFailure(
            QStringLiteral("The print queue %1 did not take the document").arg(m_queue));
    }
    // A crash or a nonzero exit is a refusal, and lp's trimmed standard error is the reason shown.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        throw JobFailure(
            QStringLiteral("The print queue %1 refused the document: %2")
                .arg(m_queue, QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
    }
}
