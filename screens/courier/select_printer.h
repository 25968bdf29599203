#pragma once

#include <QDialog>

#include "screens/printing/save_pdf.h"

class QComboBox;
class Screens;

// The printer choice for the courier dispatch sheet. Unlike the label printer choice it
// makes the first listed printer current as it opens, and prints even when no printer
// could be selected (on the printer that was current).
class selectprinter : public QDialog
{
    Q_OBJECT
public:
    explicit selectprinter(Screens& screens);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void printClicked();
    void savePdfClicked();

    Screens& m_screens;
    QComboBox* m_combo1 = nullptr;
};

// The sheet on the current printer, with the settings, the sender and the dispatch grid as
// their screens hold them (each loaded, hidden, if it is not open).
void printDispatchSheetOnPrinter(Screens& screens, QWidget* owner = nullptr);

// The same sheet into a PDF file on Letter paper.
void saveDispatchSheetAsPdf(Screens& screens, const QString& path, QWidget* owner = nullptr);
