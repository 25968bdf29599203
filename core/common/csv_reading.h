#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

// Reading CSV as spreadsheets, shops and other programs write it: the encoding (UTF-16 with
// its byte order mark, UTF-8 with or without one, else Windows-1252), the separator (comma,
// semicolon or tab) and RFC 4180 quoting (separators, doubled quotes, line breaks inside a
// quoted field). Shared by every import that takes such files.
namespace csvreading
{

// A whole file's bytes; false with "<path> cannot be read: <reason>" in error when it cannot be.
bool readWhole(const QString& path, QByteArray* bytes, QString* error);

// The file's bytes as text, and the encoding's name ("UTF-8", "UTF-16 LE", ...). False for
// bytes that are no text: a cut UTF-16 file, or control characters no text file holds.
bool decode(QByteArrayView bytes, QString* text, QString* encoding);

// The separator of the first record: whichever of comma, semicolon and tab occurs most
// outside quotes; a comma when none does.
QChar detectSeparator(QStringView text);

// Hands each record to take, one at a time, with the 1-based number of the line it starts on
// (a quoted line break moves later records down a line). Every record has at least one field.
// As spreadsheets read it, text after a closing quote is kept and a quote inside an unquoted
// field (12" pipe) is a plain character.
void parse(QStringView text, QChar separator,
           const std::function<void(QStringList& row, int line)>& take);

// Nothing but blanks in any field: a line a spreadsheet leaves between records.
bool blank(const QStringList& row);

// A heading as headings are compared: letter case, spaces and punctuation left out, so
// "Post / ZIP" is "postzip" and "Address Line 1" is "addressline1".
QString headingKey(const QString& heading);

// "comma", "semicolon" or "tab", for what a preview tells.
QString separatorName(QChar separator);

} // namespace csvreading
