#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "core/history/dispatch_statistics.h"

class QPainter;
class QRectF;
class QWidget;

// The statistics screen's charts. They are drawn by a module beside the program, loaded the
// first time the screen opens, so that start-up does not load Qt Charts and the OpenGL
// libraries it pulls in. A view is a plain widget here; each call replaces its chart.
class StatisticsCharts
{
public:
    virtual ~StatisticsCharts() = default;

    // An empty chart view inside parent.
    virtual QWidget* makeView(QWidget* parent) = 0;
    // Consignments and packages as bars, weight as a line on an axis of its own at the right.
    virtual void bars(QWidget* view, const QString& title, const QStringList& names,
                      const std::vector<dispatchstatistics::Sums>& sums) = 0;
    // Each share's consignments as a slice.
    virtual void pie(QWidget* view, const QString& title,
                     const std::vector<dispatchstatistics::Named>& shares) = 0;
    // A chart with nothing in it but its title.
    virtual void titleOnly(QWidget* view, const QString& title) = 0;
    virtual QString title(const QWidget* view) const = 0;
    // Draws the view's chart as vectors, scaled into target.
    virtual void render(QWidget* view, QPainter& painter, const QRectF& target) = 0;

    // The charts of the module in folder (the program's own folder when empty), loaded the
    // first time. Nullptr, with the loader's reason in error, when it cannot be loaded.
    static StatisticsCharts* load(const QString& folder, QString* error);
};

// The one function the module exports; it hands out the module's single instance.
#define TAVROLET_STATISTICS_CHARTS_ENTRY "tavrolet_statistics_charts_1"
