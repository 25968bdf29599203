#pragma once

class FlexGridModel;
class QWidget;
class Screens;

namespace historyexport
{

// The history screen's "Export...": the search results to a CSV file the user chooses.
void exportResults(QWidget* parent, Screens& screens, const FlexGridModel& grid);

} // namespace historyexport
