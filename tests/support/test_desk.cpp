/*
 * Assembles the Seams a test program starts with from the desk's own temporary folder, clock,
 * scripted messages, printers and files, then starts the program and keeps it in app. It also
 * reads and writes files by name inside that folder, including the company details file.
 */
#include "test_desk.h"

#include "file_tools.h"

TestDesk::TestDesk() = default;

Seams TestDesk::seams()
{
    Seams s;
    s.dataFolder = folder.path();
    s.messages = &messages;
    s.clock = &clock;
    // Printing goes to the fake printers unless realPrinters was set.
    s.printers = realPrinters ? realPrinters : &printers;
    s.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    s.files = systemFileDialogs ? nullptr : &files;
    // The lock file lives in the temporary folder, so desks in different tests never share a lock.
    s.instanceLockPath = folder.filePath(QStringLiteral("tavrolet.lock"));
    // Only a null moduleFolder, the default, falls back to the build's folder; an empty but
    // non-null string is passed on unchanged.
    s.moduleFolder = moduleFolder.isNull() ? QStringLiteral(TAVROLET_MODULE_FOLDER) : moduleFolder;
    return s;
}

Application& TestDesk::start()
{
    app = Application::start(seams());
    // qFatal ends the whole run, so callers may use the returned reference without checking it.
    if (!app)
        qFatal("the test program did not start");
    return *app;
}

void TestDesk::write(const QString& name, const QByteArray& bytes) const
{
    writeFile(file(name), bytes);
}

void TestDesk::nameTheCompany()
{
    // One CSV line of five quoted fields, with an empty fourth field.
    write(QStringLiteral("Address.txt"),
          "\"Acme Parcels\",\"1 Mill Lane\",\"Leeds\",\"\",\"LS1 4AB\"\r\n");
    // Loaded again from the file at its next use.
    if (app)
        screens().closeIfOpen(QStringLiteral("Form2"));
}

QByteArray TestDesk::read(const QString& name) const
{
    return readFile(file(name));
}
