#include "core/history/history_columns.h"

#include <algorithm>
#include <climits>

#include "core/common/flex_grid_model.h"
#include "core/common/number_rules.h"

namespace historycolumns
{
namespace
{

constexpr int White = 16777215;
constexpr int MinimumRows = 10;

// The record field each column shows, and its alignment; the swatch shows no field.
struct Column {
    int field;
    int alignment;
};
constexpr int Centred = FlexGridModel::AlignCentred;
constexpr int Left = FlexGridModel::AlignLeftCentred;
constexpr std::array<Column, Count> Columns = {{{-1, Centred},
                                                {1, Left},
                                                {2, Left},
                                                {3, Left},
                                                {4, Left},
                                                {5, Left},
                                                {6, Left},
                                                {8, Centred},
                                                {9, Centred},
                                                {10, Left},
                                                {11, Left},
                                                {12, Left},
                                                {13, Left},
                                                {14, FlexGridModel::Unset},
                                                {15, Left},
                                                {16, Left},
                                                {7, Left}}};

} // namespace

std::array<int, Count> widths(int titleWidth)
{
    const int a = numbers::toInt16((titleWidth - 11050) / 10.0).value_or(0);
    return {400,     a + 1300, a + 1800, a + 1800, a + 1000, a + 1100, a + 700, a + 500, a + 500,
            a + 500, a + 1100, a + 500,  900,      100,      600,      1100,    2000};
}

int swatchColour(const QString& colour)
{
    const auto n = numbers::decimalInt32(colour);
    return n && *n >= 0 && *n <= White ? *n : White;
}

void fill(FlexGridModel& grid, const historysearch::Matches& matches)
{
    const int found = int(std::min<qsizetype>(matches.size(), INT_MAX - 2));
    grid.setRows(std::max(MinimumRows, found + 2));
    for (int m = 0; m < found; ++m) {
        const int row = m + 1;
        for (int c = 0; c < Count; ++c) {
            const Column& column = Columns[c];
            if (c == 0)
                grid.setText(row, c, QString::number(row));
            else if (c == Swatch)
                grid.setBackColour(row, c, swatchColour(matches.field(m, column.field)));
            else
                grid.setText(row, c, matches.field(m, column.field));
            grid.setAlignment(row, c, column.alignment);
        }
    }
}

} // namespace historycolumns
