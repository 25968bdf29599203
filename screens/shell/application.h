#pragma once

#include <memory>

#include "core/shell/instance_lock.h"
#include "screens/common/screens.h"

class MDIForm1;

// The running program: the single-instance lock, the screens registry and the main window.
class Application
{
public:
    // Start-up in its order: the main window is created, a second instance is refused,
    // the company details are loaded and saved back, one clock tick runs, and the main
    // window is shown maximized. Nothing is returned when another instance holds the lock.
    static std::unique_ptr<Application> start(const Seams& seams);
    // The program itself: the desktop's clock, printers and locale, the data folder its
    // command line or its build names (perUser: the user's data folder, else beside the
    // program) and the given message boxes; start-up, then the event loop until the main
    // window closes. Needs the QApplication made first.
    static int run(MessageService& messages, bool perUser);
    ~Application();

    Screens& screens() { return m_screens; }
    MDIForm1* mainWindow() const { return m_main; }

    // The desktop knows the program by these: its name, the desktop entry that starts it
    // (so the desktop groups its windows under that entry) and the icon of every window.
    static void identify();
    static QString desktopFileName();

    // Where one desktop user's program running on this data folder keeps its lock.
    static QString defaultInstanceLockPath(const QString& dataFolder);

private:
    explicit Application(const Seams& seams);

    InstanceLock m_lock;
    Screens m_screens;
    MDIForm1* m_main = nullptr;
};

// Tells the registry how to make every screen and dialog.
void defineScreens(Screens& screens);
