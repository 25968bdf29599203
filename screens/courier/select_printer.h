#pragma once

#include <memory>

#include <QDialog>

#include "screens/printing/save_pdf.h"

class FlexGridModel;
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

    // The rows the sheet lists in place of the dispatch list's (the collection check's).
    void setSheetGrid(std::shared_ptr<const FlexGridModel> grid) { m_grid = std::move(grid); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void printClicked();
    void savePdfClicked();

    Screens& m_screens;
    QComboBox* m_combo1 = nullptr;
    std::shared_ptr<const FlexGridModel> m_grid;
};

// The sheet on the current printer, with the settings, the sender and the dispatch grid as
// their screens hold them (each loaded, hidden, if it is not open).
// A grid given lists its rows instead of the dispatch list's.
void printDispatchSheetOnPrinter(Screens& screens, QWidget* owner = nullptr,
                                 std::shared_ptr<const FlexGridModel> grid = {});

// The same sheet into a PDF file on Letter paper.
void saveDispatchSheetAsPdf(Screens& screens, const QString& path, QWidget* owner = nullptr,
                            std::shared_ptr<const FlexGridModel> grid = {});
