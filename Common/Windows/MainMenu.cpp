#include "Common/Windows/MainMenu.h"

#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/MenuUtil.h"
#include "Platform/CocoaFormat.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <utility>

using namespace Qt::StringLiterals;
using Platform::cocoaFormat;

namespace {

struct MenuItemSpec {
    const char16_t* action;
    const char16_t* placeholder;
};

const QList<QList<MenuItemSpec>>& menuItems()
{
    static const QList<QList<MenuItemSpec>> items{
        {{u"about:", u"About %@"}, {u"_showPreferencePanel", u"(preferences)"}, {u"terminate:", u"Quit %@"}},
        {{u"chooseFiles:", u"Choose Files..."}, {u"performClose:", u"Close"}},
        {{u"undo:", u"Undo"},
         {u"redo:", u"Redo"},
         {u"cut:", u"Cut"},
         {u"copy:", u"Copy"},
         {u"paste:", u"Paste"},
         {u"delete:", u"Delete"},
         {u"selectAll:", u"Select All"}},
        {{u"performMiniaturize:", u"Minimize"}, {u"arrangeInFront:", u"Bring All to Front"}},
        {{u"showHelp:", u"%@ Help"}},
    };
    return items;
}

const QList<std::pair<QString, QString>>& menuTitleKeysByAction()
{
    static const QList<std::pair<QString, QString>> keys{
        {u"about:"_s, u"MenuItem:about"_s},
        {u"hide:"_s, u"MenuItem:hide"_s},
        {u"hideOtherApplications:"_s, u"MenuItem:hideOtherApplications"_s},
        {u"unhideAllApplications:"_s, u"MenuItem:unhideAllApplications"_s},
        {u"terminate:"_s, u"MenuItem:terminate"_s},
    };
    return keys;
}

const QList<std::pair<QString, QString>>& laterMenuTitleKeysByAction()
{
    static const QList<std::pair<QString, QString>> keys{
        {u"undo:"_s, u"MenuItem:undo"_s},
        {u"redo:"_s, u"MenuItem:redo"_s},
        {u"cut:"_s, u"MenuItem:cut"_s},
        {u"copy:"_s, u"MenuItem:copy"_s},
        {u"paste:"_s, u"MenuItem:paste"_s},
        {u"delete:"_s, u"MenuItem:delete"_s},
        {u"selectAll:"_s, u"MenuItem:selectAll"_s},
    };
    return keys;
}

QString localized(const QString& key)
{
    return BSLocalizedString(key);
}

} // namespace

void MainMenu::build(QMenuBar* bar)
{
    static const char16_t* const kMenuPlaceholders[] = {u"%@", u"File", u"Edit", u"Window", u"Help"};
    for (qsizetype i = 0; i < menuItems().size(); ++i) {
        QMenu* menu = bar->addMenu(QString::fromUtf16(kMenuPlaceholders[i]));
        for (const MenuItemSpec& spec : menuItems().at(i)) {
            QAction* action = menu->addAction(QString::fromUtf16(spec.placeholder));
            action->setObjectName(QString::fromUtf16(spec.action));
        }
    }
}

void MainMenu::setupMenuItemTitles(const QMenuBar* bar)
{
    MenuUtil::setMenuItemTitleAtIndex(bar, 0, localized(u"MenuItem:application"_s));
    for (const auto& [action, key] : menuTitleKeysByAction())
        MenuUtil::setMenuItemTitleWithAction(bar, action, localized(key));
    MenuUtil::setMenuItemTitleWithTitle(bar, u"(preferences)"_s, localized(u"MenuItem:preferences"_s));
    MenuUtil::setMenuItemTitleWithTitle(bar, u"(services)"_s, localized(u"MenuItem:services"_s));
    MenuUtil::setMenuItemTitleAtIndex(bar, 1, localized(u"MenuItem:file"_s));
    MenuUtil::setMenuItemTitleWithAction(bar, u"chooseFiles:"_s, localized(u"MenuItem:chooseFiles"_s));
    MenuUtil::setMenuItemTitleWithAction(bar, u"performClose:"_s, localized(u"MenuItem:performClose"_s));
    MenuUtil::setMenuItemTitleAtIndex(bar, 2, localized(u"MenuItem:edit"_s));
    for (const auto& [action, key] : laterMenuTitleKeysByAction())
        MenuUtil::setMenuItemTitleWithAction(bar, action, localized(key));
    MenuUtil::setMenuItemTitleAtIndex(bar, 3, localized(u"MenuItem:window"_s));
    MenuUtil::setMenuItemTitleWithAction(bar, u"performMiniaturize:"_s, localized(u"MenuItem:performMiniaturize"_s));
    MenuUtil::setMenuItemTitleWithAction(bar, u"arrangeInFront:"_s, localized(u"MenuItem:arrangeInFront"_s));
    MenuUtil::setMenuItemTitleWithAction(bar, u"_showPrintServerSettingFolder:"_s,
                                         localized(u"MenuItem:_showPrintServerSettingFolder"_s));
    MenuUtil::setMenuItemTitleAtIndex(bar, 4, localized(u"MenuItem:help"_s));
    MenuUtil::setMenuItemTitleWithAction(bar, u"showHelp:"_s, localized(u"MenuItem:showHelp"_s));
}

QString MainMenu::formatTitlesWithBundleName(const QMenuBar* bar)
{
    const QString name = BSPrincipalBundle().infoValue(PreferenceKeys::kCFBundleName).toString();
    for (QAction* top : bar->actions()) {
        if (top->text().contains(u"%@"_s)) {
            top->setText(cocoaFormat(top->text(), name));
            if (top->menu())
                top->menu()->setTitle(top->text());
        }
        if (!top->menu())
            continue;
        for (QAction* item : top->menu()->actions()) {
            if (item->text().contains(u"%@"_s))
                item->setText(cocoaFormat(item->text(), name));
        }
    }
    return name;
}
