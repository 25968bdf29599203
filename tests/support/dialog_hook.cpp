#include "dialog_hook.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

void whenDialogShows(std::function<void(QDialog*)> hook)
{
    whenDialogShows(QString(), std::move(hook));
}

void whenDialogShows(const QString& objectName, std::function<void(QDialog*)> hook)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, objectName, hook = std::move(hook)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (!objectName.isEmpty() && dialog->objectName() != objectName)
            return;
        timer->stop();
        timer->deleteLater();
        hook(dialog);
    });
    timer->start();
}
