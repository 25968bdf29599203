// The history search's scanner and the record-line reader on the same bytes: both must find
// the same records, field for field, and agree on a file that ends inside a record, whatever
// the scanner's block size. A search then finds exactly the records the reader holds.
#include <QBuffer>

#include "dispatch/record_line.h"
#include "fuzz/fuzz_support.h"
#include "history/history_scanner.h"
#include "history/history_search.h"
#include "tests/support/short_reads.h"
#include "ui/code_page.h"
#include "ui/job_failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the scanner's block and the reader's reads, down to one byte.
    const qsizetype block = data[0] % 64 + 1;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1).toByteArray();

    ShortReads pieces(bytes, data[0] / 64 * 7 + 1);
    RecordLineReader reader(pieces);
    QList<DispatchRecord> records;
    bool readerCutShort = false;
    try {
        while (!reader.atEnd())
            records << reader.readRecord();
    } catch (const JobFailure&) {
        readerCutShort = true;
    }

    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    HistoryScanner scanner(device, block);
    qsizetype n = 0;
    while (scanner.next()) {
        fuzz::check(n < records.size(), "the scanner found a record the reader did not");
        for (int i = 0; i < DispatchRecord::FieldCount; ++i)
            fuzz::check(codepage::fromWindows1252(scanner.fields()[i]) == records[n].field(i),
                        "the scanner and the reader split a record differently");
        ++n;
    }
    fuzz::check(n == records.size(), "the reader found a record the scanner did not");
    fuzz::check(scanner.cutShort() == readerCutShort, "they disagree on a record cut short");
    fuzz::check(!scanner.failed(), "the scanner failed on a readable device");

    // A search for the first record's addressee finds each record of that addressee.
    if (records.isEmpty())
        return 0;
    const auto shown = [](const QString& f) {
        return f.isEmpty() ? QString::fromLatin1(historysearch::EmptyField) : f;
    };
    historysearch::Query query;
    query.deliverTo = shown(records.front().DeliverTo);
    device.seek(0);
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
