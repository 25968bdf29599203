#include "screens/common/qt_message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace
{

// A box of the program's own text, never read as markup. Texts break lines with a lone
// carriage return, which a label would not show.
void prepare(QMessageBox& box, const QString& text, const QString& title, MessageService::Icon icon)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box.setIcon(icon == MessageService::Icon::Exclamation   ? QMessageBox::Warning
                : icon == MessageService::Icon::Information ? QMessageBox::Information
                                                            : QMessageBox::NoIcon);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
}

} // namespace

MessageService::Answer QtMessageService::show(const QString& text, const QString& title, Icon icon,
                                              Buttons buttons)
{
    QMessageBox box(QApplication::activeWindow());
    prepare(box, text, title, icon);
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box.setStandardButtons(buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                        : QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

int QtMessageService::choose(const QString& text, const QString& title, Icon icon,
                             const QStringList& buttons, int defaultButton, int escapeButton)
{
    QMessageBox box(QApplication::activeWindow());
    prepare(box, text, title, icon);
    QList<QPushButton*> pushed;
    for (const QString& caption : buttons)
        pushed.append(box.addButton(caption, QMessageBox::ActionRole));
    if (defaultButton >= 0 && defaultButton < pushed.size())
        box.setDefaultButton(pushed[defaultButton]);
    if (escapeButton >= 0 && escapeButton < pushed.size())
        box.setEscapeButton(pushed[escapeButton]);
    box.exec();
    const auto index = pushed.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return index >= 0 ? int(index) : escapeButton;
}
