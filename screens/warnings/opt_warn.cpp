#include "screens/warnings/opt_warn.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/printing/printer_facility.h"
#include "screens/common/screens.h"
#include "screens/warnings/warning_lab.h"
#include "core/warnings/warning_texts.h"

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
        grid->addWidget(button, i / 3, i % 3);
        const QString text = warnings.at(i).text;
        connect(button, &QPushButton::clicked, this, [this, &screens, text] {
            if (auto* lab = screens.ifOpen<WarningLab>())
                lab->ShowWarning(text);
            accept();
        });
    }
    layout->addLayout(grid);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
