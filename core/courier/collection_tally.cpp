#include "core/courier/collection_tally.h"

#include <QDir>
#include <QFile>

#include "core/courier/collection_list.h"

namespace
{

// The file's first line is the day it counts; then "+" and a number for a scan, "-" and a
// number for one taken back, one a line, in UTF-8.
QByteArray dayLine(QDate day)
{
    return day.toString(Qt::ISODate).toLatin1() + '\n';
}

} // namespace

QString CollectionTally::scanFile(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("CollectionScans.txt"));
}

CollectionTally::CollectionTally(QList<DispatchRecord> consignments, const QString& dataFolder,
                                 QDate today)
    : m_path(scanFile(dataFolder)), m_today(today)
{
    for (DispatchRecord& r : consignments) {
        Item item;
        item.packages = collectionlist::packages(r);
        item.record = std::move(r);
        m_index.insert(item.record.ConsigNo, int(m_items.size()));
        m_packages += item.packages;
        m_items.append(std::move(item));
    }

    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    if (lines.value(0) + '\n' != dayLine(m_today)) {
        // Another day's collection: over and done with.
        if (!file.remove())
            m_error = file.errorString();
        return;
    }
    // What was counted before goes by the same rules as a scan now; a line cut short by a
    // crash has no line end and is not taken.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const auto found = m_index.constFind(QString::fromUtf8(line.mid(1)));
        if (found == m_index.cend())
            continue;
        Item& item = m_items[*found];
        if (line.startsWith('+') && !item.complete()) {
            ++item.scanned;
            ++m_scanned;
        } else if (line.startsWith('-') && item.scanned > 0) {
            --item.scanned;
            --m_scanned;
        }
    }
}

bool CollectionTally::append(const QByteArray& line)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        m_error = file.errorString();
        return false;
    }
    qint64 before = file.size();
    // A line torn by a crash (no line end) never counted: it is cut off, as the new line
    // would join it.
    if (before > 0) {
        const QByteArray held = file.readAll();
        if (!held.endsWith('\n')) {
            before = held.lastIndexOf('\n') + 1;
            if (!file.resize(before)) {
                m_error = file.errorString();
                return false;
            }
        }
    }
    QByteArray bytes = line;
    if (before == 0)
        bytes.prepend(dayLine(m_today));
    if (!file.seek(before) || file.write(bytes) != bytes.size() || !file.flush()) {
        m_error = file.errorString();
        file.resize(before);
        return false;
    }
    m_error.clear();
    return true;
}

CollectionTally::Scan CollectionTally::scan(const QString& text)
{
    const QString number = text.trimmed();
    const auto found = m_index.constFind(number);
    if (found == m_index.cend())
        return {Outcome::Unknown, -1};
    Item& item = m_items[*found];
    if (item.complete())
        return {Outcome::Excess, *found};
    if (!append('+' + number.toUtf8() + '\n'))
        return {Outcome::NotKept, *found};
    ++item.scanned;
    ++m_scanned;
    return {Outcome::Counted, *found};
}

bool CollectionTally::undo(int index)
{
    if (index < 0 || index >= m_items.size() || m_items[index].scanned == 0)
        return false;
    Item& item = m_items[index];
    if (!append('-' + item.record.ConsigNo.toUtf8() + '\n'))
        return false;
    --item.scanned;
    --m_scanned;
    return true;
}
