/*
 * Checks how one control combines enable requests from several named sources, and how hiding is
 * tracked apart from the widget's own visibility.
 */
#include "OptionControls/OrvalPluginQORAUI.h"

#include "OrvalPluginQORAUITest.h"
#include "PrintTo.h"

#include <memory>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

TEST_F(OrvalPluginQORAUITest, EnablingBySources)
{
    const auto view = build(u"Mode"_s);
    view->setEnabledFrom(false, u"A"_s);
    view->setEnabledFrom(false, u"B"_s);
    // Each source lifts only its own block: B's still holds here.
    view->setEnabledFrom(true, u"A"_s);
    EXPECT_FALSE(view->isEnabled());
    view->setEnabledFrom(true, u"B"_s);
    EXPECT_TRUE(view->isEnabled());

    view->setEnabledPositively(true, u"A"_s);
    view->setEnabledPositively(true, u"B"_s);
    // Positive sources work the other way: one is enough to enable, and when the last goes, a
    // single shared entry does the disabling.
    view->setEnabledPositively(false, u"A"_s);
    EXPECT_TRUE(view->isEnabled());
    view->setEnabledPositively(false, u"B"_s);
    EXPECT_FALSE(view->isEnabled());
    EXPECT_EQ(view->disablingSources(), QStringList{u"logical_sum_condition"_s});

    view->show();
    EXPECT_FALSE(view->isHidden());
    view->setHidden(true);
    EXPECT_TRUE(view->isHidden());
    EXPECT_TRUE(view->isVisible()) << "the view itself keeps its state";
    view->setHidden(false);
    EXPECT_FALSE(view->isHidden());
}

} // namespace
