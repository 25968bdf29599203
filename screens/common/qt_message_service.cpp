#include "screens/common/qt_message_service.h"

#include <QApplication>
#include <QMessageBox>

MessageService::Answer QtMessageService::show(const QString& text, const QString& title, Icon icon,
                                              Buttons buttons)
{
    // Texts break lines with a lone carriage return, which a label would not show.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QMessageBox::StandardButtons shownButtons =
        buttons == Buttons::YesNo      ? QMessageBox::Yes | QMessageBox::No
        : buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                       : QMessageBox::Ok;
    QMessageBox box(icon == Icon::Exclamation   ? QMessageBox::Warning
                    : icon == Icon::Information ? QMessageBox::Information
                                                : QMessageBox::NoIcon,
                    title, shown, shownButtons, QApplication::activeWindow());
    // Message texts are the program's own, but never read as markup.
    box.setTextFormat(Qt::PlainText);
    if (buttons == Buttons::YesNo) {
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}
