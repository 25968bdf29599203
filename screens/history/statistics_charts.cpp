/*
 * Loads the chart module once for each folder and keeps its single instance in a static table, so
 * a later call for the same folder returns the same object without loading it again.
 */
#include "screens/history/statistics_charts.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>

StatisticsCharts* StatisticsCharts::load(const QString& folder, QString* error)
{
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    // Keyed by the resolved folder, so an empty folder and the program's own folder share one
    // entry; a failed load stores nothing, so the next call tries again.
    static QHash<QString, StatisticsCharts*> loaded;
    if (StatisticsCharts* charts = loaded.value(dir))
        return charts;
    // Never unloaded: the views made by the module live as long as their screens.
    QLibrary module(QDir(dir).filePath(QStringLiteral("tavrolet_charts")));
    using Entry = StatisticsCharts* (*)();
    const auto entry = reinterpret_cast<Entry>(module.resolve(TAVROLET_STATISTICS_CHARTS_ENTRY));
    StatisticsCharts* charts = entry ? entry() : nullptr;
    if (!charts) {
        if (error)
            *error = module.errorString();
        return nullptr;
    }
    loaded.insert(dir, charts);
    return charts;
}
