// The launcher links its own builds of the foundation and the destination record: the differences
// they make are the launcher's, whatever the printing application's builds do.
#include "Common/AppPreference.h"

#include <gtest/gtest.h>

TEST(LauncherBuildTest, TheLaunchersFoundationSpeaksToTheServerInCodePage932)
{
    EXPECT_EQ(AppPreference::sharedInstance().stringEncodingForServer(), Platform::StringEncoding::ShiftJIS);
}
