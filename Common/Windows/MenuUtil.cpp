#include "Common/Windows/MenuUtil.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <functional>

namespace {

QAction* findDepthFirst(const QWidget* menu, const std::function<bool(const QAction*)>& matches)
{
    if (!menu)
        return nullptr;
    for (QAction* item : menu->actions()) {
        if (matches(item))
            return item;
        if (QAction* found = findDepthFirst(item->menu(), matches))
            return found;
    }
    return nullptr;
}

} // namespace

QAction* MenuUtil::findMenuItemWithAction(const QWidget* menu, const QString& action)
{
    if (action.isEmpty())
        return nullptr;
    return findDepthFirst(menu, [&](const QAction* item) { return item->objectName() == action; });
}

void MenuUtil::setMenuItemTitleWithAction(const QWidget* menu, const QString& action, const QString& title)
{
    if (QAction* item = findMenuItemWithAction(menu, action))
        item->setText(title);
}

QAction* MenuUtil::findMenuItemWithTitle(const QWidget* menu, const QString& title)
{
    return findDepthFirst(menu, [&](const QAction* item) { return !item->isSeparator() && item->text() == title; });
}

void MenuUtil::setMenuItemTitleWithTitle(const QWidget* menu, const QString& title, const QString& dstTitle)
{
    if (QAction* item = findMenuItemWithTitle(menu, title))
        item->setText(dstTitle);
}

void MenuUtil::setMenuItemTitleAtIndex(const QWidget* menu, int index, const QString& title)
{
    if (!menu)
        return;
    const QList<QAction*> items = menu->actions();
    if (index < 0 || index >= items.size())
        return;
    items[index]->setText(title);
    if (QMenu* submenu = items[index]->menu())
        submenu->setTitle(title);
}
