#pragma once

#include <QString>
#include <QStringList>

// The collection alarm, the courier's details and the sender's details for the courier.
struct TimerSettings {
    static constexpr int FieldCount = 11;

    QString AlarmHour;   // "00".."23", or empty when none was chosen
    QString AlarmMinute; // "00".."59", or empty
    QString DistributorName;
    QString DistributorFax;
    QString AccountNo;
    bool AlarmOn = false;
    QString OpeningTime;
    QString ClosingTime;
    QString CollectionTime;
    QString ContactName;
    QString ContactNumber;

    bool operator==(const TimerSettings&) const = default;
};

// Timer.txt: one record line of eleven fields, AlarmOn written unquoted as #TRUE# or #FALSE#.
namespace timerfile
{

QByteArray encode(const TimerSettings& settings);

// A missing file or fewer than eleven fields is a failure (JobFailure). AlarmOn is on when it
// reads #TRUE# in any letter case (#true# too); anything else reads as off.
TimerSettings read(const QString& path);

// Written whole through a save file, so a failed save leaves the previous file as it was.
void write(const QString& path, const TimerSettings& settings);

} // namespace timerfile
