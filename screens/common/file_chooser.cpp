/*
 * Supplies QFileDialog as the default chooser. Open and save use the static dialogs, while the PDF
 * save builds its own non-native dialog. of() returns the given chooser, or else one
 * function-local instance shared by the whole program.
 */
#include "screens/common/file_chooser.h"

#include <QFileDialog>

namespace
{

class QtFileChooser : public FileChooser
{
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& file,
                         const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, file, filter);
    }
    QString savePdfFileName(QWidget* parent, const QString& suggested) override
    {
        QFileDialog dialog(parent, QStringLiteral("Save as PDF"), suggested,
                           QStringLiteral("PDF files (*.pdf)"));
        dialog.setObjectName(QStringLiteral("SavePdfDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A native dialog may ask about the name as typed, before the suffix is added.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        // Cancelling returns an empty string. An accepted save returns the first selected path,
        // with the default suffix already added to a name typed without one.
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.selectedFiles().value(0);
    }
};

} // namespace

FileChooser& FileChooser::of(FileChooser* given)
{
    static QtFileChooser dialogs;
    return given ? *given : dialogs;
}
