#include "FernQuill/Windows/ButtonWithPopUpMenu.h"

#include "Platform/RunLoop.h"

#include <QMenu>
#include <QMouseEvent>

namespace {

// Where the menu opens, from the button's top left corner.
constexpr QPoint kMenuOffset(6, 3);

} // namespace

void ButtonWithPopUpMenu::mousePressEvent(QMouseEvent* event)
{
    if (!m_menu || event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    setDown(true);
    const Platform::Modal::Session session;
    m_menu->exec(mapToGlobal(kMenuOffset));
    setDown(false);
}
