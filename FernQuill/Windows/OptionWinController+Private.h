#pragma once

// What the option window's translation units share.
#include "FernQuill/Windows/OptionPaneHost.h"
#include "Platform/UserDefaults.h"

namespace OptionWinControllerPrivate {

inline Platform::UserDefaults& defaults()
{
    return Platform::UserDefaults::standardUserDefaults();
}

inline OptionPaneHost& host()
{
    return OptionPaneHost::shared();
}

} // namespace OptionWinControllerPrivate
