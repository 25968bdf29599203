/*
 * Decides which folder the program keeps its files in and checks that folder before it is used.
 * choose() walks the command line after the program's name and stops at the first error. It
 * accepts only --data-folder, either with the folder as the next argument or in the form
 * --data-folder=DIR. With no folder named, it picks the per-user folder or the program's own.
 * prepare() then makes the folder and writes a probe file to prove that files can be written
 * there.
 */
#include "core/shell/data_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace
{

const QString Option = QStringLiteral("--data-folder");
const QString NeedsFolder = QStringLiteral("The option --data-folder needs the folder that holds "
                                           "Tavrolet's files, e.g. --data-folder /srv/dispatch.");

// Builds the sentence for every failure of prepare(), with the folder shown in the platform's
// separators.
QString cannotUse(const QString& folder, const QString& why)
{
    return QStringLiteral("Tavrolet cannot keep its files in \"%1\": %2. Tavrolet ends.")
        .arg(QDir::toNativeSeparators(folder), why);
}

} // namespace

DataFolderChoice datafolder::choose(const QStringList& arguments, bool perUser,
                                    const QString& programFolder, const QString& userDataHome)
{
    DataFolderChoice choice;
    QString named;
    // Index 0 is the program's name and is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        QString value;
        if (a == Option) {
            // When "--data-folder" is the last argument, or is followed by an empty argument, it
            // is reported as an error rather than taking nothing.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                choice.error = NeedsFolder;
                return choice;
            }
            value = arguments.at(++i);
        } else if (a.startsWith(Option + QLatin1Char('='))) {
            value = a.mid(Option.size() + 1);
            if (value.isEmpty()) {
                choice.error = NeedsFolder;
                return choice;
            }
        } else {
            choice.error = QStringLiteral("Tavrolet does not know the option \"%1\". Its one "
                                          "option is --data-folder FOLDER.")
                               .arg(a);
            return choice;
        }
        // Named twice is a slip that would otherwise pick one of the two silently.
        if (!named.isEmpty() && QDir::cleanPath(named) != QDir::cleanPath(value)) {
            choice.error = QStringLiteral("The option --data-folder is given twice, with two "
                                          "folders: \"%1\" and \"%2\".")
                               .arg(named, value);
            return choice;
        }
        named = value;
    }
    if (!named.isEmpty()) {
        // A relative folder is made absolute against the current working directory.
        choice.folder = QDir::cleanPath(QFileInfo(named).absoluteFilePath());
        choice.named = true;
    } else if (perUser) {
        choice.folder = QDir::cleanPath(QDir(userDataHome).filePath(QStringLiteral("Tavrolet")));
        choice.named = true;
    } else {
        // The program's own folder is used as given, without cleanPath, and named stays false.
        choice.folder = programFolder;
    }
    return choice;
}

bool datafolder::prepare(const QString& folder, QString* error)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        *error = cannotUse(folder, QStringLiteral("it is a file, not a folder"));
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *error = cannotUse(folder, QStringLiteral("the folder cannot be made"));
        return false;
    }
    // QTemporaryFile fills in the XXXXXX, and it removes the probe when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tavrolet-XXXXXX")));
    if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush()) {
        *error = cannotUse(
            folder, QStringLiteral("a file cannot be written there (%1)").arg(probe.errorString()));
        return false;
    }
    return true;
}
