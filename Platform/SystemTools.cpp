#include "Platform/SystemTools.h"

#include "Platform/SharedInstance.h"

using namespace Qt::StringLiterals;

namespace Platform {

SystemTools& SystemTools::shared()
{
    return SharedInstance<SystemTools>::get();
}

QStringList SystemTools::privilegedArguments(const QString& tool, const QStringList& arguments)
{
    // "--" ends the privileged tool's options, so a path starting with "-" is the tool's.
    return QStringList{u"-S"_s, u"-k"_s, u"-p"_s, QString(), u"--"_s, tool} + arguments;
}

QStringList SystemTools::removeAllAttributesArguments(const QString& bundlePath)
{
    return {u"-cr"_s, bundlePath};
}

QStringList SystemTools::adHocSignArguments(const QString& bundlePath)
{
    return {u"--force"_s, u"--deep"_s, u"--sign"_s, u"-"_s, bundlePath};
}

} // namespace Platform
