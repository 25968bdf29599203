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
};

} // namespace

FileChooser& FileChooser::of(FileChooser* given)
{
    static QtFileChooser dialogs;
    return given ? *given : dialogs;
}
