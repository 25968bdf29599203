/*
 * Builds the modal warning chooser: one button per entry of warningTexts(), laid out three to a
 * row, puts that warning's text into the warning-label editor and closes. A separate button picks
 * a PDF file, closes the chooser and has the editor save its label there. Both act only when
 * screens.ifOpen returns a WarningLab.
 */
#include "screens/warnings/opt_warn.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/printing/printer_facility.h"
#include "core/warnings/warning_texts.h"
#include "screens/common/screens.h"
#include "screens/printing/save_pdf.h"
#include "screens/warnings/warning_lab.h"

OptWarn::OptWarn(Screens& screens)
{
    setWindowTitle(QStringLiteral("Warning Options."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* label1 = new QLabel(defaultPrinterLine(screens.seams().printers), this);
    label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label1);
    auto* grid = new QGridLayout;
    const auto& warnings = warningTexts();
    for (int i = 0; i < int(warnings.size()); ++i) {
        auto* button = new QPushButton(warnings.at(i).caption, this);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        button->setMinimumSize(120, 40);
        // Three to a row: entry 4 goes to row 1, column 1.
        grid->addWidget(button, i / 3, i % 3);
        // The text is copied into the lambda, so it does not depend on the list after
        // construction.
        const QString text = warnings.at(i).text;
        connect(button, &QPushButton::clicked, this, [this, &screens, text] {
            if (auto* lab = screens.ifOpen<WarningLab>())
                lab->ShowWarning(text);
            accept();
        });
    }
    layout->addLayout(grid);
    // As the other print choices: the label as the editor holds it, into a file.
    auto* savePdf = new QPushButton(QStringLiteral("Save as PDF..."), this);
    savePdf->setObjectName(QStringLiteral("SaveAsPdf"));
    // Kept from becoming the default button, so Enter does not start a save.
    savePdf->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(savePdf);
    layout->addLayout(row);
    // The dialog keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(savePdf, &QPushButton::clicked, this, [this, &screens] {
        // Checked once the file chooser returns, so a chooser deleted in the meantime is not
        // touched.
        const QPointer<OptWarn> self(this);
        const QString path = choosePdfFile(this, screens, QStringLiteral("Warning label"));
        // An empty path keeps the chooser open and saves nothing.
        if (path.isEmpty() || !self)
            return;
        // The chooser closes before the save begins.
        self->accept();
        if (auto* lab = screens.ifOpen<WarningLab>())
            lab->saveAsPdf(path);
    });
}
