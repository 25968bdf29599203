#include "core/shared/shared_settings.h"

#include <QDir>
#include <QSysInfo>

#include "core/common/checked_save.h"
#include "core/printing/ini_text.h"

namespace
{

const QString Section = QStringLiteral("SharedDatabase");
const QString Mode = QStringLiteral("Mode");
const QString Host = QStringLiteral("Host");
const QString Port = QStringLiteral("Port");
const QString Database = QStringLiteral("Database");
const QString User = QStringLiteral("User");
const QString Desk = QStringLiteral("Desk");
const QString SharedMode = QStringLiteral("shared");
const QString LocalMode = QStringLiteral("local");

} // namespace

const QString& SharedSettings::fileName()
{
    static const QString name = QStringLiteral("Settings.ini");
    return name;
}

SharedSettings SharedSettings::load(const QString& dataFolder)
{
    const initext::Document doc = initext::read(QDir(dataFolder).filePath(fileName()));
    SharedSettings s;
    s.host = doc.value(Section, Host);
    s.database = doc.value(Section, Database);
    s.user = doc.value(Section, User);
    s.desk = doc.value(Section, Desk);
    if (s.desk.isEmpty())
        s.desk = QSysInfo::machineHostName();
    bool ok = false;
    const int port = doc.value(Section, Port).trimmed().toInt(&ok);
    if (ok && port > 0 && port <= 65535)
        s.port = port;
    // Shared only when the file says so and names a database to share.
    s.shared = doc.value(Section, Mode) == SharedMode && !s.database.isEmpty();
    return s;
}

bool SharedSettings::save(const QString& dataFolder, QString* error) const
{
    const QString path = QDir(dataFolder).filePath(fileName());
    QList<initext::Entry> entries;
    for (const initext::Entry& e : initext::read(path).entries)
        if (e.section != Section)
            entries.append(e);
    entries.append({Section, Mode, shared ? SharedMode : LocalMode});
    entries.append({Section, Host, host});
    entries.append({Section, Port, QString::number(port)});
    entries.append({Section, Database, database});
    entries.append({Section, User, user});
    if (!desk.isEmpty())
        entries.append({Section, Desk, desk});
    return CheckedSave::save(path, initext::format(entries), error);
}
