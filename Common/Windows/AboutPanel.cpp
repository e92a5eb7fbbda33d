/*
 * Turns the input that reaches the panel, or a view inside it, into the end of its modal run. The
 * panel's own event() and the filter on its child views both pass their events to one handler,
 * which swallows input and leaves the rest, such as painting and layout, to the base class.
 */
#include "Common/Windows/AboutPanel.h"

#include <QCloseEvent>
#include <QMouseEvent>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Accepting this one makes Qt deliver the key as a plain KeyPress instead of firing a
    // shortcut.
    case QEvent::ShortcutOverride:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        return true;
    default:
        return false;
    }
}

bool endsTheRun(QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        return true;
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    return button == Qt::LeftButton || button == Qt::RightButton;
}

} // namespace

AboutPanel::AboutPanel(QWidget* parent) : TitlelessPanel(parent) {}

void AboutPanel::interceptInputOfViews()
{
    // Only views that exist now are found, nested ones included, so this must run after the form
    // is built.
    for (QWidget* view : findChildren<QWidget*>())
        view->installEventFilter(this);
}

bool AboutPanel::_handleInput(QEvent* event)
{
    if (!isInput(event->type()))
        return false;
    // Once the run has ended and the panel is hidden, a further press is still swallowed but
    // reports no second result.
    if (endsTheRun(event) && isVisible())
        done(kClickedCode);
    event->accept();
    return true;
}

bool AboutPanel::event(QEvent* event)
{
    return _handleInput(event) || TitlelessPanel::event(event);
}

bool AboutPanel::eventFilter(QObject* watched, QEvent* event)
{
    return _handleInput(event) || TitlelessPanel::eventFilter(watched, event);
}

void AboutPanel::closeEvent(QCloseEvent* event)
{
    event->accept();
    done(kClosedCode);
}
