#include "core/settings/timer_settings.h"

#include <QFile>

#include "core/dispatch/record_line.h"
#include "core/common/checked_save.h"
#include "core/common/job_failure.h"

namespace timerfile
{

QByteArray encode(const TimerSettings& s)
{
    // The one record-line writer for the quoted fields, so a typed double quote is stored
    // as every other file stores it; only the switch goes between them unquoted.
    QByteArray line = recordline::encode(
        {s.AlarmHour, s.AlarmMinute, s.DistributorName, s.DistributorFax, s.AccountNo});
    line.chop(2);
    line.append(s.AlarmOn ? ",#TRUE#," : ",#FALSE#,");
    line.append(recordline::encode(
        {s.OpeningTime, s.ClosingTime, s.CollectionTime, s.ContactName, s.ContactNumber}));
    return line;
}

TimerSettings read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw JobFailure(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    RecordLineReader reader(file);
    const QStringList f = reader.readFields(TimerSettings::FieldCount);
    TimerSettings s;
    s.AlarmHour = f[0];
    s.AlarmMinute = f[1];
    s.DistributorName = f[2];
    s.DistributorFax = f[3];
    s.AccountNo = f[4];
    s.AlarmOn = f[5].compare(QLatin1String("#TRUE#"), Qt::CaseInsensitive) == 0;
    s.OpeningTime = f[6];
    s.ClosingTime = f[7];
    s.CollectionTime = f[8];
    s.ContactName = f[9];
    s.ContactNumber = f[10];
    return s;
}

void write(const QString& path, const TimerSettings& settings)
{
    CheckedSave::saveOrFail(path, encode(settings));
}

} // namespace timerfile
