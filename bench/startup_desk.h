#pragma once

#include <QString>

#include "screens/printing/qt_printer_facility.h"
#include "core/common/clock.h"
#include "core/common/message_service.h"
#include "core/common/seams.h"

// What the start-up benchmark times, in its own process and in one process per run.
namespace bench
{

// Start-up raises no box when Address.txt is whole; a box shown spoils the figure.
class NoMessages : public MessageService
{
public:
    Answer show(const QString&, const QString&, Icon, Buttons) override
    {
        ++shown;
        return Answer::Ok;
    }
    int choose(const QString&, const QString&, Icon, const QStringList&, int defaultButton,
               int) override
    {
        ++shown;
        return defaultButton;
    }
    int shown = 0;
};

// The program's seams on a data folder of the caller's, which also holds the lock, so that
// each run takes the lock afresh and gives it back with its window.
struct StartupDesk {
    SystemClock clock;
    QtPrinterFacility printers;
    NoMessages messages;
    Seams seams;

    explicit StartupDesk(const QString& folder);
    // Writes a whole Address.txt into the folder, as a desk in use has.
    static void prepare(const QString& folder);
};

// Application::start through to the main window shown and painted, then all destroyed.
// False when the window was not shown or a box came up.
bool startDesk(StartupDesk& desk);

} // namespace bench
