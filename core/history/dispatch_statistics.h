#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QByteArrayView>
#include <QDate>
#include <QIODevice>
#include <QLocale>
#include <QString>

#include "core/history/history_scanner.h"

// How much went out, when, how and to whom: the history's consignments of a period added up in
// one pass over history.txt. Only sums are kept: one per day of the period, per service, per
// package type and per distinct customer, never anything per consignment.
namespace dispatchstatistics
{

enum class Grouping { Day, Week, Month };

struct Sums {
    qint64 consignments = 0;
    qint64 packages = 0; // Items
    double weight = 0;   // Kgs

    void add(const Sums& other)
    {
        consignments += other.consignments;
        packages += other.packages;
        weight += other.weight;
    }
    bool operator==(const Sums&) const = default;
};

// A period of the grouping: its first day (a Monday for a week), its name as shown
// ("2024-02-29", "2020-W53", "2024-02") and its sums.
struct Period {
    QDate start;
    QString name;
    Sums sums;
};

// A service, package type or customer, as the file holds it (an empty field as "------").
struct Named {
    QString name;
    Sums sums;
};

// `Date` as typed on the entry screen: the locale's short date format, then day/month/year,
// then year-month-day. An invalid date when none of them reads the text.
class DateReader
{
public:
    explicit DateReader(const QLocale& locale);
    QDate read(QByteArrayView text);

private:
    QDate parse(const QString& text) const;

    QLocale m_locale;
    QString m_shortFormat;
    // A history is written day by day: the same text comes again and again.
    std::string m_lastText;
    QDate m_last;
};

// `Items`, `Kgs` and `COD` as numbers: digits with an optional sign and one decimal point (the
// locale's, or a full stop), blanks around them, at most 15 digits. Nothing for anything else,
// an empty text too.
std::optional<double> readNumber(QByteArrayView text, char decimalPoint = '.');

// What a reading counts record by record.
struct Counts {
    qint64 codCount = 0; // consignments with a COD amount

    // Counted and shown, never dropped silently. A date is not readable in the whole file; the
    // numbers only within the period (the consignment counts, its number adds nothing).
    qint64 dateNotReadable = 0;
    qint64 itemsNotNumber = 0;
    qint64 kgsNotNumber = 0;
    qint64 codNotNumber = 0;
    // Lines that the dispatch list wrote for a deleted row ("---" for the consignment): no
    // consignment, so not counted.
    qint64 deletedRows = 0;
    // Records of the file skipped as damaged (over-long, or lines of other than 17 fields).
    qint64 damaged = 0;

    void add(const Counts& other)
    {
        damaged += other.damaged;
        codCount += other.codCount;
        dateNotReadable += other.dateNotReadable;
        itemsNotNumber += other.itemsNotNumber;
        kgsNotNumber += other.kgsNotNumber;
        codNotNumber += other.codNotNumber;
        deletedRows += other.deletedRows;
    }
};

struct Result : Counts {
    QDate from, to; // the period asked for, both days included

    Sums total;
    double codSum = 0;

    std::vector<Named> services;     // by consignments, most first
    std::vector<Named> packs;        // likewise
    std::vector<Named> topCustomers; // the TopCustomers with most consignments
    qsizetype distinctCustomers = 0;

    bool cancelled = false;
    QString error; // reading the file failed: what the system said

    // Every period of the grouping from `from` to `to`, those without a consignment too.
    std::vector<Period> periods(Grouping grouping) const;

    std::map<qint64, Sums> days; // by Julian day, the days with a consignment
};

inline constexpr int TopCustomers = 20;

// The first day of the period of the grouping that holds the date, and its name.
QDate periodStart(QDate date, Grouping grouping);
QString periodName(QDate start, Grouping grouping);

// Called now and again with the bytes read so far; false stops the reading (cancelled).
using Progress = ScanProgress;

// How gather() reads a device that can be read in two places at once (a regular file, a
// buffer): from `splitFrom` bytes on, a second thread reads the later part of it while the
// caller's thread reads the first. The later part's sums are kept only when the first part's
// records end exactly where it begins; otherwise the first part reads on alone. Either way the
// result is the same as that of one reading from start to end.
struct Reading {
    qint64 splitFrom = 4 << 20;
    // Where the later part begins, counted from where the device stands; by default at the
    // first line start after the middle.
    qint64 splitAt = -1;
    // Small enough that the bytes a read brings are still in the core's own cache when scanned.
    qsizetype blockSize = 256 << 10;
    qsizetype maxRecordBytes = recordline::MaxRecordBytes;
};

// Customers are told apart as the history screen tells them, letter case and all. Weights and
// COD amounts are added up exactly, as the decimals they are written in, so that no order of
// adding can change a sum.
Result gather(QIODevice& device, QDate from, QDate to, const QLocale& locale,
              const Progress& progress = {}, const Reading& reading = {});
// A missing file holds no consignment; one that cannot be read sets `error`.
Result gather(const QString& path, QDate from, QDate to, const QLocale& locale,
              const Progress& progress = {});

} // namespace dispatchstatistics
