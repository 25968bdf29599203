#pragma once

#include <QStringList>
#include <QTest>

#include "core/history/dispatch_statistics.h"

// Every figure of two statistics the same, weights to the last bit: the readings that must
// agree (in parts, from the index, from the whole file) are compared by this one check.
inline void compareStatistics(const dispatchstatistics::Result& got,
                              const dispatchstatistics::Result& expected)
{
    using dispatchstatistics::Named;
    using dispatchstatistics::Result;
    const auto names = [](const std::vector<Named>& named) {
        QStringList out;
        for (const Named& n : named)
            out << n.name;
        return out;
    };
    QCOMPARE(got.cancelled, expected.cancelled);
    QCOMPARE(got.error, expected.error);
    QCOMPARE(got.total, expected.total);
    QVERIFY(got.total.weight == expected.total.weight);
    QCOMPARE(got.codCount, expected.codCount);
    QVERIFY(got.codSum == expected.codSum);
    QCOMPARE(got.dateNotReadable, expected.dateNotReadable);
    QCOMPARE(got.itemsNotNumber, expected.itemsNotNumber);
    QCOMPARE(got.kgsNotNumber, expected.kgsNotNumber);
    QCOMPARE(got.codNotNumber, expected.codNotNumber);
    QCOMPARE(got.deletedRows, expected.deletedRows);
    QCOMPARE(got.damaged, expected.damaged);
    QVERIFY(got.days == expected.days);
    for (const auto named : {&Result::services, &Result::packs, &Result::topCustomers}) {
        QCOMPARE(names(got.*named), names(expected.*named));
        QVERIFY((got.*named).size() == (expected.*named).size());
        for (std::size_t i = 0; i < (got.*named).size(); ++i)
            QVERIFY((got.*named)[i].sums == (expected.*named)[i].sums);
    }
    QCOMPARE(got.distinctCustomers, expected.distinctCustomers);
}
