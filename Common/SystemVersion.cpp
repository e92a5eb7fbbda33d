/*
 * Turns the application framework's version into a system code through a table of upper limits,
 * and answers the version tests from that code or from the packed system version.
 */
#include "Common/SystemVersion.h"

#include "Platform/SystemInfo.h"

#include <cmath>

namespace {

struct VersionRow {
    double atMost;
    int code;
};

// The first row whose limit the framework version (rounded down) does not exceed.
constexpr VersionRow kVersionRows[] = {
    {577, 1000},    {620, 1010},   {663.6, 1020},    {743.36, 1030}, {824.41, 1040},
    {949.33, 1050}, {1038, 10060}, {1138.47, 10070}, {1187, 10080},  {1265, 10090},
};
constexpr int kNewestCode = 10100;

constexpr int kCode10_2 = 1020;
constexpr int kCode10_4 = 1040;
constexpr int kPackedVersion10_6 = 0x1060;

} // namespace

int osVersionFromAppKitVersion()
{
    // Flooring lets a fractional update count as its whole version: 1265.5 becomes 1265 and gives
    // 10090, while 1266 passes every row and gives kNewestCode. The rows must stay in ascending
    // order, because the first match wins.
    const double version = std::floor(Platform::SystemInfo::shared().appKitVersion());
    for (const VersionRow& row : kVersionRows) {
        if (version <= row.atMost)
            return row.code;
    }
    return kNewestCode;
}

bool isOSVer_After10_2()
{
    return osVersionFromAppKitVersion() >= kCode10_2;
}

bool isOSVer_After10_4()
{
    return osVersionFromAppKitVersion() >= kCode10_4;
}

bool isDropletApplicationBundle()
{
    return Platform::SystemInfo::shared().systemVersion() >= kPackedVersion10_6;
}
