#include "core/courier/collection_alarm.h"

#include <QDateTime>
#include <QTime>

#include "core/common/clock.h"
#include "core/common/job_failure.h"
#include "core/common/seams.h"
#include "core/settings/timer_settings.h"

QString alarmClockText(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

void CheckCollectionAlarm(CollectionAlarmDesk& desk, CollectionAlarm& state)
{
    if (!desk.hasSettings())
        return;
    const QString alarm = desk.alarmText();

    const QDateTime now = desk.seams().clock->now();
    if (state.day.isValid() && now.date() != state.day) {
        bool on = false;
        try {
            on = timerfile::read(desk.seams().dataFile(QStringLiteral("Timer.txt"))).AlarmOn;
        } catch (const JobFailure&) {
            // An unreadable file is an alarm that is off, as when the dialog loads it.
        }
        desk.setAlarmOn(on);
    }
    state.day = now.date();

    if (!desk.alarmOn()) {
        state.deferred = false;
        return;
    }
    const bool due = alarmClockText(now.time()) == alarm;
    if (desk.alarmShowing())
        return;
    // Its "Print." would choose a printer and print while the job still draws on one.
    if (desk.jobRunning()) {
        state.deferred = state.deferred || due;
        return;
    }
    if (!due && !state.deferred)
        return;
    state.deferred = false;
    desk.ring();
    desk.setAlarmOn(false);
}
