/*
 * Lets a test act on a dialog while exec() blocks the caller: whenDialogShows polls the active
 * modal widget every 10 ms with a timer of its own, while DialogWatcher filters every Show event
 * in the application and defers its action to the event loop.
 */
#include "dialog_hook.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

void whenDialogShows(std::function<void(QDialog*)> hook)
{
    whenDialogShows(QString(), std::move(hook));
}

void whenDialogShows(const QString& objectName, std::function<void(QDialog*)> hook)
{
    // The timer has no parent: it lives until a matching dialog is found, then deletes itself.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, objectName, hook = std::move(hook)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (!objectName.isEmpty() && dialog->objectName() != objectName)
            return;
        // Stopped before the hook runs, since a hook that starts another event loop would
        // otherwise let the timer fire again and run the hook a second time.
        timer->stop();
        timer->deleteLater();
        hook(dialog);
    });
    timer->start();
}

DialogWatcher::DialogWatcher(const QString& objectName, std::function<void(QDialog*)> action)
    : m_name(objectName), m_action(std::move(action))
{
    qApp->installEventFilter(this);
}

DialogWatcher::~DialogWatcher()
{
    qApp->removeEventFilter(this);
}

bool DialogWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->objectName() == m_name) {
        if (auto* dialog = qobject_cast<QDialog*>(watched)) {
            ++m_shown;
            // Once the dialog's own loop runs, as a user would act on it.
            QPointer<QDialog> guard(dialog);
            // The guard skips a dialog that was deleted or hidden before the zero-time timer
            // fired.
            QTimer::singleShot(0, this, [this, guard] {
                if (guard && guard->isVisible())
                    m_action(guard);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
