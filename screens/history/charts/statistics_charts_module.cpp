// The statistics screen's charts on Qt Charts, built as a module of its own beside the program
// and loaded when that screen first opens.
#include <algorithm>
#include <cmath>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include "screens/history/statistics_charts.h"

using namespace dispatchstatistics;

namespace
{

// Qt Charts cuts a title, legend entry or axis label that has no room with "...": a view is
// kept at least as large as its texts need. The figures follow Qt Charts' own layout.
constexpr qreal LabelPadding = 4;     // around each axis label
constexpr qreal FootAxisShare = 0.4;  // the most of the plot's height the foot axis may take
constexpr qreal WidestUpright = 420;  // upright labels beyond this width stand on end
constexpr qreal WidestLabelled = 600; // labels on end beyond this width: none, but the range

// The room around the plot: the chart's margins, its title and its legend below.
QSizeF frameAround(const QChart* chart)
{
    const QFontMetricsF title(chart->titleFont());
    const QFontMetricsF entries(chart->legend()->font());
    const QMarginsF margins = chart->margins();
    return {margins.left() + margins.right() + 24,
            margins.top() + margins.bottom() + 2 * title.height() + 2 * entries.height() + 40};
}

// The width the chart's title and its legend entries, side by side, take.
qreal textsWidth(const QChart* chart, const QStringList& legend)
{
    const QFontMetricsF title(chart->titleFont());
    const QFontMetricsF entries(chart->legend()->font());
    qreal row = 0;
    for (const QString& entry : legend)
        row += entries.horizontalAdvance(entry) + entries.height() + 28;
    return std::max(title.horizontalAdvance(chart->title()) + 24, row) + chart->margins().left() +
           chart->margins().right() + 16;
}

// A pie small enough for its labels to stand beside it inside the plot: Qt Charts cuts a
// label that would cross the plot's edge. Each label stands at the end of an arm beyond the
// slice, reaching away from the pie by the label's width.
void fitPie(QPieSeries* series, const QRectF& plot, qreal longest, qreal line)
{
    constexpr qreal Largest = 0.7, Smallest = 0.1;
    constexpr qreal Gap = 12; // between the slice and its arm, and a label's document margins
    if (series->slices().isEmpty())
        return;
    const qreal reach = 1 + series->slices().first()->labelArmLengthFactor();
    const qreal across = (plot.width() / 2 - longest - 2 * Gap) / reach;
    const qreal upDown = (plot.height() / 2 - line - 2 * Gap) / reach;
    const qreal shorter = std::min(plot.width(), plot.height());
    if (shorter <= 0)
        return;
    series->setPieSize(std::clamp(2 * std::min(across, upDown) / shorter, Smallest, Largest));
}

void keepLeast(QWidget* view, QSizeF least)
{
    // The screen's own least size stays the floor.
    constexpr int Narrowest = 240, Lowest = 180;
    view->setMinimumSize(std::max(Narrowest, int(std::ceil(least.width()))),
                         std::max(Lowest, int(std::ceil(least.height()))));
}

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

        // Each label has a share of the foot axis (one of n + 2 places), and the axis a share
        // of the plot's height. Upright only while the labels have room side by side: a year
        // of months would show as "20...". Too many to name one by one, the title names the
        // first and the last; the table beside names every one.
        const QFontMetricsF labels(categories->labelsFont());
        const qreal line = labels.height() + 2;
        qreal longest = 0;
        for (const QString& name : names)
            longest = std::max(longest, labels.horizontalAdvance(name) + 2);
        const qreal places = qreal(names.size() + 2);
        const bool labelled = places * (line + 2 * LabelPadding + 6) <= WidestLabelled;
        const bool upright = places * (longest + 2 * LabelPadding + 6) <= WidestUpright;
        // Where the labels would not fit, the chart's title names the range: an axis title
        // would be cut short by the room Qt Charts keeps for the hidden labels.
        categories->setLabelsAngle(upright || !labelled ? 0 : -90);
        if (!labelled) {
            categories->setLabelsVisible(false);
            chart->setTitle(QStringLiteral("%1, %2 to %3").arg(title, names.first(), names.last()));
        }
        QSizeF plot;
        if (!labelled)
            plot = {0, (line + 3 * LabelPadding) / FootAxisShare};
        else if (upright)
            plot = {places * (longest + 2 * LabelPadding + 6),
                    (line + 3 * LabelPadding) / FootAxisShare};
        else
            plot = {places * (line + 2 * LabelPadding + 6),
                    (longest + 3 * LabelPadding) / FootAxisShare};
        // The value axes beside the plot: counts at the left, kilograms and their title at the
        // right.
        const QFontMetricsF values(count->labelsFont());
        plot.rwidth() += values.horizontalAdvance(QString::number(qint64(count->max()) * 10)) +
                         values.horizontalAdvance(QString::number(kgs->max(), 'f', 1) + u'0') +
                         QFontMetricsF(kgs->titleFont()).height() + 8 * LabelPadding;
        const QStringList legend = {consignments->label(), packages->label(), weight->name()};
        const QSizeF frame = frameAround(chart);
        keepLeast(view, QSizeF(std::max(plot.width() + frame.width(), textsWidth(chart, legend)),
                               plot.height() + frame.height()));
    }

    void pie(QWidget* view, const QString& title, const std::vector<Named>& shares) override
    {
        QChart* chart = fresh(view, title);
        auto* series = new QPieSeries;
        for (const Named& share : shares) {
            QPieSlice* slice = series->append(share.name, double(share.sums.consignments));
            slice->setLabel(QStringLiteral("%1: %2").arg(share.name).arg(share.sums.consignments));
        }
        // Each slice's label names it: a legend would say it again, in a row too wide.
        const bool labelled = shares.size() <= 12;
        series->setLabelsVisible(labelled);
        chart->legend()->setVisible(!labelled);
        chart->addSeries(series);
        QStringList legend;
        qreal longest = 0;
        for (const QPieSlice* slice : series->slices()) {
            if (!labelled)
                legend << slice->label();
            longest = std::max(longest,
                               QFontMetricsF(slice->labelFont()).horizontalAdvance(slice->label()));
        }
        keepLeast(view, QSizeF(std::max(textsWidth(chart, legend), 2 * longest + 160), 0));
        if (labelled) {
            const qreal line = series->slices().isEmpty()
                                   ? 0
                                   : QFontMetricsF(series->slices().first()->labelFont()).height();
            QObject::connect(chart, &QChart::plotAreaChanged, series,
                             [series, longest, line](const QRectF& plot) {
                                 fitPie(series, plot, longest, line);
                             });
        }
    }

    void titleOnly(QWidget* view, const QString& title) override
    {
        QChart* chart = fresh(view, title);
        keepLeast(view, QSizeF(textsWidth(chart, {}), 0));
    }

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
