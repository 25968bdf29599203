#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

// How far a printer's output must move to land where the layouts draw it, in millimetres:
// horizontal to the right, vertical downwards. Kept per printer name in an INI file.
struct PrinterOffset {
    double horizontal = 0;
    double vertical = 0;
    bool operator==(const PrinterOffset&) const = default;

    static constexpr double Limit = 10.0;
    // Twips (1440 to the inch) for a distance in millimetres.
    static double twips(double millimetres) { return millimetres * 1440 / 25.4; }
};

// The printers' offsets in one INI file ([Printers], entries 1\Name, 1\Horizontal,
// 1\Vertical, ..., and size), read when made. Names are kept as values, not keys, so a name
// with slashes, brackets, quotes, commas or any other character comes back as it went in.
// A damaged file (edited by hand, cut short) is read for the entries that are there: nothing
// is sized from what it says, and an entry that cannot be read counts as none.
class PrinterOffsets
{
public:
    explicit PrinterOffsets(const QString& iniPath);

    // None when the printer has no entry (or the file cannot be read): print as drawn.
    std::optional<PrinterOffset> of(const QString& printer) const;
    // The file holds something other than readable entries and their count.
    bool damaged() const { return m_damaged; }
    // Values are limited to +/- Limit and kept to a tenth of a millimetre. The whole file is
    // written again through CheckedSave, with the entries that could be read; false, with
    // the old file left whole and error naming it, when it cannot be written.
    bool store(const QString& printer, const PrinterOffset& offset, QString* error = nullptr);

    struct Entry {
        QString printer;
        PrinterOffset offset;
        bool operator==(const Entry&) const = default;
    };
    const QList<Entry>& entries() const { return m_entries; }
    // The file that holds these entries, as store() writes it.
    static QByteArray encode(const QList<Entry>& entries);

private:
    void read();

    QString m_path;
    QList<Entry> m_entries;
    bool m_damaged = false;
};
