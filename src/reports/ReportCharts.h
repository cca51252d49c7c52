#pragma once
// The chart panel of a report: a bar and a pie chart of the quantity and of the amount, each shown only when
// the rows have that column; the points come from ChartPoints. A double-click opens a chart enlarged.
#include "reports/ReportFigures.h"

#include <QWidget>

class QChartView;

namespace reports {

class ReportCharts final : public QWidget {
    Q_OBJECT
public:
    explicit ReportCharts(QWidget *parent = nullptr);

    // Rebuilds the charts for the rows; returns how many are shown (0 hides the panel).
    int bind(const core::DataSet &rows, const QString &labelField);
    void unbind();

    // By object name: "DBChartBarQuantity", "DBChartPieQuantity", "DBChartBarAmount", "DBChartPieAmount".
    QChartView *chart(const QString &name) const;
    // Points drawn by the chart (for tests): label and value in order.
    std::vector<ChartPoint> points(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCharts();
    QList<QChartView *> m_views;
};

} // namespace reports
