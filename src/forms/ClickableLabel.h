#pragma once
// A label that can be clicked like a button (map elements, menu pictures and captions).
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <functional>

namespace forms {

class ClickableLabel final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;
    // A one-line text too long for the label ends in "…" instead of being cut off; text() stays whole.
    bool elideText = false;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
        QLabel::mouseReleaseEvent(event);
    }
    void paintEvent(QPaintEvent *event) override
    {
        const QRect area = contentsRect();
        if (!elideText || text().isEmpty() || fontMetrics().horizontalAdvance(text()) <= area.width()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace forms
