#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its files. Built to be run from its own folder it keeps them beside
// itself; built for a system-wide install (where that folder belongs to root) in the user's
// data folder. `--data-folder DIR` names another folder in either build.
struct DataFolderChoice {
    QString folder;
    QString error;      // why the command line cannot be followed; the folder is empty then
    bool named = false; // the folder is not the program's own, so Help says where it is
};

namespace datafolder
{

// arguments as QCoreApplication gives them, the program's name first; userDataHome is
// $XDG_DATA_HOME, else ~/.local/share.
DataFolderChoice choose(const QStringList& arguments, bool perUser, const QString& programFolder,
                        const QString& userDataHome);

// Makes the folder when it is missing and proves a file can be written there. On failure,
// the sentence the user is shown; nothing is left behind.
bool prepare(const QString& folder, QString* error);

} // namespace datafolder
