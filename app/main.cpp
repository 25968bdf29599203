#include <QApplication>

#include "screens/shell/application.h"
#include "screens/common/qt_message_service.h"

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    QtMessageService messages;
    return Application::run(messages);
}
