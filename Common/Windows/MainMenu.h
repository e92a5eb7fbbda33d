#pragma once

#include <QString>

class QMenuBar;

// The menu bar both applications share: five menus (application, File, Edit, Window, Help) whose
// items name the operation they perform (their QAction::objectName(), as MenuUtil finds them),
// titled with placeholders until they are localised.
class MainMenu {
public:
    // Adds the five menus and their items to the bar.
    static void build(QMenuBar* bar);
    // Gives every item it finds the localised text of its "MenuItem:" key; an item not found is
    // left alone.
    static void setupMenuItemTitles(const QMenuBar* bar);
    // Fills "%@" in the titles of the bar's menus and of their items (one level) with the bundle's
    // CFBundleName; a menu's title goes to its submenu too. Answers the name.
    static QString formatTitlesWithBundleName(const QMenuBar* bar);
};
