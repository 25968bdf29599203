#pragma once

#include <QQueue>
#include <QString>
#include <QStringList>

#include "screens/common/file_chooser.h"

// Answers the file dialogs from a script (cancel when it is empty) and keeps their captions.
class ScriptedFiles : public FileChooser
{
public:
    void chooseNext(const QString& path) { m_paths.enqueue(path); }
    QStringList captions;
    QStringList suggested; // the paths the PDF dialog offered

    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        captions << caption;
        return m_paths.isEmpty() ? QString() : m_paths.dequeue();
    }
    QString saveFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        captions << caption;
        return m_paths.isEmpty() ? QString() : m_paths.dequeue();
    }

    QString savePdfFileName(QWidget*, const QString& offered) override
    {
        captions << QStringLiteral("Save as PDF");
        suggested << offered;
        return m_paths.isEmpty() ? QString() : m_paths.dequeue();
    }

private:
    QQueue<QString> m_paths;
};
