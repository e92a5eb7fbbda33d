#pragma once

#include <QRect>
#include <QRectF>

class QWidget;

// The option controls lay out their parts in frames {x, y, width, height} of points whose
// origin is the bottom left of the parent's bounds, rows going down from the top. The frame is
// kept on the widget, and this is the one place that turns it into Qt's top-left geometry.
namespace ControlFrame {

QRect toGeometry(const QRectF& frame, double boundsHeight);
// Places the widget at the frame within bounds of that height and keeps the frame.
void place(QWidget* widget, const QRectF& frame, double boundsHeight);
// The frame the widget was placed at; an empty frame when it was not.
QRectF frameOf(const QWidget* widget);

} // namespace ControlFrame
