#pragma once

#include <QString>

// Where this desk keeps its customers and history: its own files (the default) or one
// PostgreSQL database that several desks share.
//
// Use: SharedSettings s = SharedSettings::load(dataFolder); if (s.shared) open a
// SharedDatabase(s). The dialog changes the fields and calls save(dataFolder, &error).
// Kept in the data folder's Settings.ini, section [SharedDatabase]; other sections of that
// file are left as they were. No password is ever kept here: the server's password comes from
// the standard PostgreSQL password file (~/.pgpass) or service file, read by the client library.
struct SharedSettings {
    bool shared = false; // false: this desk's own files
    QString host;        // a name, an address, or a socket folder starting with "/"
    int port = DefaultPort;
    QString database;
    QString user;
    // This desk's name in the shared history; the computer's name unless the file gives one.
    QString desk;
    // What in the file cannot be used as it stands (a port out of range), in plain words; no
    // connection is tried while it is set, rather than one somewhere the file did not name.
    QString problem;

    static constexpr int DefaultPort = 5432;
    static const QString& fileName(); // "Settings.ini"

    // A missing or damaged file reads as this desk's own files.
    static SharedSettings load(const QString& dataFolder);
    // Sets this section's keys in Settings.ini through a checked save; false with *error in
    // plain words when it could not be written or the file is damaged (the old file is then as
    // it was).
    bool save(const QString& dataFolder, QString* error) const;

    bool operator==(const SharedSettings&) const = default;
};
