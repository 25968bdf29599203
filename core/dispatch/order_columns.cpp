/*
 * Keeps one "hash columns" line per set of headings in a text file. recall looks for the line
 * whose hash matches and rejects it when it is malformed or names a column the headings lack.
 * remember rewrites the whole file, dropping that hash's old line and adding the new one at the
 * end.
 */
#include "core/dispatch/order_columns.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "core/common/checked_save.h"

namespace ordercolumns
{

namespace
{

// Headings compare whole, letter case and spaces included: another layout is another shop.
QByteArray key(const QStringList& headings)
{
    // The 0x1F separator keeps ["a b","c"] and ["a","b c"] apart, which a space join would merge
    // into one key.
    return QCryptographicHash::hash(headings.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha1)
        .toHex();
}

QList<QByteArray> lines(const QString& dataFolder)
{
    QFile file(path(dataFolder));
    // A missing or unreadable file reads as no lines, so recall finds nothing and remember starts
    // a new file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> kept;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            kept << line.trimmed();
    return kept;
}

} // namespace

QString path(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("OrderColumns.txt"));
}

std::optional<OrderFile::Mapping> recall(const QString& dataFolder, const QStringList& headings)
{
    const QByteArray wanted = key(headings);
    for (const QByteArray& line : lines(dataFolder)) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2 || parts[0] != wanted)
            continue;
        const QList<QByteArray> columns = parts[1].split(',');
        // Only the first line with this hash is read; if it has the wrong length the answer is
        // nothing, and later lines are not tried.
        if (columns.size() != OrderFile::FieldCount)
            return std::nullopt;
        OrderFile::Mapping mapping;
        for (int f = 0; f < OrderFile::FieldCount; ++f) {
            bool ok = false;
            mapping[f] = columns[f].toInt(&ok);
            // -1 means no column. Anything at or past the heading count is rejected, e.g. 5 with
            // five headings.
            if (!ok || mapping[f] < -1 || mapping[f] >= headings.size())
                return std::nullopt;
        }
        return mapping;
    }
    return std::nullopt;
}

bool remember(const QString& dataFolder, const QStringList& headings,
              const OrderFile::Mapping& mapping, QString* error)
{
    const QByteArray wanted = key(headings);
    QByteArray text;
    for (const QByteArray& line : lines(dataFolder))
        if (!line.startsWith(wanted + ' '))
            text += line + "\r\n";
    QByteArrayList columns;
    for (const int c : mapping)
        columns << QByteArray::number(c);
    text += wanted + ' ' + columns.join(',') + "\r\n";
    return CheckedSave::save(path(dataFolder), text, error);
}

} // namespace ordercolumns
