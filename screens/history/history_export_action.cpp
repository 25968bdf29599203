/*
 * Exports the history screen's search results to a CSV file. It refuses with a warning when the
 * grid holds no results, asks for a path through the screens' file chooser starting at history.csv
 * in the home folder, and warns with the save error if writing fails.
 */
#include "screens/history/history_export_action.h"

#include <QDir>

#include "core/history/history_export.h"
#include "core/common/csv_text.h"
#include "screens/common/file_chooser.h"
#include "core/common/message_service.h"
#include "screens/common/screens.h"

namespace historyexport
{

void exportResults(QWidget* parent, Screens& screens, const FlexGridModel& grid)
{
    if (resultCount(grid) == 0) {
        screens.messages().show(QStringLiteral("There are no search results to export."),
                                QStringLiteral("Warning!"), MessageService::Icon::Exclamation);
        return;
    }
    const QString path =
        FileChooser::of(screens.seams().files)
            .saveFileName(parent, QStringLiteral("Export History"),
                          QDir(QDir::homePath()).filePath(QStringLiteral("history.csv")),
                          QStringLiteral("CSV files (*.csv);;All files (*)"));
    // An empty path ends the export quietly, with nothing written.
    if (path.isEmpty())
        return;
    QString error;
    if (!csvtext::save(path, csv(grid), &error))
        screens.messages().show(QStringLiteral("The results could not be exported: %1").arg(error),
                                QStringLiteral("Warning!"), MessageService::Icon::Exclamation);
}

} // namespace historyexport
