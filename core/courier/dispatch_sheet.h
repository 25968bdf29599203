#pragma once

#include <QString>

#include "core/settings/company_details.h"
#include "core/settings/timer_settings.h"

class FlexGridModel;
class PrintSurface;

// What the sheet's header prints besides the list.
struct DispatchSheetHeader {
    TimerSettings courier; // the distributor's name and the sender's account and times
    CompanyDetails sender;
    QString date; // today in the short date form
};

// The courier dispatch sheet: portrait on the paper the single labels take (Letter, or A4 on
// a printer that takes A4 and not Letter), the header, then the dispatch grid's rows (through
// the work file printFaxList.txt) with the package and weight totals. Each text is fitted to
// its column as the label texts are to their boxes. Whatever
// ends it early (a surface failure, a missing grid row, a total beyond 16 bits, a work file
// that cannot be written or read) ends it quietly: the file is closed and the document
// printed with what was drawn.
void PrintDispatchSheet(PrintSurface& surface, const DispatchSheetHeader& header,
                        const FlexGridModel& grid, const QString& workPath);

// Pages the sheet takes for the grid, as PrintDispatchSheet lays its rows out.
int dispatchSheetPages(const FlexGridModel& grid);

// The sheet as one job: what it prints and the pages it takes, for a printer or a file.
struct DispatchSheetJob {
    DispatchSheetHeader header;
    const FlexGridModel& grid;
    QString workPath;

    int pages() const { return dispatchSheetPages(grid); }
    void operator()(PrintSurface& surface) const
    {
        PrintDispatchSheet(surface, header, grid, workPath);
    }
};
