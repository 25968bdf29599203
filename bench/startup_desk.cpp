/*
 * Builds the seams the start-up benchmark passes to Application::start and runs one start from
 * them. The seams point at the desk's own clock, printer facility and counting message service,
 * and startDesk checks that the main window came up visible with no box shown.
 */
#include "startup_desk.h"

#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "screens/shell/application.h"
#include "screens/shell/mdi_form1.h"

namespace bench
{

StartupDesk::StartupDesk(const QString& folder)
{
    seams.dataFolder = folder;
    seams.messages = &messages;
    seams.clock = &clock;
    seams.printers = &printers;
    // Taken afresh at each construction.
    seams.locale = QLocale::system();
    seams.instanceLockPath = QDir(folder).filePath(QStringLiteral("tavrolet.lock"));
}

void StartupDesk::prepare(const QString& folder)
{
    QFile address(QDir(folder).filePath(QStringLiteral("Address.txt")));
    if (address.open(QIODevice::WriteOnly))
        address.write("\"Acme Parcels Ltd\",\"Unit 4\",\"Mill Lane\",\"Leeds\",\"LS1 4AB\"\r\n");
}

bool startDesk(StartupDesk& desk)
{
    const std::unique_ptr<Application> app = Application::start(desk.seams);
    if (!app || !app->mainWindow()->isVisible())
        return false;
    // Lets the first paint happen before app is destroyed on return; a box raised meanwhile is
    // counted too.
    QApplication::processEvents();
    return desk.messages.shown == 0;
}

} // namespace bench
