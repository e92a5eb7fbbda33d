/*
 * Steps a shared progress controller and compares its number with what the bar shows, first
 * without a window and then with one. Both tests use the same instance, so the first, which
 * asserts that no window is loaded, has to run before the second asks for the window.
 */
#include "Common/Windows/SimpleProgressWinController.h"

#include "Common/AppUtil.h"
#include "Platform/Bundle.h"
#include "PrintTo.h"

#include <QProgressBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SimpleProgressWinControllerTest, IncrementBeforeTheWindowWasLoadedDoesNothing)
{
    SimpleProgressWinController& controller = SimpleProgressWinController::sharedInstance();
    ASSERT_FALSE(controller.isWindowLoaded());
    controller.incrementValue(1.0);
    EXPECT_FALSE(controller.isWindowLoaded());
    EXPECT_EQ(controller.doubleValue(), 0.0);
}

TEST(SimpleProgressWinControllerTest, ThirtyFourStepsFillTheBar)
{
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    SimpleProgressWinController& controller = SimpleProgressWinController::sharedInstance();
    controller.setMaxValue(34.0);
    QDialog* window = controller.window();
    EXPECT_EQ(window->windowTitle(), BSLocalizedString(u"Please wait..."_s));
    auto* bar = window->findChild<QProgressBar*>(u"_progress"_s);
    ASSERT_NE(bar, nullptr);
    window->show();
    EXPECT_EQ(bar->value(), bar->minimum());
    // Thirty-three of 34 steps must leave the bar short of its end, so the step after the loop is
    // the one that fills it.
    for (int i = 0; i < 33; ++i)
        controller.incrementValue(1.0);
    EXPECT_LT(bar->value(), bar->maximum());
    controller.incrementValue(1.0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(controller.doubleValue(), 34.0);

    controller.setMaxValue(10.0);
    EXPECT_EQ(bar->value(), 0) << "a new maximum resets the bar";
    window->hide();
}

} // namespace
