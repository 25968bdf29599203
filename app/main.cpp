#include <memory>

#include <QApplication>

#include "printing/qt_printer_facility.h"
#include "shell/application.h"
#include "ui/clock.h"
#include "ui/maker.h"
#include "ui/qt_message_service.h"

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(applicationTitle());

    SystemClock clock;
    QtPrinterFacility printers;
    std::unique_ptr<MessageService> messages;
    // Runs of the real program under test log their messages instead of waiting on a box.
    if (const QString log = qEnvironmentVariable("TAVROLET_MESSAGE_LOG"); !log.isEmpty())
        messages = std::make_unique<LoggingMessageService>(log);
    else
        messages = std::make_unique<QtMessageService>();

    Seams seams;
    seams.dataFolder = QCoreApplication::applicationDirPath();
    seams.messages = messages.get();
    seams.clock = &clock;
    seams.printers = &printers;
    seams.locale = QLocale::system();
    seams.instanceLockPath = Application::defaultInstanceLockPath();

    const auto app = Application::start(seams);
    if (!app)
        return 0;
    return QApplication::exec();
}
