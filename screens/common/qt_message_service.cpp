#include "screens/common/qt_message_service.h"

#include <QApplication>
#include <QMessageBox>

MessageService::Answer QtMessageService::show(const QString& text, const QString& title, Icon icon,
                                              Buttons buttons)
{
    // Texts break lines with a lone carriage return, which a label would not show.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QMessageBox box(icon == Icon::Exclamation   ? QMessageBox::Warning
                    : icon == Icon::Information ? QMessageBox::Information
                                                : QMessageBox::NoIcon,
                    title, shown,
                    buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                 : QMessageBox::Ok,
                    QApplication::activeWindow());
    // Message texts are the program's own, but never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}
