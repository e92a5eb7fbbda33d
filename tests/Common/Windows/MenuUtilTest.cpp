/*
 * Searches and retitles items in a small menu tree that is built anew for each test. An item's
 * action is kept as the object name of its QAction, so a search by action compares object names
 * and a search by title compares texts. Two items share the action "find:" at different depths,
 * which makes the search order visible.
 */
#include "Common/Windows/MenuUtil.h"

#include "PrintTo.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The menu becomes the parent of the item and deletes it, so tests hold plain pointers.
QAction* addItem(QWidget* menu, const QString& title, const QString& action)
{
    auto* item = new QAction(title, menu);
    item->setObjectName(action);
    menu->addAction(item);
    return item;
}

// File ( Open "open:", Recent ( Clear "clearMenu:", More ( Deep "find:" ) ), Quit "terminate:" )
// Edit ( Find "find:", Copy "copy:" )
class MenuUtilTest : public testing::Test {
protected:
    void SetUp() override
    {
        file = bar.addMenu(u"File"_s);
        addItem(file, u"Open"_s, u"open:"_s);
        recent = file->addMenu(u"Recent"_s);
        addItem(recent, u"Clear"_s, u"clearMenu:"_s);
        QMenu* more = recent->addMenu(u"More"_s);
        deepFind = addItem(more, u"Deep"_s, u"find:"_s);
        // The separator takes an index of its own: File holds Open at 0, Recent at 1, the
        // separator at 2 and Quit at 3.
        file->addSeparator();
        quit = addItem(file, u"Quit"_s, u"terminate:"_s);
        edit = bar.addMenu(u"Edit"_s);
        editFind = addItem(edit, u"Find"_s, u"find:"_s);
        copy = addItem(edit, u"Copy"_s, u"copy:"_s);
    }

    QMenuBar bar;
    QMenu* file = nullptr;
    QMenu* recent = nullptr;
    QMenu* edit = nullptr;
    QAction* deepFind = nullptr;
    QAction* quit = nullptr;
    QAction* editFind = nullptr;
    QAction* copy = nullptr;
};

TEST_F(MenuUtilTest, FindsDepthFirstInItemOrder)
{
    // The first top-level item's submenus are searched fully before the second item.
    EXPECT_EQ(MenuUtil::findMenuItemWithAction(&bar, u"find:"_s), deepFind);
    // Starting at Edit leaves the File branch out, so the same action now finds the other item.
    EXPECT_EQ(MenuUtil::findMenuItemWithAction(edit, u"find:"_s), editFind);
    EXPECT_EQ(MenuUtil::findMenuItemWithAction(&bar, u"copy:"_s), copy);
    EXPECT_EQ(MenuUtil::findMenuItemWithAction(&bar, u"terminate:"_s), quit);
    EXPECT_EQ(MenuUtil::findMenuItemWithAction(&bar, u"missing:"_s), nullptr);
    // An empty action or title finds nothing, although the separator has neither.
    EXPECT_EQ(MenuUtil::findMenuItemWithAction(&bar, u""_s), nullptr);
    EXPECT_EQ(MenuUtil::findMenuItemWithAction(nullptr, u"copy:"_s), nullptr);

    EXPECT_EQ(MenuUtil::findMenuItemWithTitle(&bar, u"Deep"_s), deepFind);
    // An item that opens a submenu can be found as well; the answer is the action that stands for
    // the submenu in its parent.
    EXPECT_EQ(MenuUtil::findMenuItemWithTitle(&bar, u"Recent"_s), recent->menuAction());
    EXPECT_EQ(MenuUtil::findMenuItemWithTitle(&bar, u"copy"_s), nullptr);
    EXPECT_EQ(MenuUtil::findMenuItemWithTitle(&bar, u""_s), nullptr);
}

TEST_F(MenuUtilTest, RetitlesByActionAndByTitle)
{
    // Just the first match in search order is renamed, so "Find" under Edit keeps its title.
    MenuUtil::setMenuItemTitleWithAction(&bar, u"find:"_s, u"Find Deep"_s);
    EXPECT_EQ(deepFind->text(), u"Find Deep"_s);
    EXPECT_EQ(editFind->text(), u"Find"_s);

    MenuUtil::setMenuItemTitleWithTitle(&bar, u"Copy"_s, u"Copy All"_s);
    EXPECT_EQ(copy->text(), u"Copy All"_s);

    // Nothing found: nothing changes.
    MenuUtil::setMenuItemTitleWithAction(&bar, u"missing:"_s, u"X"_s);
    MenuUtil::setMenuItemTitleWithTitle(&bar, u"Missing"_s, u"X"_s);
    // No item was called "X" before, so finding none shows that neither call touched the tree.
    EXPECT_EQ(MenuUtil::findMenuItemWithTitle(&bar, u"X"_s), nullptr);
}

TEST_F(MenuUtilTest, RetitlesAtIndexIncludingTheSubmenu)
{
    MenuUtil::setMenuItemTitleAtIndex(&bar, 1, u"Bearbeiten"_s);
    // A submenu's title and the text of its menu action belong together, so both must show the new
    // name.
    EXPECT_EQ(edit->title(), u"Bearbeiten"_s);
    EXPECT_EQ(edit->menuAction()->text(), u"Bearbeiten"_s);

    MenuUtil::setMenuItemTitleAtIndex(file, 0, u"Open..."_s);
    EXPECT_EQ(file->actions().at(0)->text(), u"Open..."_s);

    // Index 1 of File is the Recent submenu; indices are not searched into submenus.
    MenuUtil::setMenuItemTitleAtIndex(file, 1, u"Recent Items"_s);
    EXPECT_EQ(recent->title(), u"Recent Items"_s);
    // A negative index and one past the last item, 3, are ignored.
    for (const int index : {-1, 5})
        MenuUtil::setMenuItemTitleAtIndex(file, index, u"X"_s);
    EXPECT_EQ(MenuUtil::findMenuItemWithTitle(&bar, u"X"_s), nullptr);
}

} // namespace
