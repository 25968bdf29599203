// Address.txt as anyone may have edited it: the sender's details or a job failure, and
// details read are written and read back unchanged.
#include "core/dispatch/record_line.h"
#include "fuzz/fuzz_support.h"
#include "core/settings/company_details.h"
#include "core/common/job_failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CompanyDetails details;
    try {
        details = addressfile::read(fuzz::scratchFile("Address.txt", fuzz::bytesOf(data, size)));
    } catch (const JobFailure&) {
        return 0;
    }
    QStringList stored;
    for (const QString& f : details.fields())
        stored << recordline::storable(f);

    // The line the program writes (its save file only adds syncs to disk, slow here).
    const QByteArray line = recordline::encode(details.fields());
    const QString again = fuzz::scratchFile("Again.txt", line);
    fuzz::check(addressfile::read(again).fields() == stored, "written details read back differ");
    return 0;
}
