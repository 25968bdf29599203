// The history's index against a reading of the whole file: the file is indexed, then appended
// to by a job or another program, cut back, or its index damaged, and every pick list, count and
// sum the index then gives must be the scan's.
#include <QFile>

#include "core/history/dispatch_statistics.h"
#include "core/history/history_index.h"
#include "core/history/history_search.h"
#include "fuzz/same_statistics.h"

namespace
{

using namespace dispatchstatistics;

const QLocale British(QLocale::English, QLocale::UnitedKingdom);

bool samePicks(const PickValues& a, const PickValues& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.bytes(i) != b.bytes(i))
            return false;
    }
    return true;
}

void write(const QString& path, QByteArrayView bytes, bool append)
{
    QFile f(path);
    if (!f.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes.data(), bytes.size()) != bytes.size())
        fuzz::fail("cannot write the history");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // The first byte says where the history indexed first ends, the second what then becomes of
    // it, the third where the index is damaged.
    const QByteArrayView bytes = fuzz::bytesOf(data + 3, size - 3);
    const qsizetype first = bytes.size() * data[0] / 255;
    const QString path = fuzz::scratchFile("history.txt", bytes.first(first));
    const QString index = historyindex::indexPath(path);
    QFile::remove(index);
    if (!historyindex::open(path, British, true).index)
        fuzz::fail("the first reading failed");
    historyindex::waitForSaves();

    const QByteArrayView rest = bytes.sliced(first);
    switch (data[1] % 4) {
    case 0: // a job: its lines also go to the index
        write(path, rest, true);
        historyindex::noteAppend(path, first, bytes.size(), rest);
        break;
    case 1: // another program
        write(path, rest, true);
        break;
    case 2: // cut back
        write(path, bytes.first(first * data[2] / 255), false);
        break;
    case 3: { // the index damaged
        write(path, rest, true);
        QFile f(index);
        if (f.open(QIODevice::ReadWrite) && f.size() > 0) {
            const qint64 at = f.size() * data[2] / 256;
            f.seek(at);
            char c = 0;
            f.getChar(&c);
            f.seek(at);
            f.putChar(char(c ^ (data[1] | 1)));
        }
        break;
    }
    }

    const auto opened = historyindex::open(path, British, true);
    if (!opened.index)
        fuzz::fail("the second reading failed");
    const historysearch::PickLists scanned = historysearch::readPickLists(path);
    const historysearch::PickLists indexed = opened.index->pickLists();
    fuzz::check(samePicks(indexed.deliverTo, scanned.deliverTo) &&
                    samePicks(indexed.postCode, scanned.postCode) &&
                    samePicks(indexed.consigNo, scanned.consigNo) &&
                    indexed.damaged == scanned.damaged,
                "the index's pick lists differ from the file's");
    const QDate from(2000, 1, 1 + data[2] % 28), to(2030, 12, 1 + data[2] % 31);
    fuzz::checkSameStatistics(opened.index->statistics(from, to), gather(path, from, to, British),
                              "the index");
    historyindex::waitForSaves();
    return 0;
}
