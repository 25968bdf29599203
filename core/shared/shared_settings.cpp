/*
 * Reads and writes the choice between this desk's own files and a shared database, kept in the
 * data folder's Settings.ini under section SharedDatabase. load() reads each key through initext,
 * puts the computer's name in for a blank desk, checks the port and then decides the mode. save()
 * hands all six keys to initext::update in one call.
 */
#include "core/shared/shared_settings.h"

#include <QDir>
#include <QSysInfo>

#include "core/common/checked_save.h"
#include "core/printing/ini_text.h"

namespace
{

// The key names are used by both load() and save(), so renaming one changes what both read and
// write.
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
    // A missing or blank Desk key falls back to the computer's host name.
    if (s.desk.isEmpty())
        s.desk = QSysInfo::machineHostName();
    const QString portText = doc.value(Section, Port).trimmed();
    bool ok = false;
    const int port = portText.toInt(&ok);
    // For example, "5433" is kept. "0", "70000" or "abc" leave DefaultPort in place and set
    // problem. A missing or blank entry keeps DefaultPort and sets no problem.
    if (ok && port > 0 && port <= 65535)
        s.port = port;
    else if (!portText.isEmpty())
        s.problem = QStringLiteral("The port in %1, %2, is not a port number (1 to 65535).")
                        .arg(fileName(), portText);
    // Shared only when the file says so and names a database to share.
    s.shared = doc.value(Section, Mode) == SharedMode && !s.database.isEmpty();
    // The Mode test is case-sensitive, so "Shared" reads as local, as does "shared" with an empty
    // Database.
    return s;
}

// The port is written as a number even when it is the default, and Mode is written as "local"
// whenever shared is false.
bool SharedSettings::save(const QString& dataFolder, QString* error) const
{
    // Only this section's keys change: other sections and comments stay as they were.
    return initext::update(QDir(dataFolder).filePath(fileName()),
                           {{Section, Mode, shared ? SharedMode : LocalMode},
                            {Section, Host, host},
                            {Section, Port, QString::number(port)},
                            {Section, Database, database},
                            {Section, User, user},
                            {Section, Desk, desk.isEmpty() ? QString() : desk}},
                           error);
}
