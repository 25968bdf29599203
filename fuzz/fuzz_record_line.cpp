// Job, history and work files through the record-line reader: any bytes, read in short
// pieces, give whole records, records skipped as damaged, or a job failure; whatever it reads,
// written back and read again, gives the same fields.
#include <QBuffer>

#include "core/dispatch/record_line.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/short_reads.h"
#include "core/common/job_failure.h"

namespace
{

struct Read {
    QList<QStringList> records;
    bool cutShort = false;
    qsizetype damaged = 0;
    bool operator==(const Read&) const = default;
};

Read readAll(QIODevice& device, qsizetype maxRecordBytes = recordline::MaxRecordBytes)
{
    RecordLineReader reader(device, DispatchRecord::FieldCount, maxRecordBytes);
    Read out;
    try {
        while (!reader.atEnd())
            out.records << reader.readRecord().fields();
    } catch (const JobFailure&) {
        out.cutShort = true;
    }
    out.damaged = reader.damaged();
    return out;
}

Read readWhole(const QByteArray& bytes, qsizetype maxRecordBytes = recordline::MaxRecordBytes)
{
    QBuffer whole;
    whole.setData(bytes);
    whole.open(QIODevice::ReadOnly);
    return readAll(whole, maxRecordBytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets how many bytes each read hands over, and a record limit small
    // enough for the inputs to reach.
    const qint64 step = data[0] % 64 + 1;
    const qsizetype limit = data[0] * 4 + 1;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1).toByteArray();

    ShortReads pieces(bytes, step);
    const Read read = readAll(pieces);

    // The same bytes in one read split the same way, and skip the same damaged records.
    fuzz::check(readWhole(bytes) == read, "short reads split differently");
    ShortReads limitedPieces(bytes, step);
    fuzz::check(readWhole(bytes, limit) == readAll(limitedPieces, limit),
                "short reads skip damaged records differently");

    QBuffer written;
    written.open(QIODevice::WriteOnly);
    QList<QStringList> expected;
    for (const QStringList& fields : read.records) {
        recordline::write(written, fields);
        QStringList stored;
        for (const QString& f : fields)
            stored << recordline::storable(f);
        expected << stored;
    }
    written.close();
    fuzz::check(readWhole(written.data()) == Read{expected}, "written records read back differ");
    return 0;
}
