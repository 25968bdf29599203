#pragma once

#include <optional>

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

// The printers' offsets in one INI file. Names are kept as values, not keys, so a name with
// slashes, brackets, quotes or any other character comes back as it went in.
class PrinterOffsets
{
public:
    explicit PrinterOffsets(const QString& iniPath);

    // None when the printer has no entry (or the file cannot be read): print as drawn.
    std::optional<PrinterOffset> of(const QString& printer) const;
    // Values are limited to +/- Limit and kept to a tenth of a millimetre. False, with the
    // old file left whole, when it cannot be written.
    bool store(const QString& printer, const PrinterOffset& offset);

private:
    QString m_path;
};
