#pragma once
// A label that can be clicked like a button (map elements, menu pictures and captions).
#include <QLabel>
#include <QMouseEvent>
#include <functional>

namespace forms {

class ClickableLabel final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
        QLabel::mouseReleaseEvent(event);
    }
};

} // namespace forms
