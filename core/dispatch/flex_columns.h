#pragma once

#include <array>

#include <QString>

// The dispatch list's headings and column widths.
namespace flexcolumns
{

constexpr int Count = 17;

// The closing "|" adds no column.
inline QString formatString()
{
    return QStringLiteral(
        "No|Deliver to:|Address1|Address2|Town|County|P.Code|Country|Items|Kgs|Pack|"
        "Consig.No.|Serv|Date||COD|Inv No|");
}

// Column widths in twips for a title of the given width: ten columns share the width over
// 11550 twips, a tenth each, rounded to a 16-bit integer with halves to even.
std::array<int, Count> widths(int titleWidth);

} // namespace flexcolumns
