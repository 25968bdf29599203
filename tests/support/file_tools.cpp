/*
 * Reads and writes test files whole, and converts records to and from record lines through
 * recordline::encode and RecordLineReader.
 */
#include "file_tools.h"

#include <QFile>

#include "core/dispatch/record_line.h"

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that exists but is empty gives the same empty result as one that cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write stops the test just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test file %s", qPrintable(path));
}

QByteArray recordLines(const QList<QStringList>& records)
{
    QByteArray bytes;
    for (const QStringList& r : records)
        bytes += recordline::encode(r);
    return bytes;
}

QByteArray recordLines(const QList<DispatchRecord>& records)
{
    QByteArray bytes;
    for (const DispatchRecord& r : records)
        bytes += recordline::encode(r.fields());
    return bytes;
}

QList<DispatchRecord> recordsIn(const QString& path)
{
    QFile file(path);
    QList<DispatchRecord> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    RecordLineReader reader(file);
    while (!reader.atEnd())
        out.append(reader.readRecord());
    return out;
}
