#pragma once

#include <memory>

#include <QTemporaryDir>

#include "fake_printer_facility.h"
#include "fixed_clock.h"
#include "screens/shell/application.h"
#include "scripted_files.h"
#include "scripted_messages.h"

// A running program for one test: its own data folder, lock, clock and scripted messages.
struct TestDesk {
    QTemporaryDir folder;
    FixedClock clock;
    ScriptedMessages messages;
    FakePrinterFacility printers;
    ScriptedFiles files;
    // Set before start() to print through real printers instead of the fake.
    PrinterFacility* realPrinters = nullptr;
    // Set before start() for the system's file dialogs instead of the scripted files.
    bool systemFileDialogs = false;
    // Set before start() to load the modules from elsewhere than the build's own.
    QString moduleFolder;
    std::unique_ptr<Application> app;

    TestDesk();
    Seams seams();
    // Starts the program as the real one does; files to be read at start-up go in first.
    Application& start();
    QString file(const QString& name) const { return folder.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const;
    // Company details with a name, as a desk in use has, so that labels print without the
    // question about an empty return address. After start() it leaves start-up as it was.
    void nameTheCompany();
    QByteArray read(const QString& name) const;
    Screens& screens() { return app->screens(); }
};
