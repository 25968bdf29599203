#pragma once

#include <optional>

#include <QDialog>

#include "core/dispatch/label_job.h"
#include "screens/printing/save_pdf.h"

class QCheckBox;
class QComboBox;
class QLabel;
class Screens;

// The printer choice for labels: the user picks a printer, and "Print" runs the layout of
// the label stock chosen on the dispatch list.
class PrintOpt : public QDialog
{
    Q_OBJECT
public:
    explicit PrintOpt(Screens& screens);

    void ShowAvailablePrinters();
    // Makes the selected printer current; the outcome goes to the hidden Label1.
    void SetPrinter();
    // Where "Save as PDF..." asks for the file name; the file dialog unless replaced.
    void setPdfFileChooser(PdfFileChooser chooser) { m_choosePdfFile = std::move(chooser); }
    // For labels that do not come from the dispatch list (a reprint from the history): the
    // stock is chosen here, starting on the one last printed, and no dispatch list is opened.
    void chooseStockHere();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void printClicked();
    void previewClicked();
    void savePdfClicked();
    int stock() const;
    // What a label job needs, read from this dialog and the desk while the dialog is open.
    struct LabelRun;
    LabelRun labelRun() const;

    Screens& m_screens;
    QComboBox* m_combo1 = nullptr;
    QLabel* m_label1 = nullptr;
    PdfFileChooser m_choosePdfFile = askPdfFileName;
    QComboBox* m_startLabel = nullptr;
    QCheckBox* m_barcode = nullptr;
    QLabel* m_stockPrompt = nullptr;
    QComboBox* m_stockChoice = nullptr; // shown only when the stock is chosen here
};

// The caption of a label stock (0 to 3), as the dispatch list offers it.
QString labelStockCaption(int stock);

// Runs the label layout of the given stock (0 A4 four, 1 4 x 5 thermal, 2 A4 / Letter single,
// 3 4 x 6 thermal) over the job file on the surface; an A4 four job starts at startLabel.
// With barcode, every label also carries its consignment number as a barcode. Returns where
// the job stopped, when it stopped early.
class PrintSurface;
struct CompanyDetails;
std::optional<LabelJobStop> printLabelStock(int stock, PrintSurface& surface,
                                            const QString& jobPath, const CompanyDetails& sender,
                                            int startLabel = 1, bool barcode = false);
