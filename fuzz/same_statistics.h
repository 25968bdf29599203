/*
 * Compares two dispatch statistics results figure by figure and aborts through fail at the first
 * difference, printing the name of the reading under test before it. Ranked lists must match in
 * order as well as content.
 */
#pragma once

#include "core/history/dispatch_statistics.h"
#include "fuzz/fuzz_support.h"

namespace fuzz
{

// Equal only when both lists hold the same names in the same order with equal sums, so a tie
// ranked the other way counts as a difference.
inline bool sameNamed(const std::vector<dispatchstatistics::Named>& a,
                      const std::vector<dispatchstatistics::Named>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || !(a[i].sums == b[i].sums))
            return false;
    }
    return true;
}

// Every figure of two statistics the same, weights to the last bit; `what` names the reading
// that differs from one reading of the whole file.
inline void checkSameStatistics(const dispatchstatistics::Result& got,
                                const dispatchstatistics::Result& one, const char* what)
{
    const auto failing = [what](const char* how) {
        std::fprintf(stderr, "%s: ", what);
        fail(how);
    };
    // Sums compare with ==, so weights that were added in another order and rounded differently
    // fail here.
    if (!(got.total == one.total && got.codCount == one.codCount && got.codSum == one.codSum))
        failing("the totals differ");
    if (!(got.dateNotReadable == one.dateNotReadable && got.itemsNotNumber == one.itemsNotNumber &&
          got.kgsNotNumber == one.kgsNotNumber && got.codNotNumber == one.codNotNumber &&
          got.deletedRows == one.deletedRows && got.damaged == one.damaged))
        failing("other records are counted as not readable");
    if (got.days != one.days)
        failing("the days differ");
    if (!(sameNamed(got.services, one.services) && sameNamed(got.packs, one.packs) &&
          sameNamed(got.topCustomers, one.topCustomers) &&
          got.distinctCustomers == one.distinctCustomers))
        failing("other services, packs or customers are ranked");
    // Only the reading under test must end without an error or a cancel; the whole reading's own
    // error is not checked.
    if (!got.error.isEmpty() || got.cancelled)
        failing("the reading failed");
}

} // namespace fuzz
