#pragma once

#include <QByteArray>

class FlexGridModel;

// The history grid's search results as CSV for a spreadsheet.
namespace historyexport
{

// The number of results the grid shows: its numbered rows under the headings.
int resultCount(const FlexGridModel& grid);
// The headings, then every result, the columns in screen order and an empty field as the
// screen shows it ("------"). The colour swatch is written as its colour number.
QByteArray csv(const FlexGridModel& grid);

} // namespace historyexport
