/*
 * Checks that the decimal comma decision follows the first AppleLanguages entry in the user
 * defaults, with or without a region.
 */
#include "Common/DecimalCommaLanguage.h"

#include "Platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistValue;
using Platform::UserDefaults;

namespace {

TEST(DecimalCommaLanguage, FirstAppleLanguagesEntry)
{
    // The order decides: fr before en gives true, en before de gives false, and an empty list
    // gives false.
    const struct {
        PlistArray languages;
        bool comma;
    } cases[] = {
        {{PlistValue(u"de-DE"_s)}, true},
        {{PlistValue(u"fr"_s), PlistValue(u"en"_s)}, true},
        {{PlistValue(u"es"_s)}, true},
        {{PlistValue(u"it-CH"_s)}, true},
        {{PlistValue(u"en"_s), PlistValue(u"de"_s)}, false},
        {{PlistValue(u"ja"_s)}, false},
        {{}, false},
    };
    UserDefaults::resetStandardUserDefaults();
    for (const auto& c : cases) {
        UserDefaults::standardUserDefaults().setObject(PlistValue(c.languages), u"AppleLanguages"_s);
        EXPECT_EQ(isDecimalCommaLanguage(), c.comma);
    }
    // Cleared so that the last list does not leak into later tests.
    UserDefaults::standardUserDefaults().removeObjectForKey(u"AppleLanguages"_s);
    UserDefaults::resetStandardUserDefaults();
}

} // namespace
