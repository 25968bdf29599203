/*
 * Maps the history grid's columns to record fields, works out their widths and swatch colours, and
 * fills the grid from search matches. MatchRows holds the shared matches and answers each cell's
 * text, colour and alignment when the grid asks. Nothing is copied per row.
 */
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
// Indexed by grid column. Column 0 has no field and shows the row number. The swatch (column 13)
// takes its colour from field 14 and has no alignment of its own, and Att (column 16) shows field
// 7.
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
    // The share a is 0 when it does not fit an int16. A title of 12050 twips gives a = 100 and a
    // second column of 1400. A title under 11050 twips makes a negative, narrowing those eleven
    // columns.
    const int a = numbers::toInt16((titleWidth - 11050) / 10.0).value_or(0);
    return {400,     a + 1300, a + 1800, a + 1800, a + 1000, a + 1100, a + 700, a + 500, a + 500,
            a + 500, a + 1100, a + 500,  900,      100,      600,      1100,    2000};
}

int swatchColour(const QString& colour)
{
    const auto n = numbers::decimalInt32(colour);
    // A colour that is not a decimal number, or lies outside 0 to White, shows as white.
    return n && *n >= 0 && *n <= White ? *n : White;
}

namespace
{

// The history grid's rows made from the matches as a view or a reader asks for them.
class MatchRows : public FlexGridModel::RowSource
{
public:
    explicit MatchRows(std::shared_ptr<const historysearch::Matches> matches)
        : m_matches(std::move(matches))
    {
    }

    QString text(int row, int col) const override
    {
        if (col == 0)
            return QString::number(row + 1);
        // The swatch cell shows only its back colour, never text.
        if (col == Swatch || col >= Count)
            return {};
        return m_matches->field(row, Columns[col].field);
    }
    int backColour(int row, int col) const override
    {
        return col == Swatch ? swatchColour(m_matches->field(row, Columns[col].field))
                             : FlexGridModel::Unset;
    }
    int alignment(int, int col) const override
    {
        return col < Count ? Columns[col].alignment : FlexGridModel::Unset;
    }

private:
    std::shared_ptr<const historysearch::Matches> m_matches;
};

} // namespace

void fill(FlexGridModel& grid, std::shared_ptr<const historysearch::Matches> matches)
{
    // Capped at INT_MAX - 2 so that found + 2 below cannot overflow.
    const int found = int(std::min<qsizetype>(matches ? matches->size() : 0, INT_MAX - 2));
    grid.setRowSource(std::make_shared<MatchRows>(std::move(matches)), found);
    // Three matches give 10 rows. Twelve give 14: one for the headings, twelve for the matches and
    // one left empty.
    grid.setRows(std::max(MinimumRows, found + 2));
}

} // namespace historycolumns
