// The history search's scanner and the record-line reader reading as the history is read (a
// record to a line) on the same bytes: both must find the same records, field for field, and
// agree on a file that ends inside a record and on the records skipped as damaged, whatever the
// scanner's block size. A search then finds exactly the records the reader holds.
#include <QBuffer>

#include "core/common/code_page.h"
#include "core/common/job_failure.h"
#include "core/dispatch/record_line.h"
#include "core/history/history_scanner.h"
#include "core/history/history_search.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/short_reads.h"

namespace
{

struct Read {
    QList<DispatchRecord> records;
    bool cutShort = false;
    qsizetype damaged = 0;
};

Read readerRecords(const QByteArray& bytes, qint64 step, qsizetype maxRecordBytes)
{
    ShortReads pieces(bytes, step);
    RecordLineReader reader(pieces, DispatchRecord::FieldCount, maxRecordBytes,
                            recordline::RecordEnd::AtLineEnd);
    Read out;
    try {
        while (!reader.atEnd())
            out.records << reader.readRecord();
    } catch (const JobFailure&) {
        out.cutShort = true;
    }
    out.damaged = reader.damaged();
    return out;
}

void checkScannerAgrees(const QByteArray& bytes, const Read& expected, qsizetype block,
                        qsizetype maxRecordBytes)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    HistoryScanner scanner(device, block, maxRecordBytes);
    qsizetype n = 0;
    while (scanner.next()) {
        fuzz::check(n < expected.records.size(), "the scanner found a record the reader did not");
        for (int i = 0; i < DispatchRecord::FieldCount; ++i)
            fuzz::check(codepage::fromWindows1252(scanner.fields()[i]) ==
                            expected.records[n].field(i),
                        "the scanner and the reader split a record differently");
        ++n;
    }
    fuzz::check(n == expected.records.size(), "the reader found a record the scanner did not");
    fuzz::check(scanner.cutShort() == expected.cutShort, "they disagree on a record cut short");
    fuzz::check(scanner.damaged() == expected.damaged, "they disagree on the damaged records");
    fuzz::check(!scanner.failed(), "the scanner failed on a readable device");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the scanner's block and the reader's reads, down to one byte, and
    // a record limit small enough for the inputs to reach.
    const qsizetype block = data[0] % 64 + 1;
    const qint64 step = data[0] / 64 * 7 + 1;
    const qsizetype limit = data[0] * 4 + 1;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1).toByteArray();

    checkScannerAgrees(bytes, readerRecords(bytes, step, limit), block, limit);
    const Read read = readerRecords(bytes, step, recordline::MaxRecordBytes);
    checkScannerAgrees(bytes, read, block, recordline::MaxRecordBytes);
    const QList<DispatchRecord>& records = read.records;

    // A search for the first record's addressee finds each record of that addressee.
    if (records.isEmpty())
        return 0;
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    const auto shown = [](const QString& f) {
        return f.isEmpty() ? QString::fromLatin1(historysearch::EmptyField) : f;
    };
    historysearch::Query query;
    query.deliverTo = shown(records.front().DeliverTo);
    const historysearch::Matches matches = historysearch::search(device, query);
    qsizetype m = 0;
    for (const DispatchRecord& r : records) {
        if (shown(r.DeliverTo) != query.deliverTo)
            continue;
        fuzz::check(m < matches.size(), "the search missed a record");
        for (int i = 0; i < DispatchRecord::FieldCount; ++i)
            fuzz::check(matches.field(m, i) == shown(r.field(i)), "a match shows other fields");
        ++m;
    }
    fuzz::check(m == matches.size(), "the search found a record it should not");
    return 0;
}
