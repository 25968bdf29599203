/*
 * Keeps each printer's offset in an INI file as a QSettings array, each item holding a printer
 * name and two millimetre values. Every lookup and every store opens the file afresh. store reads
 * the whole array, replaces or appends the one printer's entry, then removes the group and writes
 * it all back in order. Both reading and storing pass values through tidy, so bad or overlarge
 * values never leave this code.
 */
#include "printing/printer_offsets.h"

#include <algorithm>
#include <cmath>

#include <QList>
#include <QSettings>

namespace
{

const QString Group = QStringLiteral("Printers");
const QString Name = QStringLiteral("Name");
const QString Horizontal = QStringLiteral("Horizontal");
const QString Vertical = QStringLiteral("Vertical");

struct Entry {
    QString printer;
    PrinterOffset offset;
};

// Within the limits, to a tenth; anything unreadable counts as no offset.
double tidy(double millimetres)
{
    // NaN and infinity count as 0 here rather than reaching qBound.
    if (!std::isfinite(millimetres))
        return 0;
    const double bounded = qBound(-PrinterOffset::Limit, millimetres, PrinterOffset::Limit);
    // Rounds to a tenth: 3.14 becomes 31.4, rounds to 31, and comes back as 3.1; 12.0 is first
    // bounded to 10.
    return std::round(bounded * 10) / 10;
}

double readMillimetres(const QSettings& settings, const QString& key)
{
    bool ok = false;
    const double value = settings.value(key).toString().toDouble(&ok);
    return ok ? tidy(value) : 0;
}

QList<Entry> readAll(QSettings& settings)
{
    QList<Entry> entries;
    const int count = settings.beginReadArray(Group);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        entries.append(
            Entry{settings.value(Name).toString(),
                  {readMillimetres(settings, Horizontal), readMillimetres(settings, Vertical)}});
    }
    settings.endArray();
    return entries;
}

} // namespace

PrinterOffsets::PrinterOffsets(const QString& iniPath) : m_path(iniPath) {}

std::optional<PrinterOffset> PrinterOffsets::of(const QString& printer) const
{
    QSettings settings(m_path, QSettings::IniFormat);
    for (const Entry& e : readAll(settings)) {
        // The first entry with exactly that name wins; the match is case-sensitive.
        if (e.printer == printer)
            return e.offset;
    }
    return std::nullopt;
}

bool PrinterOffsets::store(const QString& printer, const PrinterOffset& offset)
{
    QSettings settings(m_path, QSettings::IniFormat);
    // A file QSettings already cannot read or parse is left as it is and not rewritten.
    if (settings.status() != QSettings::NoError)
        return false;
    QList<Entry> entries = readAll(settings);
    const PrinterOffset tidied{tidy(offset.horizontal), tidy(offset.vertical)};
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& e) { return e.printer == printer; });
    if (it != entries.end())
        it->offset = tidied;
    else
        entries.append(Entry{printer, tidied});

    // The old array is removed whole before the new one is written, so no keys of the old items
    // are left behind.
    settings.remove(Group);
    settings.beginWriteArray(Group, int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(Name, entries.at(i).printer);
        // Written with a point whatever the locale, so the file reads the same everywhere.
        settings.setValue(Horizontal, QString::number(entries.at(i).offset.horizontal, 'f', 1));
        settings.setValue(Vertical, QString::number(entries.at(i).offset.vertical, 'f', 1));
    }
    settings.endArray();
    // Writes the file now, so the status afterwards reports whether the write itself succeeded.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
