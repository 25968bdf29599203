#pragma once

#include <QDir>
#include <QLocale>
#include <QString>

class Clock;
class FileChooser;
class MessageService;
class PrinterFacility;

// Everything outside the process, built once by the program (or by a test) and handed to
// the screens.
struct Seams {
    QString dataFolder; // holds history.txt, Address.txt, Timer.txt, db1.mdb, ...
    bool dataFolderNamed = false; // not the program's own folder: Help says where it is
    MessageService* messages = nullptr;
    Clock* clock = nullptr;
    PrinterFacility* printers = nullptr; // the installed printers and the current one
    QLocale locale;
    QString instanceLockPath;     // one running program per lock file
    FileChooser* files = nullptr; // none: the system's file dialogs
    QString moduleFolder;         // the modules loaded on first use; empty: the program's own

    QString dataFile(const QString& name) const { return QDir(dataFolder).filePath(name); }
};
