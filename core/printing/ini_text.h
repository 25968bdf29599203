#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The INI text of the small settings files (Printers.ini, pdf.ini): [sections] of key=value
// lines in UTF-8, values escaped as QSettings writes them, so files it wrote read the same.
// A comma in a value is part of it: a value is one text, never a list.
namespace initext
{

struct Entry {
    QString section;
    QString key; // as in the file, e.g. "1\Name"
    QString value;
    bool operator==(const Entry&) const = default;
};

struct Document {
    QList<Entry> entries; // in file order
    // Lines that are neither a section, a key=value, a comment nor blank, or a file too long
    // to be one of these: what could be read is in entries.
    bool damaged = false;

    // The last value of that key; a null string when there is none.
    QString value(const QString& section, const QString& key) const;
};

// Far beyond any real file; what stands past it is not read.
constexpr qint64 MaxBytes = 1024 * 1024;

Document parse(QByteArrayView bytes);
// A missing file reads as empty, not damaged; one that cannot be read is damaged.
Document read(const QString& path);
QByteArray format(const QList<Entry>& entries);

// Sets the keys of changes in the file at path, keeping every other line (other sections and
// keys, comments, blank lines) as it was; a change with a null value removes its key. A file
// that cannot be read whole or holds damaged lines is left as it is: false, with *error naming
// the file and saying that removing it resets those settings. Written through a checked save.
bool update(const QString& path, const QList<Entry>& changes, QString* error);

} // namespace initext
