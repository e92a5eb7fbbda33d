/*
 * Checks that the factory makes a widget of the right class for each name it lists, and returns
 * null for a name outside them.
 */
#include "OptionControls/OptionControlFactory.h"

#include "Common/Windows/OrvalPluginMailAddressTextField.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/QORASecureTextField.h"
#include "PrintTo.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

TEST(OptionControlFactory, MakesTheClassesByName)
{
    QWidget parent;
    for (const QString& name : OptionControlFactory::classNames()) {
        QWidget* widget = OptionControlFactory::createWidget(name, &parent);
        ASSERT_TRUE(widget) << name.toStdString();
        EXPECT_EQ(widget->parent(), &parent);
        // The class name comes from the meta-object, so each class needs Q_OBJECT to report its
        // own name.
        EXPECT_EQ(QString::fromLatin1(widget->metaObject()->className()), name);
    }
    // Made without a parent, this widget has no owner, so the pointer deletes it.
    const std::unique_ptr<QWidget> secure(OptionControlFactory::createWidget(u"QORASecureTextField"_s));
    EXPECT_TRUE(static_cast<QORATextField*>(secure.get())->num()) << "set up as loaded from a window description";
    EXPECT_EQ(OptionControlFactory::createWidget(u"QLineEdit"_s), nullptr);
}

} // namespace
