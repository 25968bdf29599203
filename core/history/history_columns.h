#pragma once

#include <array>
#include <memory>

#include <QString>

#include "core/history/history_search.h"

class FlexGridModel;

// The history grid: its headings, column widths, and how found records fill its rows.
// Unlike the dispatch list, Att is the last column and the colour swatch is column 13.
namespace historycolumns
{

constexpr int Count = 17;
constexpr int Swatch = 13;

inline QString formatString()
{
    return QStringLiteral(
        "No|Deliver to:|Address1|Address2|Town|County|P.Code|Items|Kgs|Pack|Consig.No.|Serv|"
        "Date||COD|Invoice|Att");
}

// Column widths in twips for a title of the given width: eleven columns take a tenth of the
// width over 11050 twips each, rounded halves to even.
std::array<int, Count> widths(int titleWidth);

// The swatch colour of a Colour field: the colour number it holds, or white when it holds
// none (an empty field shows EmptyField).
int swatchColour(const QString& colour);

// Shows the matches in rows 1, 2, ... with their numbers, and sizes the grid to leave at
// least one empty row after them and 10 rows in all. The grid stores nothing per match: each
// row's cells are read from the file when they are asked for.
void fill(FlexGridModel& grid, std::shared_ptr<const historysearch::Matches> matches);

} // namespace historycolumns
