/*
 * Fills a widget's whole rectangle with a top-to-bottom two-colour gradient; it opens a painter on
 * the widget, so it must run inside a paint event.
 */
#include "forms/GradientPaint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace forms {

void PaintVerticalGradient(QWidget *widget, const QColor &top, const QColor &bottom)
{
    QPainter painter(widget);
    QLinearGradient gradient(0, 0, 0, widget->height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(widget->rect(), gradient);
}

} // namespace forms
