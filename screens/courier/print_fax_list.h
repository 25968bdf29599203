#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QTime;
class Screens;

// The collection alarm's dialog: offers to print the courier dispatch sheet.
class PrintFaxList : public QDialog
{
    Q_OBJECT
public:
    explicit PrintFaxList(Screens& screens);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Screens& m_screens;
};

// The time as the alarm compares it: two-digit 24-hour hours and minutes, "16:30", whatever
// the locale's time format, so a 12-hour locale still rings.
QString alarmClockText(const QTime& time);

// What the alarm carries from one tick to the next.
struct CollectionAlarm {
    QDate day;             // of the last tick
    bool deferred = false; // its minute came while a print job ran
};

// Run in every clock tick. Rings once when the time reaches the hour and minute the settings
// dialog's lists show while the alarm is on, then turns the alarm off in memory. A tick
// that finds the alarm dialog up stops there, so only one is ever open. While a print job
// runs (its progress lets the clock tick) the alarm waits, and rings at the first tick after
// the job, even when its minute has passed meanwhile. On a new day the switch is read again
// from Timer.txt, so a saved alarm rings every day the program stays open.
void CheckCollectionAlarm(Screens& screens, CollectionAlarm& state);
