/*
 * Answers questions about the arguments held for one run, reading the dictionary afresh on each
 * call. Text lookups go through text(), which yields nullopt for a missing key or a value of
 * another type, and the destination and print options are parsed from that text.
 */
#include "FernQuill/ScriptArguments.h"

#include "Common/StringExtensions.h"
#include "Platform/ScriptCommand.h"
#include "Platform/UserDefaults.h"

namespace SK = Platform::ScriptCommandKeys;

bool ScriptArguments::boolValueForKey(const QString& key, const Platform::UserDefaults& defaults) const
{
    // The defaults count only while no arguments are held; the two sources are not mixed key by
    // key. With arguments held, a missing key or the string "YES" gives false even if the default
    // is true.
    if (!m_arguments)
        return defaults.boolForKey(key);
    const Platform::PlistValue* value = m_arguments->find(key);
    return value && value->isBool() && value->toBool();
}

std::optional<QString> ScriptArguments::text(const QString& key) const
{
    if (!m_arguments)
        return std::nullopt;
    const Platform::PlistValue* value = m_arguments->find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

std::optional<DestinationInfo> ScriptArguments::destination() const
{
    const std::optional<QString> printer = text(SK::kToPrinter);
    return printer ? DestinationInfo::destinationInfoWithString(*printer) : std::nullopt;
}

std::optional<QString> ScriptArguments::profileName(bool japanesePreferred) const
{
    std::optional<QString> name = text(SK::kProfileName);
    if (name && japanesePreferred)
        name->replace(u'\\', QChar(0x00A5));
    return name;
}

std::optional<Platform::PlistDict> ScriptArguments::printOptionTags() const
{
    const std::optional<QString> option = text(SK::kPrintOption);
    return option ? parsePrintOption(*option) : std::nullopt;
}

std::optional<Platform::PlistDict> ScriptArguments::parsePrintOption(const QString& xmlText)
{
    const std::optional<Platform::PlistValue> value = restoreFromXMLString(xmlText);
    if (!value || !value->isDict())
        return std::nullopt;
    return value->toDict();
}
