#include "test_desk.h"

#include <QFile>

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
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
}

QByteArray TestDesk::read(const QString& name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
