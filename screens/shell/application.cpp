/*
 * Starts the program and ties its parts together. run chooses and prepares the data folder,
 * gathers the clock, printers, locale, lock path and message service into Seams, and passes them
 * to start. start builds the main window, registers every screen with the Screens registry, takes
 * the single-instance lock, and only then loads company details, shows the window and starts its
 * clock. The Application owns the lock, the registry and the main window. The callbacks handed to
 * the window hold the registry by reference, so they stay valid only while the Application lives.
 */
#include "screens/shell/application.h"

#include <cstdio>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include "core/common/clock.h"
#include "core/common/font_substitutes.h"
#include "core/common/heap_reuse.h"
#include "core/common/maker.h"
#include "core/common/message_service.h"
#include "core/history/desk_history.h"
#include "core/printing/printer_facility.h"
#include "core/shell/data_folder.h"
#include "screens/colours/label_design.h"
#include "screens/common/artwork.h"
#include "screens/common/deferred_icon_style.h"
#include "screens/courier/collection_check.h"
#include "screens/courier/print_fax_list.h"
#include "screens/courier/select_printer.h"
#include "screens/customers/customer.h"
#include "screens/dispatch/flex.h"
#include "screens/dispatch/quick.h"
#include "screens/history/form3.h"
#include "screens/history/statistics.h"
#include "screens/printing/print_opt.h"
#include "screens/printing/printer_adjust.h"
#include "screens/printing/qt_printer_facility.h"
#include "screens/settings/form2.h"
#include "screens/settings/shared_db.h"
#include "screens/settings/timer_form.h"
#include "screens/shell/mdi_form1.h"
#include "screens/warnings/opt_warn.h"
#include "screens/warnings/warning_lab.h"

// Only names, kinds and factories are recorded here; no screen is built. Each factory receives the
// registry and returns a new screen, except Statistics, which goes through its own make function.
void defineScreens(Screens& screens)
{
    screens.define(QStringLiteral("Form2"), Screens::Kind::Dialog,
                   [](Screens& s) { return new Form2(s); });
    screens.define(QStringLiteral("SharedDb"), Screens::Kind::Dialog,
                   [](Screens& s) { return new SharedDb(s); });
    screens.define(QStringLiteral("Flex"), Screens::Kind::Child,
                   [](Screens& s) { return new Flex(s); });
    screens.define(QStringLiteral("Quick"), Screens::Kind::Child,
                   [](Screens& s) { return new Quick(s); });
    screens.define(QStringLiteral("PrintOpt"), Screens::Kind::Dialog,
                   [](Screens& s) { return new PrintOpt(s); });
    screens.define(QStringLiteral("LabelDesign"), Screens::Kind::Child,
                   [](Screens& s) { return new LabelDesign(s); });
    screens.define(QStringLiteral("Customer"), Screens::Kind::Child,
                   [](Screens& s) { return new Customer(s); });
    screens.define(QStringLiteral("Form3"), Screens::Kind::Child,
                   [](Screens& s) { return new Form3(s); });
    screens.define(QStringLiteral("Statistics"), Screens::Kind::Child,
                   [](Screens& s) { return Statistics::make(s); });
    screens.define(QStringLiteral("TimerForm"), Screens::Kind::Dialog,
                   [](Screens& s) { return new TimerForm(s); });
    screens.define(QStringLiteral("PrintFaxList"), Screens::Kind::Dialog,
                   [](Screens& s) { return new PrintFaxList(s); });
    screens.define(QStringLiteral("selectprinter"), Screens::Kind::Dialog,
                   [](Screens& s) { return new selectprinter(s); });
    screens.define(QStringLiteral("WarningLab"), Screens::Kind::Window,
                   [](Screens& s) { return new WarningLab(s); });
    screens.define(QStringLiteral("OptWarn"), Screens::Kind::Dialog,
                   [](Screens& s) { return new OptWarn(s); });
    screens.define(QStringLiteral("CollectionCheck"), Screens::Kind::Child,
                   [](Screens& s) { return new CollectionCheck(s); });
}

// The lock is built from its path but not taken here; start calls tryLock.
Application::Application(const Seams& seams) : m_lock(seams.instanceLockPath), m_screens(seams) {}

// The main window is not deleted on close because MDIForm1 turns WA_DeleteOnClose off, so it is
// freed here. That includes the case where start refuses a second copy.
Application::~Application()
{
    delete m_main;
}

QString Application::defaultInstanceLockPath(const QString& dataFolder)
{
    // The per-session runtime folder when the platform has one, otherwise the temporary folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // One program per data folder: two desks on two folders may run side by side. The folder's
    // real path, so that a link to it or a second spelling meets the same lock.
    QString real = QDir(dataFolder).canonicalPath();
    // canonicalPath is empty when the folder does not exist yet, and the tidied spelling is used
    // instead: "data//desk/" becomes "data/desk".
    if (real.isEmpty())
        real = QDir::cleanPath(dataFolder);
    // This is the SHA-256 of the path in the local file encoding, as 64 hex digits. The first 16
    // digits name the lock file, so the name stays short and holds no path characters whatever the
    // folder.
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(real), QCryptographicHash::Sha256).toHex();
    return QDir(dir).filePath(QStringLiteral("tavrolet-%1.lock").arg(QLatin1String(key.left(16))));
}

std::unique_ptr<Application> Application::start(const Seams& seams)
{
    // Resources are registered first because identify and the windows load their artwork from ":/"
    // paths.
    Q_INIT_RESOURCE(tavrolet);
    identify();
    registerFontSubstitutes();
    keepFreedMemoryForReuse();
    DeferredIconStyle::install();

    std::unique_ptr<Application> app(new Application(seams));
    // The window is built before the lock is tried, so the refusal below can still close it.
    // Returning nullptr then lets the unique_ptr free the whole Application.
    app->m_main = new MDIForm1(app->m_screens);
    if (seams.printers) {
        // Told at the next turn of the event loop, not while the surface is being made.
        seams.printers->setOffsetsFile(
            seams.dataFile(QStringLiteral("Printers.ini")),
            [main = app->m_main, &screens = app->m_screens] {
                // The call is tied to the main window, so it is dropped if the window is gone
                // before the event loop turns.
                QTimer::singleShot(0, main, [&screens] { sayPrinterAdjustmentsDamaged(screens); });
            });
    }
    // Every screen is known before the lock check and before anything below asks the registry for
    // one.
    defineScreens(app->m_screens);

    if (!app->m_lock.tryLock()) {
        app->m_screens.messages().show(
            QStringLiteral("Tavrolet is already running!  You can only run one copy of "
                           "tavrolet at a time."),
            QStringLiteral("Error"), MessageService::Icon::Exclamation);
        app->m_main->close();
        return nullptr;
    }

    // This runs only after the lock is held, so a refused second copy never reaches it.
    SaveCompanyDetails(app->m_screens);
    Screens& screens = app->m_screens;
    // The alarm rings only once the window is up, never from inside start-up; its first check
    // reads the settings, so the dialog that holds them is not made before the window shows.
    app->m_main->setAfterTimerDialog([&screens] {
        // obtain may give nothing, and then the reload is skipped. Otherwise the form reads
        // Timer.txt again and reselects the saved time.
        if (auto* form = screens.obtain<TimerForm>()) {
            form->LoadTimerSettings();
            form->FillTimerForm();
        }
    });
    // One tick before showing lays out the strip and sets the caption. The alarm check is not set
    // yet, so this tick cannot ring.
    app->m_main->ClockTick();
    // Without a window manager (a bare X server) maximizing does nothing; filling the screen
    // first keeps the window whole there too.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        app->m_main->setGeometry(screen->availableGeometry());
    app->m_main->showMaximized();
    // The desk and alarm state move into the callback and persist across ticks; mutable lets
    // CheckCollectionAlarm change them.
    app->m_main->setAlarmCheck(
        [desk = ScreensAlarmDesk(screens), alarm = CollectionAlarm()]() mutable {
            CheckCollectionAlarm(desk, alarm);
        });
    // The one-second ticks start only now, with the window shown and the alarm check in place.
    app->m_main->startClock();
    // Consignments a job could not send to the shared history go once the window is up.
    QTimer::singleShot(0, app->m_main, [&screens] { sendWaitingHistory(screens.seams()); });
    return app;
}

QString Application::desktopFileName()
{
    return QStringLiteral(TAVROLET_DESKTOP_ID);
}

void Application::identify()
{
    QApplication::setApplicationName(applicationTitle());
    QGuiApplication::setDesktopFileName(desktopFileName());
    QApplication::setWindowIcon(QIcon(artwork(QStringLiteral(":/tavrolet.svg"), QSize(64, 64))));
}

int Application::run(MessageService& messages, bool perUser)
{
    const DataFolderChoice choice = datafolder::choose(
        QCoreApplication::arguments(), perUser, QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // An error from choosing skips prepare. Either error ends the run with exit code 2 before any
    // window exists.
    QString error = choice.error;
    if (error.isEmpty())
        datafolder::prepare(choice.folder, &error);
    if (!error.isEmpty()) {
        // Said on the terminal too: a command line typed there is answered there.
        fprintf(stderr, "%s\n", qPrintable(error));
        // identify runs first so that the message box carries the program's name and icon.
        identify();
        messages.show(error, QStringLiteral("Error"), MessageService::Icon::Exclamation);
        return 2;
    }

    // These objects live in this frame for the whole event loop, and seams keeps only pointers to
    // them.
    SystemClock clock;
    QtPrinterFacility printers;
    Seams seams;
    seams.dataFolder = choice.folder;
    seams.dataFolderNamed = choice.named;
    seams.messages = &messages;
    seams.clock = &clock;
    seams.printers = &printers;
    seams.locale = QLocale::system();
    seams.instanceLockPath = defaultInstanceLockPath(seams.dataFolder);
    seams.moduleFolder = QCoreApplication::applicationDirPath();

    const auto app = start(seams);
    // Another copy holds the lock: the refusal message has already been shown, and this copy exits
    // with 0.
    if (!app)
        return 0;
    return QApplication::exec();
}
