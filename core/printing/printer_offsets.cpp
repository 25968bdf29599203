/*
 * Reads and writes the printer offsets INI file through initext, in the array layout QSettings
 * uses. read gathers the Printers entries by number and keeps every entry that has a name. It
 * marks the file damaged for a bad key or field, a missing name, an unreadable value, or a size
 * that does not match the count. store reads the file again, replaces or appends one printer's
 * tidied offset, and writes every entry again through CheckedSave, renumbered from 1.
 */
#include "core/printing/printer_offsets.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/printing/ini_text.h"
#include "core/common/checked_save.h"

namespace
{

const QString Group = QStringLiteral("Printers");
const QString Name = QStringLiteral("Name");
const QString Horizontal = QStringLiteral("Horizontal");
const QString Vertical = QStringLiteral("Vertical");
const QString Size = QStringLiteral("size");

// Within the limits, to a tenth; anything unreadable counts as no offset.
double tidy(double millimetres)
{
    // NaN and infinities become 0 instead of being bounded.
    if (!std::isfinite(millimetres))
        return 0;
    // Bounded before rounding: 12.34 becomes 10.0, and -3.46 becomes -3.5.
    const double bounded = qBound(-PrinterOffset::Limit, millimetres, PrinterOffset::Limit);
    return std::round(bounded * 10) / 10;
}

// What the file holds under one entry number.
struct Found {
    // Optional so that a Name written empty is told apart from no Name line at all.
    std::optional<QString> name;
    QString horizontal;
    QString vertical;
};

bool readMillimetres(const QString& text, double& value)
{
    // A field with no line leaves the value at its default 0 and is not damage; only text that is
    // not a number counts as damage.
    if (text.isNull())
        return true;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    value = ok ? tidy(v) : 0;
    return ok;
}

} // namespace

PrinterOffsets::PrinterOffsets(const QString& iniPath) : m_path(iniPath)
{
    read();
}

void PrinterOffsets::read()
{
    const initext::Document doc = initext::read(m_path);
    m_damaged = doc.damaged;
    // Only numbers that stand in the file become entries: the map grows with the file, never
    // with a number read from it.
    std::map<qulonglong, Found> found;
    QString size;
    for (const initext::Entry& e : doc.entries) {
        if (e.section != Group)
            continue;
        if (e.key == Size) {
            size = e.value;
            continue;
        }
        // Keys look like 3\Name: the number before the backslash picks the entry, and the rest is
        // the field.
        const qsizetype slash = e.key.indexOf(u'\\');
        bool numbered = false;
        const qulonglong number = e.key.left(slash).toULongLong(&numbered);
        const QString field = e.key.mid(slash + 1);
        // slash <= 0 covers both no backslash (-1) and a key starting with one. Number 0 is
        // refused because the array counts from 1.
        if (slash <= 0 || !numbered || number == 0) {
            m_damaged = true;
            continue;
        }
        // Lines with the same number merge into one entry, and a later line for the same field
        // overwrites an earlier one.
        Found& f = found[number];
        if (field == Name)
            f.name = e.value;
        else if (field == Horizontal)
            f.horizontal = e.value;
        else if (field == Vertical)
            f.vertical = e.value;
        else
            m_damaged = true;
    }
    // std::map walks the numbers in ascending order, so entries come out in number order whatever
    // order their lines stood in.
    for (const auto& [number, f] : found) {
        if (!f.name) {
            m_damaged = true;
            continue;
        }
        Entry entry{*f.name, {}};
        // If the horizontal value fails to read, || skips the vertical one, which then stays 0.
        // The entry is kept either way.
        if (!readMillimetres(f.horizontal, entry.offset.horizontal) ||
            !readMillimetres(f.vertical, entry.offset.vertical))
            m_damaged = true;
        m_entries.append(entry);
    }
    // A file with no entries and no size line is fine. Otherwise size must be a number equal to
    // the count of distinct entry numbers: entries 1 and 3 with size=2 pass, while size=3 marks
    // the file damaged.
    if (!found.empty() || !size.isNull()) {
        bool counted = false;
        if (size.toULongLong(&counted) != found.size() || !counted)
            m_damaged = true;
    }
}

QByteArray PrinterOffsets::encode(const QList<Entry>& entries)
{
    // The layout QSettings gives an array, so that earlier versions read the file too.
    QList<initext::Entry> lines;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Numbers restart at 1 with no gaps, whatever numbers the entries had when read.
        const QString n = QString::number(i + 1) + u'\\';
        lines.append(
            {Group, n + Horizontal, QString::number(entries[i].offset.horizontal, 'f', 1)});
        lines.append({Group, n + Name, entries[i].printer});
        lines.append({Group, n + Vertical, QString::number(entries[i].offset.vertical, 'f', 1)});
    }
    lines.append({Group, Size, QString::number(entries.size())});
    return initext::format(lines);
}

std::optional<PrinterOffset> PrinterOffsets::of(const QString& printer) const
{
    for (const Entry& e : m_entries) {
        if (e.printer == printer)
            return e.offset;
    }
    return std::nullopt;
}

bool PrinterOffsets::store(const QString& printer, const PrinterOffset& offset, QString* error)
{
    // What the file holds now, in case it changed since this was made.
    PrinterOffsets now(m_path);
    QList<Entry> entries = now.m_entries;
    // Tidied first, so the kept values equal what a later read of the written file gives back.
    const PrinterOffset tidied{tidy(offset.horizontal), tidy(offset.vertical)};
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& e) { return e.printer == printer; });
    if (it != entries.end())
        it->offset = tidied;
    else
        entries.append(Entry{printer, tidied});

    // On failure, m_entries and m_damaged keep the state read at construction.
    if (!CheckedSave::save(m_path, encode(entries), error))
        return false;
    m_entries = entries;
    // The file was just written from readable entries only, so it no longer counts as damaged.
    m_damaged = false;
    return true;
}
