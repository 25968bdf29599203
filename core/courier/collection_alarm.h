#pragma once

#include <QDate>
#include <QString>

class QTime;
struct Seams;

// The time as the alarm compares it: two-digit 24-hour hours and minutes, "16:30", whatever
// the locale's time format, so a 12-hour locale still rings.
QString alarmClockText(const QTime& time);

// What the alarm carries from one tick to the next.
struct CollectionAlarm {
    QDate day;             // of the last tick
    bool deferred = false; // its minute came while a print job ran
};

// What the alarm check asks of the desk. ring() runs the event loop: screens may close and
// open inside it.
class CollectionAlarmDesk
{
public:
    virtual ~CollectionAlarmDesk() = default;
    virtual const Seams& seams() const = 0;
    // Whether the courier settings can be had at all; without them the alarm stays quiet.
    virtual bool hasSettings() = 0;
    // The hour and minute the settings dialog's lists show, as alarmClockText writes them.
    virtual QString alarmText() = 0;
    virtual bool alarmOn() = 0;
    virtual void setAlarmOn(bool on) = 0;
    virtual bool alarmShowing() = 0;
    virtual bool jobRunning() = 0;
    // Opens the alarm dialog and returns when it is closed.
    virtual void ring() = 0;
};

// Run in every clock tick. Rings once when the time reaches the hour and minute the settings
// dialog's lists show while the alarm is on, then turns the alarm off in memory. A tick
// that finds the alarm dialog up stops there, so only one is ever open. While a print job
// runs (its progress lets the clock tick) the alarm waits, and rings at the first tick after
// the job, even when its minute has passed meanwhile. On a new day the switch is read again
// from Timer.txt, so a saved alarm rings every day the program stays open.
void CheckCollectionAlarm(CollectionAlarmDesk& desk, CollectionAlarm& state);
