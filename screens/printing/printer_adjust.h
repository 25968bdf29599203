#pragma once

#include <QDialog>

#include "core/printing/printer_offsets.h"

class QComboBox;
class QDoubleSpinBox;
class Screens;

// The offsets of one printer, in millimetres: "Print test page" prints the calibration page
// of the label stock on that printer with the offsets as shown; OK keeps them for every later
// job on it.
class PrinterAdjust : public QDialog
{
    Q_OBJECT
public:
    PrinterAdjust(Screens& screens, const QString& printer, int stock, QWidget* parent);

    PrinterOffset offset() const;

private:
    void printTestPage();
    void keep();

    Screens& m_screens;
    QString m_printer;
    int m_stock;
    QDoubleSpinBox* m_horizontal = nullptr;
    QDoubleSpinBox* m_vertical = nullptr;
};

// Opens the adjustment for the printer selected in the list; says "No Printer Selected!" when
// none is.
void adjustSelectedPrinter(const QComboBox* printers, int stock, Screens& screens, QWidget* parent);

// Tells the user that Printers.ini is damaged (shown once a run, by the program's printers).
void sayPrinterAdjustmentsDamaged(Screens& screens);
