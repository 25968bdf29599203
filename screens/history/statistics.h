#pragma once

#include <QWidget>

#include "core/history/dispatch_statistics.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class Screens;
class StatisticsCharts;
class StatisticsTable;

// The dispatch statistics: how many consignments, packages and kilograms went out in each day,
// week or month of a period, by which service and package type, and to which customers, as
// charts with their numbers beside them. It reads history.txt when it opens and again when the
// period changes; it never writes it. A chart is drawn when its tab is shown, the tables make
// their cells as they are looked at, and the grouping fits the period until the user picks one.
class Statistics : public QWidget
{
    Q_OBJECT
public:
    Statistics(Screens& screens, StatisticsCharts& charts);
    // The screen with its charts; nullptr, after telling the user why, when the charts cannot
    // be loaded.
    static Statistics* make(Screens& screens);

    const dispatchstatistics::Result& result() const { return m_result; }

private:
    // One tab: a chart with its table beside it.
    struct Pane {
        QWidget* chart = nullptr;
        QTableView* table = nullptr;
        StatisticsTable* model = nullptr;
        QString file;       // the name offered for an export
        bool drawn = false; // the chart shows the figures of the table
    };
    enum PaneIndex { Periods, Services, Packs, Customers, PaneCount };

    Pane makePane(PaneIndex index, const char* name, const QString& tab, const QString& what,
                  const QString& firstHeading);
    void readHistory();
    void readIfPeriodChanged();
    void showResult();
    void showGrouping();
    void drawChart(PaneIndex index);
    void drawShownChart();
    void exportTable();
    void exportChart(const char* format);

    Screens& m_screens;
    StatisticsCharts& m_charts;
    QLineEdit* m_from = nullptr; // the period's first day, typed
    QLineEdit* m_to = nullptr;
    QComboBox* m_grouping = nullptr;
    bool m_groupingPicked = false; // by the user: no longer fitted to the period
    QTabWidget* m_tabs = nullptr;
    Pane m_panes[PaneCount];
    QLabel* m_totals[5] = {};
    QLabel* m_notCounted[5] = {};
    QLabel* m_state = nullptr;
    dispatchstatistics::Result m_result;
};
