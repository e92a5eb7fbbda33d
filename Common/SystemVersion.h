#pragma once

// System-version tests. Two scales are in use: a code worked out from the application
// framework's version number (1020 for 10.2, 1040 for 10.4, then 10060 for 10.6: the codes jump
// from 1050 to 10060), and the packed system-version number (0x1060 for 10.6).

// The code for the framework version of Platform::SystemInfo.
int osVersionFromAppKitVersion();
// System 10.2 or later, 10.4 or later, by the code.
bool isOSVer_After10_2();
bool isOSVer_After10_4();
// YES from packed system version 0x1060 on: saved applets take the newer form.
bool isDropletApplicationBundle();
