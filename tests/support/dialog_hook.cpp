#include "dialog_hook.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

void whenDialogShows(std::function<void(QDialog*)> hook)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, hook = std::move(hook)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        hook(dialog);
    });
    timer->start();
}
