#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// CSV for spreadsheets (not the record lines of the program's own files): UTF-8 with a byte
// order mark so that spreadsheets pick the encoding, every field quoted, CR LF line ends.
namespace csvtext
{

// A value a spreadsheet would take as a formula (one starting with =, +, -, @, a tab or a
// carriage return, also behind apostrophes) gets one more apostrophe in front, so that it is
// shown as text; unguarded takes exactly that apostrophe off again.
QString guarded(const QString& value);
QString unguarded(const QString& value);

// A cell of a table. A number is written as the number, so a negative sum stays a number;
// only text is guarded (a cell said to be a number that does not read as one is text).
struct Cell {
    QString text;
    bool number = false;
};

// Every field taken as text.
QByteArray document(const QList<QStringList>& rows);
QByteArray document(const QList<QList<Cell>>& rows);
// Written whole through CheckedSave: a failed save leaves any old file as it was, and the
// error names the path.
bool save(const QString& path, const QByteArray& bytes, QString* error);

} // namespace csvtext
