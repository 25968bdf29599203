/*
 * Computes the status strip's positions and texts without touching any widget: layout() maps the
 * seconds of the day onto the strip's width, and the other two functions build the strip's texts.
 */
#include "core/shell/status_strip.h"

#include <algorithm>
#include <cmath>

#include "core/common/number_rules.h"

namespace strip
{
namespace
{

// Halves to even, as the 16-bit rounding, without its range.
long long roundHalfEven(double v)
{
    // nearbyint rounds in the current rounding mode, which is ties-to-even by default: 2.5 gives 2
    // and 3.5 gives 4.
    return static_cast<long long>(std::nearbyint(v));
}

} // namespace

StripLayout layout(int stripWidth, double secondsOfDay)
{
    StripLayout out;
    // 36000 is the ten hours from 08:00 to 18:00, in seconds. A width of 7200 gives k = 5. At
    // 13:00 (46800 s) the lorry's left is then (46800 - 28800) / 5 - 780 = 2820.
    const double kExact = stripWidth > 0 ? 36000.0 / stripWidth : 36000.0;
    out.k =
        static_cast<int>(std::max<long long>(1, std::min<long long>(32767, roundHalfEven(kExact))));
    const double left = (secondsOfDay - 28800.0) / out.k - LorryWidth;
    if (const auto n = numbers::toInt16(left))
        out.lorryLeft = *n;
    else
        out.lorryLeft = static_cast<int>(
            std::clamp<long long>(roundHalfEven(left), -1000000000LL, 1000000000LL));
    out.image2Left = static_cast<int>(roundHalfEven(stripWidth / 10.0 * 4));
    out.image3Left = 0;
    out.image4Left = stripWidth - TimePictureWidth - 200;
    return out;
}

QString caption(const QDateTime& now, const QLocale& locale)
{
    const QString time = locale.toString(now.time(), QLocale::LongFormat);
    return QStringLiteral("Tavrolet.   Date : ") +
           locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("    Time : ") +
           time.left(5);
}

QString sharedWaiting(qsizetype waiting)
{
    if (waiting <= 0)
        return {};
    return waiting == 1 ? QStringLiteral("Shared history: 1 consignment waiting")
                        : QStringLiteral("Shared history: %1 consignments waiting").arg(waiting);
}

} // namespace strip
