// The statistics screen's charts on Qt Charts, built as a module of its own beside the program
// and loaded when that screen first opens.
#include <algorithm>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include "screens/history/statistics_charts.h"

using namespace dispatchstatistics;

namespace
{

class QtStatisticsCharts final : public StatisticsCharts
{
public:
    QWidget* makeView(QWidget* parent) override
    {
        auto* view = new QChartView(parent);
        view->setRenderHint(QPainter::Antialiasing);
        return view;
    }

    void bars(QWidget* view, const QString& title, const QStringList& names,
              const std::vector<Sums>& sums) override
    {
        QChart* chart = fresh(view, title);
        auto* consignments = new QBarSet(QStringLiteral("Consignments"));
        auto* packages = new QBarSet(QStringLiteral("Packages"));
        auto* weight = new QLineSeries;
        weight->setName(QStringLiteral("Weight (kg)"));
        weight->setPen(QPen(QColor(230, 120, 0), 2));
        double most = 0, heaviest = 0;
        for (std::size_t i = 0; i < sums.size(); ++i) {
            *consignments << double(sums[i].consignments);
            *packages << double(sums[i].packages);
            weight->append(double(i), sums[i].weight);
            most = std::max({most, double(sums[i].consignments), double(sums[i].packages)});
            heaviest = std::max(heaviest, sums[i].weight);
        }
        auto* bars = new QBarSeries;
        bars->append(consignments);
        bars->append(packages);
        chart->addSeries(bars);
        chart->addSeries(weight);

        auto* categories = new QBarCategoryAxis;
        categories->append(names);
        // Upright only while each label has room for itself: a year of months side by side
        // would show as "20...".
        categories->setLabelsAngle(names.size() > 6 ? -90 : 0);
        chart->addAxis(categories, Qt::AlignBottom);
        bars->attachAxis(categories);
        weight->attachAxis(categories);
        auto* count = new QValueAxis;
        count->setRange(0, std::max(most, 1.0));
        count->setLabelFormat(QStringLiteral("%d"));
        count->applyNiceNumbers();
        chart->addAxis(count, Qt::AlignLeft);
        bars->attachAxis(count);
        auto* kgs = new QValueAxis;
        kgs->setTitleText(QStringLiteral("kg"));
        kgs->setRange(0, std::max(heaviest, 1.0));
        kgs->applyNiceNumbers();
        chart->addAxis(kgs, Qt::AlignRight);
        weight->attachAxis(kgs);
    }

    void pie(QWidget* view, const QString& title, const std::vector<Named>& shares) override
    {
        QChart* chart = fresh(view, title);
        auto* series = new QPieSeries;
        for (const Named& share : shares) {
            QPieSlice* slice = series->append(share.name, double(share.sums.consignments));
            slice->setLabel(QStringLiteral("%1: %2").arg(share.name).arg(share.sums.consignments));
        }
        series->setLabelsVisible(shares.size() <= 12);
        chart->addSeries(series);
    }

    void titleOnly(QWidget* view, const QString& title) override { fresh(view, title); }

    QString title(const QWidget* view) const override
    {
        return static_cast<const QChartView*>(view)->chart()->title();
    }

    void render(QWidget* view, QPainter& painter, const QRectF& target) override
    {
        auto* chartView = static_cast<QChartView*>(view);
        chartView->scene()->render(&painter, target, chartView->sceneRect());
    }

private:
    static QChart* fresh(QWidget* view, const QString& title)
    {
        auto* chartView = static_cast<QChartView*>(view);
        auto* chart = new QChart;
        chart->setTitle(title);
        chart->legend()->setAlignment(Qt::AlignBottom);
        QChart* old = chartView->chart();
        chartView->setChart(chart);
        delete old;
        return chart;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT StatisticsCharts* tavrolet_statistics_charts_1()
{
    static QtStatisticsCharts charts;
    return &charts;
}
