/*
 * Turns the history grid's shown results into a CSV document. The headings row comes first, then
 * one row per numbered result, read cell by cell from the grid.
 */
#include "core/history/history_export.h"

#include "core/history/history_columns.h"
#include "core/history/history_search.h"
#include "core/common/csv_text.h"
#include "core/common/flex_grid_model.h"

namespace historyexport
{

int resultCount(const FlexGridModel& grid)
{
    int count = 0;
    // A result is a row after the headings whose number cell is not empty. Counting stops at the
    // first empty one or at the grid's end.
    while (count + 1 < grid.rows() && !grid.text(count + 1, 0).isEmpty())
        ++count;
    return count;
}

QByteArray csv(const FlexGridModel& grid)
{
    const int results = resultCount(grid);
    QList<QStringList> rows;
    rows.reserve(results + 1);
    // Row 0 is the headings, hence <=.
    for (int r = 0; r <= results; ++r) {
        QStringList row;
        row.reserve(grid.columns());
        for (int c = 0; c < grid.columns(); ++c) {
            QString text = grid.text(r, c);
            // The swatch's heading is empty in formatString, so "Colour" is written in its place.
            if (c == historycolumns::Swatch)
                text = r == 0 ? QStringLiteral("Colour") : QString::number(grid.backColour(r, c));
            else if (r > 0 && text.isEmpty())
                text = QString::fromLatin1(historysearch::EmptyField);
            row << text;
        }
        rows << row;
    }
    return csvtext::document(rows);
}

} // namespace historyexport
