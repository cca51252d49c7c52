#pragma once
// The vertical colour gradient behind the main menu and the navigation maps.
#include <QColor>

class QWidget;

namespace forms {

// Fills the whole widget from `top` to `bottom`; call from its paintEvent.
void PaintVerticalGradient(QWidget *widget, const QColor &top, const QColor &bottom);

} // namespace forms
