/*
 * Keeps the outbox as a text file of record lines. append() and setAside() turn entries into lines
 * with lineOf() and add them through appendBytes(), which writes them in one go after cutting off
 * a torn last line. read() splits the file back into entries and gives back lines of the wrong
 * field count as damaged. Notices and the last failure told live in small files in the outbox's
 * directory: takeNotices() deletes its file once read, and failuresOver() deletes the failure
 * file.
 */
#include "core/history/history_outbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "core/common/code_page.h"
#include "core/common/job_failure.h"
#include "core/dispatch/record_field.h"
#include "core/dispatch/record_line.h"

namespace
{

// Position of the identity field, right after the record's own fields, so a line that has one
// holds FieldCount + 1 fields.
constexpr int IdentField = DispatchRecord::FieldCount;

// The fields of one line (its line end taken off).
QList<QByteArrayView> fieldsOf(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    const char* p = line.data();
    const char* end = p + line.size();
    while (p != end) {
        const recordline::FieldBounds f = recordline::findField(p, end, true);
        // Stops at the first field that findField does not report as found; the fields before it
        // are still returned.
        if (f.outcome != recordline::FieldBounds::Found)
            break;
        fields << QByteArrayView(f.textBegin, f.textEnd);
        p = f.next;
    }
    return fields;
}

// Appends bytes to a file in one write. A last line without its line end is first cut off:
// only a torn append leaves one. On failure the file is cut back to what it held.
bool appendBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        *error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    qint64 size = file.size();
    // When the last byte is not a line end, the file is cut back to just after its last line end.
    // A file with no line end at all is cut to empty, because lastIndexOf gives -1 and size
    // becomes 0.
    if (size > 0) {
        file.seek(size - 1);
        if (file.read(1) != "\n") {
            file.seek(0);
            const QByteArray all = file.readAll();
            size = all.lastIndexOf('\n') + 1;
            if (!file.resize(size)) {
                *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
                return false;
            }
        }
    }
    // After a failed seek, a short write or a failed flush, the file is resized to its length
    // before this write, so no partial line is left.
    if (!file.seek(size) || file.write(bytes) != bytes.size() || !file.flush()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        file.resize(size);
        return false;
    }
    file.close();
    return true;
}

// Gives the record's fields, then the identity, then the reason when one is given, as one encoded
// line.
QByteArray lineOf(const HistoryOutbox::Entry& entry, const QString* reason = nullptr)
{
    QStringList fields = entry.record.fields();
    fields << entry.ident;
    if (reason)
        fields << *reason;
    return recordline::encode(fields);
}

} // namespace

HistoryOutbox::HistoryOutbox(QString path) : m_path(std::move(path)) {}

QString HistoryOutbox::besideFile(const char* name) const
{
    // The other files are kept in the outbox's own directory.
    return QFileInfo(m_path).dir().filePath(QString::fromLatin1(name));
}

QString HistoryOutbox::setAsidePath() const
{
    return besideFile("historyrefused.txt");
}

QString HistoryOutbox::noticesPath() const
{
    return besideFile("historynotices.txt");
}

QString HistoryOutbox::newIdent()
{
    // A random UUID in text form, without braces.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool HistoryOutbox::read(std::vector<Entry>& entries, std::vector<Refused>& damaged,
                         QString* error) const
{
    QFile file(m_path);
    // A missing file is an empty outbox, not an error.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray all = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    for (qsizetype from = 0; from < all.size();) {
        const qsizetype end = all.indexOf('\n', from);
        if (end < 0)
            break; // torn
        QByteArrayView line = QByteArrayView(all).sliced(from, end - from);
        from = end + 1;
        // A line end of \r\n is taken off whole.
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArrayView> fields = fieldsOf(line);
        // Blank lines, and lines whose first field cannot be found, are skipped without being
        // reported.
        if (fields.isEmpty())
            continue;
        Entry entry;
        // Only the first FieldCount fields fill the record; fields past the identity are not kept.
        for (int i = 0; i < std::min<int>(fields.size(), DispatchRecord::FieldCount); ++i)
            entry.record.field(i) = codepage::fromWindows1252(fields[i]);
        if (fields.size() > IdentField)
            entry.ident = codepage::fromWindows1252(fields[IdentField]);
        // A whole entry has exactly FieldCount fields (no identity) or one more (with one). A
        // 19-field line with a reason, or a 10-field line, comes back as damaged with the fields
        // it had.
        if (fields.size() == DispatchRecord::FieldCount || fields.size() == IdentField + 1)
            entries.push_back(std::move(entry));
        else
            damaged.push_back(
                {std::move(entry), QStringLiteral("The line in %1 is not a whole record.")
                                       .arg(QFileInfo(m_path).fileName())});
    }
    return true;
}

qsizetype HistoryOutbox::count() const
{
    std::vector<Entry> entries;
    std::vector<Refused> damaged;
    QString error;
    // A read error is ignored here. read() fails before adding anything, so an unreadable file
    // counts as zero, and damaged lines count like waiting ones.
    read(entries, damaged, &error);
    return qsizetype(entries.size() + damaged.size());
}

void HistoryOutbox::append(const std::vector<Entry>& entries) const
{
    QByteArray bytes;
    for (const Entry& e : entries)
        bytes += lineOf(e);
    QString error;
    // An empty list writes nothing and cannot fail.
    if (!bytes.isEmpty() && !appendBytes(m_path, bytes, &error))
        throw JobFailure(error);
}

bool HistoryOutbox::clear() const
{
    return !QFile::exists(m_path) || QFile::resize(m_path, 0);
}

bool HistoryOutbox::setAside(const std::vector<Refused>& refused, QString* error) const
{
    QByteArray bytes;
    for (const Refused& r : refused)
        bytes += lineOf(r.entry, &r.reason);
    return bytes.isEmpty() || appendBytes(setAsidePath(), bytes, error);
}

void HistoryOutbox::notify(const QString& text) const
{
    QString error;
    QString line = text;
    line.replace(u'\n', u' ');
    // Line ends in the text become spaces so each notice stays on one line; a failed write is
    // ignored.
    appendBytes(noticesPath(), line.toUtf8() + '\n', &error);
}

QStringList HistoryOutbox::takeNotices(const QString& outboxPath)
{
    QFile file(HistoryOutbox(outboxPath).noticesPath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    file.close();
    // The file is removed after reading, so each notice is given back once.
    file.remove();
    QStringList notices;
    for (const QByteArray& line : all.split('\n'))
        if (!line.isEmpty())
            notices << QString::fromUtf8(line);
    return notices;
}

bool HistoryOutbox::firstTellingOf(const QString& failure) const
{
    QFile said(besideFile("historyoutbox.said"));
    // If the stored text equals this failure, it was already told and the file is left as it is.
    // Otherwise the new failure replaces it, and true is returned even if that write fails.
    if (said.open(QIODevice::ReadOnly) && QString::fromUtf8(said.readAll()) == failure)
        return false;
    said.close();
    if (said.open(QIODevice::WriteOnly | QIODevice::Truncate))
        said.write(failure.toUtf8());
    return true;
}

void HistoryOutbox::failuresOver() const
{
    // Removing the stored failure makes the next failure news again.
    QFile::remove(besideFile("historyoutbox.said"));
}
