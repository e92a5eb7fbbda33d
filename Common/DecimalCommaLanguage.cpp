/*
 * Searches the first preferred language for four language codes as substrings, so a regional form
 * such as "de-CH" matches like plain "de", while later entries have no influence.
 */
#include "Common/DecimalCommaLanguage.h"

#include "Platform/UserDefaults.h"

#include <QString>

using namespace Qt::StringLiterals;

bool isDecimalCommaLanguage()
{
    const Platform::PlistArray languages =
        Platform::UserDefaults::standardUserDefaults().arrayForKey(u"AppleLanguages"_s);
    if (languages.empty())
        return false;
    const QString first = languages.front().toString();
    for (const char16_t* language : {u"es", u"de", u"it", u"fr"}) {
        if (first.contains(QStringView(language)))
            return true;
    }
    return false;
}
