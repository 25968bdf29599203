#include "core/settings/company_details.h"

#include <QFile>

#include "core/dispatch/record_line.h"
#include "core/common/checked_save.h"
#include "core/common/job_failure.h"

QStringList CompanyDetails::fields() const
{
    return {CompanyName, CompanyAddress1, CompanyAddress2, CompanyAddress3, CompanyPostCode};
}

CompanyDetails CompanyDetails::fromFields(const QStringList& f)
{
    return {f.value(0), f.value(1), f.value(2), f.value(3), f.value(4)};
}

qsizetype CompanyDetails::totalLength() const
{
    return CompanyName.size() + CompanyAddress1.size() + CompanyAddress2.size() +
           CompanyAddress3.size() + CompanyPostCode.size();
}

namespace addressfile
{

CompanyDetails read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw JobFailure(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    RecordLineReader reader(file);
    return CompanyDetails::fromFields(reader.readFields(CompanyDetails::FieldCount));
}

void write(const QString& path, const CompanyDetails& details)
{
    // Start-up writes the details straight back; a file that holds them already is left as it
    // is, which spares a sync to disk at every start.
    const QByteArray line = recordline::encode(details.fields());
    if (QFile old(path);
        old.open(QIODevice::ReadOnly) && old.size() == line.size() && old.readAll() == line)
        return;
    CheckedSave::saveOrFail(path, line);
}

} // namespace addressfile
