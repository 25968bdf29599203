// Timer.txt as anyone may have edited it: the alarm and courier settings or a job failure,
// and settings read are written and read back unchanged.
#include "core/dispatch/record_line.h"
#include "fuzz/fuzz_support.h"
#include "core/settings/timer_settings.h"
#include "core/common/job_failure.h"

namespace
{

TimerSettings stored(TimerSettings s)
{
    for (QString* f :
         {&s.AlarmHour, &s.AlarmMinute, &s.DistributorName, &s.DistributorFax, &s.AccountNo,
          &s.OpeningTime, &s.ClosingTime, &s.CollectionTime, &s.ContactName, &s.ContactNumber})
        *f = recordline::storable(*f);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TimerSettings settings;
    try {
        settings = timerfile::read(fuzz::scratchFile("Timer.txt", fuzz::bytesOf(data, size)));
    } catch (const JobFailure&) {
        return 0;
    }
    // The line the program writes (its save file only adds syncs to disk, slow here).
    const QString again = fuzz::scratchFile("Again.txt", timerfile::encode(settings));
    fuzz::check(timerfile::read(again) == stored(settings), "written settings read back differ");
    return 0;
}
