/*
 * Checks how an AppKit version number becomes an OS version code, how two yes/no functions split
 * the same scale, and when a packed system version selects the droplet form. Each case stores its
 * input in the shared Platform::SystemInfo object and then calls a function without arguments, so
 * the setter has to come first. Nothing restores the stored values after a test.
 */
#include "Common/SystemVersion.h"

#include "Platform/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

class SystemVersion : public testing::Test {};

TEST_F(SystemVersion, CodeFromFrameworkVersion)
{
    // Values sit on both sides of a step: 577.9 still gives 1000 and 578 gives 1010, so fractions
    // are not rounded up.
    const struct {
        double appKitVersion;
        int code;
    } cases[] = {
        {0, 1000},        {577, 1000},   {577.9, 1000},    {578, 1010},     {620, 1010},     {621, 1020},
        {663.6, 1020},    {663.9, 1020}, {664, 1030},      {743.36, 1030},  {743.9, 1030},   {744, 1040},
        {824.41, 1040},   {825, 1050},   {949.33, 1050},   {949.9, 1050},   {950, 10060},    {1038, 10060},
        {1038.36, 10060}, {1039, 10070}, {1138.47, 10070}, {1138.9, 10070}, {1139, 10080},   {1187, 10080},
        {1188, 10090},    {1265, 10090}, {1265.9, 10090},  {1266, 10100},   {2022.0, 10100},
    };
    for (const auto& c : cases) {
        Platform::SystemInfo::shared().setAppKitVersion(c.appKitVersion);
        EXPECT_EQ(osVersionFromAppKitVersion(), c.code) << c.appKitVersion;
    }
}

TEST_F(SystemVersion, VersionTests)
{
    // The bounds are inclusive: 621, coded 1020 above, already counts as after 10_2. Only 743.36
    // separates the two functions.
    const struct {
        double appKitVersion;
        bool after10_2;
        bool after10_4;
    } cases[] = {
        {620, false, false},   {621, true, false},    {824.41, true, true}, {825, true, true},
        {743.36, true, false}, {1038.36, true, true}, {2022.0, true, true},
    };
    for (const auto& c : cases) {
        Platform::SystemInfo::shared().setAppKitVersion(c.appKitVersion);
        EXPECT_EQ(isOSVer_After10_2(), c.after10_2) << c.appKitVersion;
        EXPECT_EQ(isOSVer_After10_4(), c.after10_4) << c.appKitVersion;
    }
}

TEST_F(SystemVersion, DropletFormFromPackedSystemVersion)
{
    // The answer changes between 0x1059 and 0x1060.
    const struct {
        int systemVersion;
        bool droplet;
    } cases[] = {{0x1059, false}, {0x1060, true}, {0x1070, true}, {0x10F0, true}};
    for (const auto& c : cases) {
        Platform::SystemInfo::shared().setSystemVersion(c.systemVersion);
        EXPECT_EQ(isDropletApplicationBundle(), c.droplet) << c.systemVersion;
    }
}

TEST_F(SystemVersion, LinuxValuesGiveTheNewestCode)
{
    // Drops what earlier tests stored in the shared object.
    Platform::SystemInfo::shared().reset();
    EXPECT_EQ(osVersionFromAppKitVersion(), 10100);
    EXPECT_TRUE(isDropletApplicationBundle());
}

} // namespace
