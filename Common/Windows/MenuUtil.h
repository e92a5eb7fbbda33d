#pragma once

#include <QString>

class QAction;
class QWidget;

// Finding and retitling menu items. A menu is a QMenu or a QMenuBar (any widget's action list);
// an item's action is its QAction::objectName(), the name of the operation it performs
// ("chooseFiles:"). Searches go depth first in item order: an item with a submenu that does not
// match itself is searched into before the next item.
class MenuUtil {
public:
    // The first item whose action is the given one; nullptr when none (or for an empty action).
    static QAction* findMenuItemWithAction(const QWidget* menu, const QString& action);
    static void setMenuItemTitleWithAction(const QWidget* menu, const QString& action, const QString& title);
    // The same by exact title.
    static QAction* findMenuItemWithTitle(const QWidget* menu, const QString& title);
    static void setMenuItemTitleWithTitle(const QWidget* menu, const QString& title, const QString& dstTitle);
    // Retitles the item at the index of this menu (not searched) and its submenu, if it has one;
    // nothing when there is no item at the index.
    static void setMenuItemTitleAtIndex(const QWidget* menu, int index, const QString& title);
};
