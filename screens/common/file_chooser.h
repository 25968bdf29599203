#pragma once

#include <QString>

class QWidget;

// The file dialogs for opening and saving a file chosen by the user: a seam, so that tests
// name the file instead. An empty result means the user cancelled.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& file,
                                 const QString& filter) = 0;
    // A .pdf file to write, offering the path suggested. The dialog adds ".pdf" to a name
    // typed without a suffix before it asks whether to replace an existing file, so the
    // question covers the file written.
    virtual QString savePdfFileName(QWidget* parent, const QString& suggested) = 0;

    // The seams' chooser, or QFileDialog's when the program was given none.
    static FileChooser& of(FileChooser* given);
};
