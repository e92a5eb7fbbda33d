/*
 * Converts bottom-left frames to Qt geometry and stores each placed widget's frame in a dynamic
 * property, from which frameOf reads it back.
 */
#include "OptionControls/ControlFrame.h"

#include <QVariant>
#include <QWidget>
#include <cmath>

namespace ControlFrame {

namespace {
constexpr char kFrameProperty[] = "controlFrame";
}

QRect toGeometry(const QRectF& frame, double boundsHeight)
{
    // In bounds 100 high, a frame with y 10 and height 20 gets its top at 100 - (10 + 20) = 70.
    const double top = boundsHeight - (frame.y() + frame.height());
    return QRect(int(std::lround(frame.x())), int(std::lround(top)), int(std::lround(frame.width())),
                 int(std::lround(frame.height())));
}

void place(QWidget* widget, const QRectF& frame, double boundsHeight)
{
    // Geometry holds whole pixels, so the unrounded frame is kept separately for frameOf.
    widget->setProperty(kFrameProperty, frame);
    widget->setGeometry(toGeometry(frame, boundsHeight));
}

QRectF frameOf(const QWidget* widget)
{
    return widget ? widget->property(kFrameProperty).toRectF() : QRectF();
}

} // namespace ControlFrame
