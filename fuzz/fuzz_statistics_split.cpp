// The dispatch statistics read in two parts at once against one reading of the same bytes:
// wherever the later part begins, inside a record, a quoted line end or a damaged record, every
// figure must come out the same, weights to the last bit.
#include <limits>

#include <QBuffer>

#include "core/history/dispatch_statistics.h"
#include "fuzz/same_statistics.h"

namespace
{

using namespace dispatchstatistics;

Result gatherFrom(const QByteArray& bytes, const Reading& reading)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    static const QLocale British(QLocale::English, QLocale::UnitedKingdom);
    return gather(device, QDate(1900, 1, 1), QDate(2099, 12, 31), British, {}, reading);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes set where the later part begins, the scanner's block and a record
    // limit small enough for the inputs to reach.
    const QByteArray bytes = fuzz::bytesOf(data + 2, size - 2).toByteArray();
    const qint64 at = bytes.isEmpty() ? 0 : data[0] * bytes.size() / 255;
    const qsizetype block = data[1] % 64 + 1;
    const qsizetype limit = data[1] % 2 ? recordline::MaxRecordBytes : data[1] * 2 + 1;

    const Result one =
        gatherFrom(bytes, Reading{std::numeric_limits<qint64>::max(), -1, block, limit});
    const Result split = gatherFrom(bytes, Reading{0, at, block, limit});
    fuzz::checkSameStatistics(split, one, "the split reading");
    return 0;
}
