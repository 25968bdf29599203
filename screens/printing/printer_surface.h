#pragma once

#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include "core/printing/pdf_surface.h"

// CUPS's lp, found on the process's PATH; empty when it is not installed.
QString printClientProgram();

// A system printer on CUPS. The page set-up, printable area and resolution come from the
// printer through QPrinter; the document is drawn into a spool file and handed to the queue
// at EndDoc. QPrinter itself cannot take back a job on CUPS once painting has begun, and
// KillDoc must leave nothing printed, so the hand-over is ours.
class PrinterSurface : public PdfSurface
{
public:
    explicit PrinterSurface(const QPrinterInfo& printer);
    ~PrinterSurface() override;

protected:
    QPageLayout layoutFor(const QPageSize& paper,
                          QPageLayout::Orientation orientation) const override;
    QPaintDevice* openDocument(const QPageLayout& layout) override;
    void closeDocument(bool print) override;

private:
    void submit();

    QString m_queue;
    QTemporaryDir m_spool;
    mutable QPrinter m_printer; // asked for the printable area of each paper
};
