#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QDialog;

// Runs once, as soon as a modal dialog is showing, so a test can drive it while exec()
// holds the caller. The hook must close the dialog (or another hook must).
void whenDialogShows(std::function<void(QDialog*)> hook);

// As above, but waits for the dialog of that object name, for a dialog that opens while
// another is already up.
void whenDialogShows(const QString& objectName, std::function<void(QDialog*)> hook);

// Runs the action every time a dialog of that object name shows, for as long as it lives,
// and counts the showings: for a dialog that may open any number of times, or never.
class DialogWatcher : public QObject
{
public:
    DialogWatcher(const QString& objectName, std::function<void(QDialog*)> action);
    ~DialogWatcher() override;
    int shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_name;
    std::function<void(QDialog*)> m_action;
    int m_shown = 0;
};
