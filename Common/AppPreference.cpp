#include "Common/AppPreference.h"

AppPreference& AppPreference::sharedInstance()
{
    static AppPreference instance;
    return instance;
}

Platform::StringEncoding AppPreference::stringEncodingForServer() const
{
#ifdef FERN_LAUNCHER_BUILD
    return Platform::StringEncoding::ShiftJIS;
#else
    return Platform::StringEncoding::UTF8;
#endif
}

