#pragma once

#include <array>

#include <QString>

// One row of Table1 as the customer screen shows it. Country holds the contact person for
// the "Att:" line and Notes the telephone number.
struct CustomerRecord {
    // Fixed type: any int is a value of it, so the range checks on a column are not void.
    enum Column : int { Name, Address1, Address2, Town, County, PostCode, Country, Notes };
    static constexpr int ColumnCount = 8;
    // The column names of Table1, in the order above.
    static const std::array<QString, ColumnCount>& columnNames();

    std::array<QString, ColumnCount> values; // an absent value is empty text
    const QString& operator[](Column c) const { return values[c]; }
    QString& operator[](Column c) { return values[c]; }
};
