#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The 8-bit code page of every text file the program keeps: Windows-1252, both ways.
namespace codepage
{

// Characters the code page lacks are written as '?'.
QByteArray toWindows1252(QStringView text);
// The text in the code page, or nothing when it holds a character the code page lacks: what
// no file can hold.
std::optional<QByteArray> toWindows1252Exactly(QStringView text);
QString fromWindows1252(QByteArrayView bytes);

// The characters of the text that the code page lacks, each once, in the order they come.
QString lackedCharacters(QStringView text);

} // namespace codepage
