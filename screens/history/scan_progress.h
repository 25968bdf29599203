#pragma once

#include <memory>

#include <QDateTime>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;
class Screens;

// The progress of a long reading of the history, as a ScanProgress: nothing for its first
// second by the desk's clock, then a progress dialog with Cancel. The dialog runs the event
// loop, so the screen that reads may be closed inside it; that stops the reading too.
class ScanDialog
{
public:
    ScanDialog(Screens& screens, QWidget* screen, const QString& text, const QString& name,
               qint64 total);
    ~ScanDialog();
    ScanDialog(const ScanDialog&) = delete;
    ScanDialog& operator=(const ScanDialog&) = delete;

    // False once the user has cancelled or the screen is gone.
    bool operator()(qint64 done);

private:
    Screens& m_screens;
    QPointer<QWidget> m_screen;
    QString m_text, m_name;
    qint64 m_total;
    QDateTime m_start;
    QPointer<QProgressDialog> m_dialog;
};
