#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Where the tick puts the lorry and the three time pictures, in twips. The strip is a
// timeline of the working day, 08:00 at the left edge and 18:00 at the right.
struct StripLayout {
    int k = 0; // seconds of the day per twip of strip
    int lorryLeft = 0;
    int image2Left = 0; // 12.00pm
    int image3Left = 0; // 8.00am
    int image4Left = 0; // 6.00pm
    int picturesTop = 225;
};

namespace strip
{

constexpr int LorryWidth = 780;
constexpr int TimePictureWidth = 720;

// k and the lorry position are 16-bit integers, rounded halves to even. A strip so wide
// that k would round to 0 uses k = 1, and a lorry position outside the 16-bit range is kept
// as a wider integer, so the lorry and the caption keep working at every width.
StripLayout layout(int stripWidth, double secondsOfDay);

// "Tavrolet.   Date : <short date>    Time : <first five characters of the time>"
QString caption(const QDateTime& now, const QLocale& locale);

// "Shared history: N consignments waiting" ("1 consignment" for one) while the shared
// history's outbox holds some; empty when it holds none.
QString sharedWaiting(qsizetype waiting);

} // namespace strip
