#include <QApplication>

#include "shell/application.h"
#include "ui/qt_message_service.h"

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    QtMessageService messages;
    return Application::run(messages);
}
