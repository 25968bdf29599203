#pragma once

#include <optional>
#include <string_view>

#include <QByteArrayView>

#include "core/dispatch/record_field.h"
#include "core/history/dispatch_statistics.h"
#include "core/history/history_scanner.h"

// How the statistics read a record's figures and add them up, shared by the reading of
// history.txt and by its index, so that both give the same sums to the last digit.
namespace dispatchstatistics::tally
{

inline constexpr int MostDigits = 15; // all of them kept exactly by a double
inline constexpr double Tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                           1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
inline constexpr quint64 WholeTens[] = {1ull,
                                 10ull,
                                 100ull,
                                 1000ull,
                                 10000ull,
                                 100000ull,
                                 1000000ull,
                                 10000000ull,
                                 100000000ull,
                                 1000000000ull,
                                 10000000000ull,
                                 100000000000ull,
                                 1000000000000ull,
                                 10000000000000ull,
                                 100000000000000ull,
                                 1000000000000000ull};

// A number as written: its digits as a whole number and how many of them follow the point.
struct Decimal {
    quint64 digits = 0;
    int decimals = 0;
    bool negative = false;
};

inline std::optional<Decimal> readDecimal(QByteArrayView text, char decimalPoint)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && blank(*p))
        ++p;
    while (end != p && blank(end[-1]))
        --end;
    Decimal number;
    number.negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    // Plain digits with one point: no exponent, no "inf" or "nan", no hexadecimal.
    int digits = 0;
    int decimals = -1;
    for (; p != end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++digits > MostDigits)
                return {};
            number.digits = number.digits * 10 + quint64(c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if ((c == decimalPoint || c == '.') && decimals < 0) {
            decimals = 0;
        } else {
            return {};
        }
    }
    if (digits == 0)
        return {};
    number.decimals = std::max(decimals, 0);
    return number;
}

// Weights and COD amounts are added up in whole units of 10^-15, the finest a number may be
// written in: no sum then depends on the order of adding, so the two parts of a split reading
// add up to what one reading gives. 10^30 at most a number, so a sum keeps its exactness for
// far more records than a history file holds.
using Exact = __int128;
using ExactDigits = unsigned __int128;

inline Exact exactOf(const Decimal& number)
{
    const Exact units = Exact(number.digits) * Exact(WholeTens[MostDigits - number.decimals]);
    return number.negative ? -units : units;
}

// The sum as a number would be read if it were written out: the whole of its digits divided
// once by a power of ten, so one rounding only.
inline double toDouble(Exact units)
{
    const bool negative = units < 0;
    ExactDigits digits = negative ? -ExactDigits(units) : ExactDigits(units);
    int decimals = MostDigits;
    while (decimals > 0 && digits % 10 == 0) {
        digits /= 10;
        --decimals;
    }
    constexpr ExactDigits ExactInDouble = ExactDigits(1) << 53;
    const double value = digits < ExactInDouble
                             ? double(quint64(digits)) / Tens[decimals]
                             : double(static_cast<long double>(digits) / Tens[decimals]);
    return negative ? -value : value;
}

// Sums as they are added up; Sums once the reading is done.
struct Tally {
    Exact weight = 0;
    qint64 consignments = 0;
    qint64 packages = 0;

    void add(const Tally& other)
    {
        weight += other.weight;
        consignments += other.consignments;
        packages += other.packages;
    }
    Sums sums() const { return {consignments, packages, toDouble(weight)}; }
};


inline bool isDeletedRow(const HistoryScanner::Fields& fields)
{
    return fields[recordfield::No] == QByteArrayView("---") && fields[recordfield::Date] == QByteArrayView("---");
}

// A consignment's figures as the statistics add them: its Items, Kgs and COD read as numbers,
// and which of them could not be.
struct Figures {
    Tally one;
    Exact cod = 0;
    bool itemsNotNumber = false;
    bool kgsNotNumber = false;
    bool hasCod = false;
    bool codNotNumber = false;
};

inline Figures figuresOf(const HistoryScanner::Fields& fields, char point)
{
    using namespace recordfield;
    Figures f;
    f.one.consignments = 1;
    const auto items = readDecimal(fields[Items], point);
    if (items && items->digits % WholeTens[items->decimals] == 0) {
        const qint64 whole = qint64(items->digits / WholeTens[items->decimals]);
        f.one.packages = items->negative ? -whole : whole;
    } else {
        f.itemsNotNumber = true;
    }
    if (const auto kgs = readDecimal(fields[Kgs], point))
        f.one.weight = exactOf(*kgs);
    else
        f.kgsNotNumber = true;
    if (!fields[COD].isEmpty()) {
        f.hasCod = true;
        if (const auto cod = readDecimal(fields[COD], point))
            f.cod = exactOf(*cod);
        else
            f.codNotNumber = true;
    }
    return f;
}

// The decimal point the figures are read with: the locale's when it is one plain character.
inline char decimalPointOf(const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';
}

// The order of the ranked lists: most consignments first; then most packages, most weight,
// and the text, so that the order never depends on how the sums were gathered.
inline bool rankedBefore(const Tally& a, std::string_view aText, const Tally& b,
                         std::string_view bText)
{
    if (a.consignments != b.consignments)
        return a.consignments > b.consignments;
    if (a.packages != b.packages)
        return a.packages > b.packages;
    if (a.weight != b.weight)
        return a.weight > b.weight;
    return aText < bText;
}

} // namespace dispatchstatistics::tally
