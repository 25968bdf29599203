#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include "core/dispatch/dispatch_record.h"

// The collection check's count: for each consignment printed today, how many of its packages
// have been scanned. Every scan and every scan taken back is appended to a small file in the
// data folder as it happens, so that a crash or a restart in the middle of a collection loses
// nothing; the file holds one day, and another day's scans are not counted.
class CollectionTally
{
public:
    struct Item {
        DispatchRecord record;
        int packages = 0;
        int scanned = 0;
        bool complete() const { return scanned >= packages; }
    };
    enum class Outcome {
        Counted, // one more package of a consignment
        Unknown, // no consignment of today's list has that number
        Excess,  // every package of that consignment was scanned already
        NotKept, // counted nothing: the scan file could not be written
    };
    struct Scan {
        Outcome outcome;
        int item = -1; // the consignment scanned, when it is on the list
    };

    // The file of the day's scans.
    static QString scanFile(const QString& dataFolder);

    // Today's consignments, and the scans the file holds for that date (another day's are
    // dropped from it).
    CollectionTally(QList<DispatchRecord> consignments, const QString& dataFolder, QDate today);

    const QList<Item>& items() const { return m_items; }
    int packages() const { return m_packages; }
    int scanned() const { return m_scanned; }

    // A consignment number as the scanner typed it, blanks around it aside.
    Scan scan(const QString& text);
    // Takes back the last package scanned of that consignment; false when none was.
    bool undo(int item);

    // Why the scan file could not be read or written; empty when it could.
    QString error() const { return m_error; }

private:
    bool append(const QByteArray& line);

    QList<Item> m_items;
    QHash<QString, int> m_index; // consignment number -> item
    int m_packages = 0;
    int m_scanned = 0;
    QString m_path;
    QDate m_today;
    QString m_error;
};
