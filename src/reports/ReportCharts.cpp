/*
 * Builds four chart views, a bar and a pie chart each for quantity and amount, and hides them all
 * at construction. bind shows only the views whose value field exists in the rows and fills them
 * through ChartPoints and fillChart; layoutCharts then places the visible ones side by side. The
 * panel filters every view's events, so a double-click reads the drawn points back with points()
 * and redraws them, larger, in a modal dialog. m_views is built in the order of Kinds, and bind
 * pairs the two by index.
 */
#include "ReportCharts.h"

#include "forms/Translate.h"

#include "core/DataSet.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QVBoxLayout>

namespace reports {

namespace {

// With 25 distinct labels and this limit, ChartPoints keeps the 19 largest points and adds the
// other 6 into one rest point, 20 in all.
constexpr int MaxPoints = 20;   // beyond that the rest is one slice or bar

struct ChartKind {
    const char *name;
    const char *title;
    const char *field;
    bool pie;
};
// The order here is the order of m_views. layoutCharts and eventFilter tell pies from bars only by
// "Pie" in these names.
const ChartKind Kinds[] = {{"DBChartBarQuantity", "数量", "Quantity", false},
                           {"DBChartPieQuantity", "数量", "Quantity", true},
                           {"DBChartBarAmount", "金额", "Amount", false},
                           {"DBChartPieAmount", "金额", "Amount", true}};

void fillChart(QChart *chart, const std::vector<ChartPoint> &points, bool pie)
{
    // Series and axes are cleared first so that refilling a chart replaces what it showed instead
    // of adding to it.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    if (pie) {
        auto *series = new QPieSeries(chart);
        // Only positive values become slices, so zero or negative totals never appear in a pie
        // while the bar chart still shows them. The percentages are therefore shares of the
        // positive values only.
        for (const ChartPoint &p : points)
            if (p.value > 0)
                series->append(p.label, p.value);
        for (QPieSlice *slice : series->slices()) {
            // percentage() is a fraction from 0 to 1: a slice worth a quarter of the pie gets the
            // label "Label 25.0%". eventFilter strips this suffix off again before it redraws.
            slice->setLabel(QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
            slice->setLabelVisible(true);
        }
        chart->addSeries(series);
        return;
    }
    auto *set = new QBarSet(chart->title());
    QStringList labels;
    for (const ChartPoint &p : points) {
        *set << p.value;
        labels << p.label;
    }
    set->setLabelColor(Qt::black);
    auto *series = new QBarSeries(chart);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis(chart);
    categories->append(labels);
    // With more than six categories the labels are tilted: 20 bars get -45 degrees, and 6 stay
    // level.
    categories->setLabelsAngle(labels.size() > 6 ? -45 : 0);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto *values = new QValueAxis(chart);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

} // namespace

ReportCharts::ReportCharts(QWidget *parent) : QWidget(parent)
{
    for (const ChartKind &kind : Kinds) {
        auto *chart = new QChart;
        chart->setTitle(forms::Translate(QString::fromUtf8(kind.title)));
        chart->legend()->hide();
        chart->setAnimationOptions(QChart::NoAnimation);
        chart->setMargins(QMargins(2, 2, 2, 2));
        auto *view = new QChartView(chart, this);
        view->setObjectName(QString::fromLatin1(kind.name));
        view->setRenderHint(QPainter::Antialiasing);
        view->setToolTip(forms::Translate(QStringLiteral("双击即可将其放大")));
        view->installEventFilter(this);
        view->hide();
        m_views << view;
    }
}

QChartView *ReportCharts::chart(const QString &name) const
{
    for (QChartView *view : m_views)
        if (view->objectName() == name)
            return view;
    return nullptr;
}

std::vector<ChartPoint> ReportCharts::points(const QString &name) const
{
    std::vector<ChartPoint> result;
    QChartView *view = chart(name);
    // Hidden or never-filled charts give an empty list. isVisibleTo(this) judges visibility
    // relative to the panel, so a chart counts as shown even while the panel itself is hidden.
    if (!view || !view->isVisibleTo(this) || view->chart()->series().isEmpty())
        return result;
    if (auto *pie = qobject_cast<QPieSeries *>(view->chart()->series().first())) {
        for (QPieSlice *slice : pie->slices())
            result.push_back({slice->label(), slice->value()});
    } else if (auto *bars = qobject_cast<QBarSeries *>(view->chart()->series().first())) {
        // Bar labels come from the first horizontal category axis; without one, the labels stay
        // empty.
        const auto *axis = qobject_cast<QBarCategoryAxis *>(view->chart()->axes(Qt::Horizontal).value(0));
        QBarSet *set = bars->barSets().value(0);
        for (int i = 0; set && i < set->count(); ++i)
            result.push_back({axis ? axis->at(i) : QString(), set->at(i)});
    }
    return result;
}

int ReportCharts::bind(const core::DataSet &rows, const QString &labelField)
{
    int shown = 0;
    for (size_t i = 0; i < std::size(Kinds); ++i) {
        const ChartKind &kind = Kinds[i];
        QChartView *view = m_views[int(i)];
        // A chart shows only when the rows have its value field and a label field is given, so an
        // empty labelField hides all four and bind returns 0.
        const bool has = rows.findField(QString::fromLatin1(kind.field)) && !labelField.isEmpty();
        view->setVisible(has);
        if (!has)
            continue;
        fillChart(view->chart(), ChartPoints(rows, labelField, QString::fromLatin1(kind.field), MaxPoints, forms::Translate(QStringLiteral("其他"))),
                  kind.pie);
        ++shown;
    }
    layoutCharts();
    return shown;
}

// Clears the contents only; each view keeps its visibility until the next bind.
void ReportCharts::unbind()
{
    for (QChartView *view : m_views) {
        view->chart()->removeAllSeries();
        for (QAbstractAxis *axis : view->chart()->axes())
            view->chart()->removeAxis(axis);
    }
}

void ReportCharts::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCharts();
}

void ReportCharts::layoutCharts()
{
    // Pies are 1.5 times as wide as high; bars share the rest.
    QList<QChartView *> visible;
    for (QChartView *view : m_views)
        if (!view->isHidden())
            visible << view;
    if (visible.isEmpty())
        return;
    const int h = height();
    int pies = 0;
    for (QChartView *view : visible)
        pies += view->objectName().contains(QLatin1String("Pie")) ? 1 : 0;
    const int bars = int(visible.size()) - pies;
    // Width 1000, height 200, two pies and two bars: pieWidth = min(300, 250) = 250 and barWidth =
    // (1000 - 500) / 2 = 250. At height 100: pieWidth = 150 and barWidth = 350.
    const int pieWidth = std::min(int(1.5 * h), width() / int(visible.size()));
    const int barWidth = bars > 0 ? (width() - pies * pieWidth) / bars : 0;
    int x = 0;
    for (QChartView *view : visible) {
        const int w = view->objectName().contains(QLatin1String("Pie")) ? pieWidth : barWidth;
        view->setGeometry(x, 0, w, h);
        x += w;
    }
}

bool ReportCharts::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QChartView *>(watched);
    // Only double-clicks on the chart views are taken; every other event goes to the base filter.
    if (!view || event->type() != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, event);
    // The enlarged chart: the same points in a window of its own.
    const bool pie = view->objectName().contains(QLatin1String("Pie"));
    QDialog dialog(window());
    dialog.setWindowTitle(forms::Translate(pie ? QStringLiteral("饼状图") : QStringLiteral("柱状图")));
    auto *chart = new QChart;
    chart->setTitle(view->chart()->title());
    chart->legend()->hide();
    const std::vector<ChartPoint> shown = points(view->objectName());
    std::vector<ChartPoint> values = shown;
    if (pie)   // the slice labels carry their percentage; the values are what counts
        for (ChartPoint &p : values)
            p.label = p.label.section(QLatin1Char(' '), 0, -2);
    fillChart(chart, values, pie);
    auto *big = new QChartView(chart, &dialog);
    big->setRenderHint(QPainter::Antialiasing);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(big);
    // Without a screen, a 1024 x 768 area is assumed.
    const QRect screen = window()->screen() ? window()->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The dialog nearly fills the available area: 16 pixels in from each side, 8 from the top and
    // 152 above the bottom. exec() blocks, and returning true consumes the double-click.
    dialog.setGeometry(screen.left() + 16, screen.top() + 8, screen.width() - 32, screen.height() - 160);
    dialog.exec();
    return true;
}

} // namespace reports
