#include "Common/Windows/OrvalPluginMailAddressTextField.h"

#include "Common/AppUtil.h"

using namespace Qt::StringLiterals;

QString OrvalPluginMailAddressTextField::emptyFieldMessage() const
{
    return BSLocalizedString(u"Enter a valid E-mail address."_s);
}
