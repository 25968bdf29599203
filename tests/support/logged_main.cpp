#include <QApplication>
#include <QDir>

#include "logging_message_service.h"
#include "screens/shell/application.h"

// The program as shipped but for its message boxes, which are written to messages.log beside
// the program and answered with OK: the tests run it as a real process.
int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    LoggingMessageService messages(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("messages.log")));
    return Application::run(messages, false);
}
