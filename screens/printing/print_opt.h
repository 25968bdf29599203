#pragma once

#include <functional>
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
    // For labels that do not come from the dispatch list (a reprint from the history): the
    // stock is chosen here, starting on the one last printed, and no dispatch list is opened.
    void chooseStockHere();
    // Run once labels have gone out, handed to the print queue or saved as a PDF: all of the
    // job's (no stop), or those before where it stopped (the stop's labelsOut). Not run when
    // nothing was printed: cancelled, closed, or no printer. It is run after this dialog has
    // closed, so it must not reach for the dialog.
    using LabelsOut = std::function<void(const std::optional<LabelJobStop>& stop)>;
    void whenLabelsOut(LabelsOut done) { m_labelsOut = std::move(done); }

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
    // The run of "Print" or "Save as PDF...": the stock is kept for next time and the dialog
    // closes.
    LabelRun startRun();

    Screens& m_screens;
    QComboBox* m_combo1 = nullptr;
    QLabel* m_label1 = nullptr;
    QComboBox* m_startLabel = nullptr;
    QCheckBox* m_barcode = nullptr;
    QLabel* m_stockPrompt = nullptr;
    QComboBox* m_stockChoice = nullptr; // shown only when the stock is chosen here
    LabelsOut m_labelsOut;
};
