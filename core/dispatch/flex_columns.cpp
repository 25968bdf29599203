/*
 * Builds the list's column widths from the title width. A title of 12550 twips gives a = 100, so
 * each widened column gains 100, e.g. Deliver to becomes 1500.
 */
#include "core/dispatch/flex_columns.h"

#include "core/common/number_rules.h"

namespace flexcolumns
{

std::array<int, Count> widths(int titleWidth)
{
    const int a = numbers::toInt16OrFail((titleWidth - 11550) / 10.0);
    return {300, a + 1400, a + 900,  a + 900, a + 1000, a + 1200, a + 500, 1,      400,
            500, a + 500,  a + 1100, 500,     a + 900,  300,      599,     a + 500};
}

} // namespace flexcolumns
