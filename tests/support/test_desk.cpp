#include "test_desk.h"

#include "file_tools.h"

TestDesk::TestDesk() = default;

Seams TestDesk::seams()
{
    Seams s;
    s.dataFolder = folder.path();
    s.messages = &messages;
    s.clock = &clock;
    s.printers = realPrinters ? realPrinters : &printers;
    s.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    s.files = systemFileDialogs ? nullptr : &files;
    s.instanceLockPath = folder.filePath(QStringLiteral("tavrolet.lock"));
    s.moduleFolder = moduleFolder.isNull() ? QStringLiteral(TAVROLET_MODULE_FOLDER) : moduleFolder;
    return s;
}

Application& TestDesk::start()
{
    app = Application::start(seams());
    if (!app)
        qFatal("the test program did not start");
    return *app;
}

void TestDesk::write(const QString& name, const QByteArray& bytes) const
{
    writeFile(file(name), bytes);
}

QByteArray TestDesk::read(const QString& name) const
{
    return readFile(file(name));
}
