// Job, history and work files through the record-line reader: any bytes, read in short
// pieces, give whole records or a job failure; whatever it reads, written back and read
// again, gives the same fields.
#include <QBuffer>

#include "dispatch/record_line.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/short_reads.h"
#include "ui/job_failure.h"

namespace
{

QList<QStringList> readAll(QIODevice& device, bool* cutShort)
{
    RecordLineReader reader(device);
    QList<QStringList> records;
    *cutShort = false;
    try {
        while (!reader.atEnd())
            records << reader.readRecord().fields();
    } catch (const JobFailure&) {
        *cutShort = true;
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets how many bytes each read hands over.
    const qint64 step = data[0] % 64 + 1;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1).toByteArray();

    ShortReads pieces(bytes, step);
    bool cutShort = false;
    const QList<QStringList> records = readAll(pieces, &cutShort);

    // The same bytes in one read split the same way.
    QBuffer whole;
    whole.setData(bytes);
    whole.open(QIODevice::ReadOnly);
    bool wholeCutShort = false;
    fuzz::check(readAll(whole, &wholeCutShort) == records && wholeCutShort == cutShort,
                "short reads split differently");

    QBuffer written;
    written.open(QIODevice::WriteOnly);
    QList<QStringList> expected;
    for (const QStringList& fields : records) {
        recordline::write(written, fields);
        QStringList stored;
        for (const QString& f : fields)
            stored << recordline::storable(f);
        expected << stored;
    }
    written.close();
    written.open(QIODevice::ReadOnly);
    bool again = false;
    fuzz::check(readAll(written, &again) == expected && !again, "written records read back differ");
    return 0;
}
