#pragma once

#include <QSize>
#include <QWidget>

class PrinterFacility;
class QComboBox;
class QLabel;
class QTextEdit;
class Screens;

// The warning-label screen: a small rich-text editor laid out for the current printer, whose
// text is typed or taken from one of the ready-made warnings of OptWarn and printed in as
// many copies as the copies box says.
class WarningLab : public QWidget
{
    Q_OBJECT
public:
    explicit WarningLab(Screens& screens);

    // Centres the whole editor and puts the text in place of what it held.
    void ShowWarning(const QString& text);
    // The label as "Print" prints it, in one copy, into a PDF file on the current printer's
    // paper, the page its lines were laid out for.
    void saveAsPdf(const QString& path);
    // The window's size as the page asks for it, in twips: W + 200 by H + 800.
    QSize windowTwips() const { return m_windowTwips; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void prepareForPrinter();
    void printClicked();
    void fontClicked();
    void clearClicked();

    Screens& m_screens;
    QComboBox* m_combo1 = nullptr;
    QLabel* m_label1 = nullptr;
    QTextEdit* m_editor = nullptr;
    QSize m_windowTwips;
    bool m_sized = false;
};

// "Default Printer:  " and the current printer's name, as both warning screens show it.
QString defaultPrinterLine(PrinterFacility* printers);
